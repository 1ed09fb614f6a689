// The console text channel: standard input and standard output as text
// streams with 128-byte buffers, opened at first use, and the pending
// input/output code in which a failing operation leaves its number.
#pragma once

#include "console/system.h"

#include <cstdint>
#include <string_view>

namespace lnseries {

// The program's own input/output codes, beside the system's error numbers.
inline constexpr std::uint32_t kCodeEndOfFile = 100;
inline constexpr std::uint32_t kCodeInputNotOpen = 104;
inline constexpr std::uint32_t kCodeOutputNotOpen = 105;
inline constexpr std::uint32_t kCodeInvalidNumber = 106;

inline constexpr std::size_t kStreamBufferSize = 128;
inline constexpr int kEndOfInput = -1;

class Console {
public:
    explicit Console(System& system) : system_(system) {}

    System& system() { return system_; }

    // The pending input/output code: a later failure overwrites an earlier one.
    void set_pending(std::uint32_t code) { pending_ = code; }
    std::uint32_t take_pending();

    // Appends text to standard output; a full buffer is written out at once.
    void write(std::string_view text);
    // Writes the buffer out when standard output is a character device.
    void end_of_statement();
    // Writes out what the buffer holds; the buffer is empty afterwards even
    // when the write fails (its text is then lost).
    void write_out();

    // The next byte of standard input (0..255), or kEndOfInput.
    int next();
    // Puts back the byte the last next() returned, if it returned one.
    void put_back();
    // True once end of input is reached for good: a fill read zero bytes,
    // the pipe was broken, or the next byte is 26 (Ctrl+Z).
    bool at_end() const { return input_ended_; }

private:
    bool open_output();
    bool open_input();
    bool fill_input();

    System& system_;
    std::uint32_t pending_ = 0;

    bool output_open_ = false;
    bool output_is_device_ = false;
    Handle output_ = 0;
    char out_buf_[kStreamBufferSize] = {};
    std::size_t out_len_ = 0;

    bool input_open_ = false;
    bool input_ended_ = false;
    bool can_put_back_ = false;
    Handle input_ = 0;
    char in_buf_[kStreamBufferSize] = {};
    std::size_t in_pos_ = 0;
    std::size_t in_len_ = 0;
};

// The input/output check after a console statement: returns when no code is
// pending, else takes the code and throws the EInOutError Failure (from
// console/failure.h), located just after the call of the check.
void io_check(Console& console);

} // namespace lnseries
