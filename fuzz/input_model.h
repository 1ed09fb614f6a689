// What the fuzz targets share: a System whose standard input comes from the
// fuzzer's bytes in fills of a chosen size, and a plain model of standard
// input as the reading rules describe it, to check the console against.
#pragma once

#include "console/console.h"
#include "console/fake_system.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lnseries::fuzz {

// Lines of at least this size come from short inputs through repetition.
inline constexpr std::size_t kLongInput = 100 * 1024;
inline constexpr std::uint8_t kRepeatShape = 0xA5;

// The first byte of a fuzz input shapes the standard input made of the rest:
// bits 4 to 7 give the largest fill (0: the whole buffer); the one value
// kRepeatShape also repeats the rest until it is at least kLongInput bytes
// long (a single value, as such runs are slow).
struct InputPlan {
    std::string bytes;
    std::size_t fill_limit = 0;
};
// Targets that check every statement against a model leave out repetition:
// their long lines come from -max_len.
InputPlan plan_input(const std::uint8_t* data, std::size_t size, bool repeat = true);

// A FakeSystem whose fills take at most `fill_limit` bytes, whose fill
// number `failing_fill` (counted from 1; 0 for none) fails with `read_error`,
// and whose writes to standard output fail with `write_error` from write
// number `failing_write` on, as they do once a pipe's reader has gone.
class FuzzSystem : public test::FakeSystem {
public:
    std::size_t fill_limit = 0;
    int failing_fill = 0;
    std::uint32_t read_error = 0;
    std::size_t failing_write = 0;
    std::uint32_t write_error = 0;

    ReadResult read(Handle h, char* buffer, std::size_t size) override;
    std::uint32_t write(Handle h, const char* data, std::size_t size) override;

    bool read_failed() const { return failing_fill != 0 && fills_ >= failing_fill; }
    bool write_failed() const { return failing_write != 0 && output_writes.size() >= failing_write; }

private:
    std::size_t served_ = 0;
    int fills_ = 0;
};

// Standard input as a byte sequence with the end-of-input rules: the end
// of the bytes or a byte 26 ends it for good.
class InputModel {
public:
    explicit InputModel(std::string_view bytes) : bytes_(bytes) {}

    // The next byte, or -1 at end of input.
    int next();
    int peek();
    bool ended() { return peek() < 0; }

    // Separators skipped, then at most `limit` token bytes.
    std::string token(std::size_t limit);
    // Up to and including LF, or CR LF, or CR at the end, or to the end.
    void line();

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    bool ended_ = false;
};

// One read of a read target, checked against the model: the token it took,
// or nothing when the run would end at this read.
using ReadStatement = std::optional<std::string> (*)(Console& console, InputModel& model);

// Runs one read target: standard input planned from the fuzzer's bytes
// (without repetition), then statements until the input has ended: each is
// `read` followed by the line read, which must leave no pending code and
// stop at the byte where the model stops.
void run_read_statements(const std::uint8_t* data, std::size_t size, ReadStatement read);

} // namespace lnseries::fuzz
