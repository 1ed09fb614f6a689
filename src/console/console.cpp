/*
 * Buffers standard input and output, opening each at first use. A failing operation does not
 * throw; it leaves a code in pending_, and io_check, called after a statement, takes that code and
 * throws. Text stays in the output buffer until it fills, end_of_statement finds a character
 * device, or write_out is called, so a caller must finish with write_out when output goes to a
 * file or pipe.
 */
#include "console/console.h"

#include "console/failure.h"
#include "extended/processor.h"

namespace lnseries {
namespace {

// Ctrl+Z: the end of the input wherever it stands; it is not consumed, and
// nothing behind it is read.
constexpr unsigned char kEndOfInputByte = 26;

} // namespace

// Taking the code clears it, so one failure is reported once.
std::uint32_t Console::take_pending()
{
    const std::uint32_t code = pending_;
    pending_ = 0;
    return code;
}

bool Console::open_output()
{
    if (output_open_) return true;
    const Handle h = system_.std_handle(StdStream::output);
    const FileType type = system_.file_type(h);
    if (type == FileType::unknown) {
        system_.close(h);
        set_pending(kCodeOutputNotOpen);
        return false;
    }
    output_ = h;
    output_is_device_ = type == FileType::character;
    output_open_ = true;
    return true;
}

void Console::write(std::string_view text)
{
    if (!open_output()) return;
    for (char c : text) {
        out_buf_[out_len_++] = c;
        // Writing out as soon as the last place is filled keeps out_len_ below the buffer size at
        // each store.
        if (out_len_ == kStreamBufferSize) write_out();
    }
}

void Console::end_of_statement()
{
    if (output_open_ && output_is_device_) write_out();
}

void Console::write_out()
{
    if (!output_open_ || out_len_ == 0) return;
    const std::uint32_t error = system_.write(output_, out_buf_, out_len_);
    out_len_ = 0;
    if (error != 0) set_pending(error);
}

bool Console::open_input()
{
    if (input_open_) return true;
    const Handle h = system_.std_handle(StdStream::input);
    if (system_.file_type(h) == FileType::unknown) {
        system_.close(h);
        set_pending(kCodeInputNotOpen);
        return false;
    }
    input_ = h;
    input_open_ = true;
    return true;
}

// A failed fill reports end of input for one read only, leaving its error
// number pending; a broken pipe counts as the end of the input.
bool Console::fill_input()
{
    if (!open_input()) return false;
    const ReadResult r = system_.read(input_, in_buf_, kStreamBufferSize);
    if (r.error != 0 && r.error != kErrorBrokenPipe) {
        set_pending(r.error);
        return false;
    }
    if (r.error != 0 || r.count == 0) {
        input_ended_ = true;
        return false;
    }
    in_pos_ = 0;
    in_len_ = r.count;
    return true;
}

int Console::next()
{
    can_put_back_ = false;
    if (input_ended_) return kEndOfInput;
    // Both positions start at 0, so the first call fills the buffer too.
    if (in_pos_ == in_len_ && !fill_input()) return kEndOfInput;
    // Without the cast, where char is signed, byte 0xFF would become -1 and look like kEndOfInput.
    const auto c = static_cast<unsigned char>(in_buf_[in_pos_]);
    if (c == kEndOfInputByte) {
        input_ended_ = true;
        return kEndOfInput;
    }
    ++in_pos_;
    can_put_back_ = true;
    return c;
}

void Console::put_back()
{
    // At most one byte goes back, and in_pos_ is then at least 1, because a refill happens only
    // before a byte is taken.
    if (can_put_back_) --in_pos_;
    can_put_back_ = false;
}

// Kept out of line so that there is a real call, whose return address locates the failure in the
// calling code.
[[gnu::noinline]] void io_check(Console& console)
{
    const std::uint32_t code = console.take_pending();
    if (code == 0) return;
    throw io_failure(code, LNSERIES_CALLER_ADDRESS());
}

} // namespace lnseries
