/*
 * Plays the operating system for the console tests: reads serve the scripted results first and
 * then the input string, while writes are collected in strings, those to standard output failing
 * where an error is scripted.
 */
#include "console/fake_system.h"

#include <algorithm>

namespace lnseries::test {

FileType FakeSystem::file_type(Handle h)
{
    return h == static_cast<Handle>(StdStream::input) ? input_type : output_type;
}

// One call uses up a whole scripted read, dropping bytes beyond size. Once input is used up it
// returns 0 bytes without an error.
ReadResult FakeSystem::read(Handle, char* buffer, std::size_t size)
{
    ++reads;
    if (!scripted_reads.empty()) {
        ScriptedRead r = scripted_reads.front();
        scripted_reads.pop_front();
        const std::size_t n = std::min(size, r.bytes.size());
        std::copy_n(r.bytes.data(), n, buffer);
        return {n, r.error};
    }
    const std::size_t n = std::min(size, input.size() - input_pos_);
    std::copy_n(input.data() + input_pos_, n, buffer);
    input_pos_ += n;
    return {n, 0};
}

std::uint32_t FakeSystem::write(Handle h, const char* data, std::size_t size)
{
    if (h == static_cast<Handle>(StdStream::error)) {
        err.append(data, size);
        return 0;
    }
    // Recorded before the error is looked up, so failed writes count too; a scripted 0 lets its
    // write succeed.
    output_writes.push_back(size);
    if (!output_errors.empty()) {
        const std::uint32_t e = output_errors.front();
        output_errors.pop_front();
        if (e != 0) return e;
    }
    out.append(data, size);
    return 0;
}

} // namespace lnseries::test
