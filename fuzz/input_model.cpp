/*
 * Feeds fuzzer bytes to the console and to a plain model of the same input, then compares the two.
 * plan_input splits the bytes into a fill size and the input text, FuzzSystem serves that text
 * with injected failures, and run_read_statements moves both readers on one statement at a time.
 */
#include "input_model.h"

#include "checks.h"
#include "console/number_reading.h"

#include <algorithm>

namespace lnseries::fuzz {

InputPlan plan_input(const std::uint8_t* data, std::size_t size, bool repeat)
{
    InputPlan plan;
    if (size == 0) return plan;
    const std::uint8_t shape = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    // The repeat shape sets a limit too: 0xA5 >> 4 is 10, so repeated input arrives in fills of at
    // most 10 bytes.
    plan.fill_limit = shape >> 4;
    plan.bytes.assign(rest);
    if (repeat && shape == kRepeatShape && !rest.empty()) {
        while (plan.bytes.size() < kLongInput) plan.bytes.append(rest);
    }
    return plan;
}

ReadResult FuzzSystem::read(Handle, char* buffer, std::size_t size)
{
    ++reads;
    // Counting comes first, so 0 never matches; a failed fill leaves served_ where it was.
    if (++fills_ == failing_fill) return {0, read_error};
    std::size_t n = std::min(size, input.size() - served_);
    if (fill_limit != 0) n = std::min(n, fill_limit);
    std::copy_n(input.data() + served_, n, buffer);
    served_ += n;
    return {n, 0};
}

std::uint32_t FuzzSystem::write(Handle h, const char* data, std::size_t size)
{
    if (h == static_cast<Handle>(StdStream::output) && failing_write != 0 && output_writes.size() + 1 >= failing_write) {
        // Recording the refused write keeps the count up, so later writes fail too and
        // write_failed() sees it.
        output_writes.push_back(size);
        return write_error;
    }
    return FakeSystem::write(h, data, size);
}

int InputModel::peek()
{
    // Byte 26 is not consumed.
    if (ended_ || pos_ == bytes_.size() || static_cast<unsigned char>(bytes_[pos_]) == 26) {
        ended_ = true;
        return -1;
    }
    return static_cast<unsigned char>(bytes_[pos_]);
}

int InputModel::next()
{
    const int c = peek();
    if (c >= 0) ++pos_;
    return c;
}

std::string InputModel::token(std::size_t limit)
{
    while (peek() >= 0 && peek() <= ' ') next();
    std::string t;
    while (t.size() < limit && peek() > ' ') t.push_back(static_cast<char>(next()));
    return t;
}

void InputModel::line()
{
    for (int c = next(); c >= 0 && c != '\n'; c = next()) {
        // A CR before any other byte belongs to the line.
        if (c == '\r' && (peek() == '\n' || peek() < 0)) {
            next();
            return;
        }
    }
}

void run_read_statements(const std::uint8_t* data, std::size_t size, ReadStatement read)
{
    const InputPlan plan = plan_input(data, size, false);
    FuzzSystem system;
    system.input = plan.bytes;
    system.fill_limit = plan.fill_limit;
    Console console(system);
    InputModel model(plan.bytes);
    // Runs on while either side has input, so an early end on one side shows as a mismatch.
    while (!model.ended() || !console.at_end()) {
        const std::optional<std::string> token = read(console, model);
        if (!token) return;
        model.line();
        read_line(console);
        if (console.take_pending() != 0) fail("the line read leaves a pending code", *token);
        const int want = model.peek();
        const int have = console.next();
        console.put_back();
        if (want != have) fail("the read stops at another byte", *token);
    }
}

} // namespace lnseries::fuzz
