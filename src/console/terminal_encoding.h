// Text between the program's console code page and the encoding of the
// terminal it runs in, for a platform whose terminals have no code pages:
// the POSIX platform layer converts what it writes to a terminal and what it
// reads from one.
#pragma once

#include <iconv.h>
#include <memory>
#include <string>
#include <string_view>

namespace lnseries {

// A byte stream converted from one encoding to another with iconv. Bytes that
// are not a character of the source, and characters that the target cannot
// represent, each become the target's "?": a conversion never fails. A
// character split between two calls of convert() is completed by the next.
// Precondition: both encodings are stateless (no shift sequences).
class EncodingConverter {
public:
    // Null when iconv does not know one of the encodings.
    static std::unique_ptr<EncodingConverter> open(const std::string& from, const std::string& to);

    EncodingConverter(const EncodingConverter&) = delete;
    EncodingConverter& operator=(const EncodingConverter&) = delete;
    ~EncodingConverter();

    // Appends the conversion of `in` to `out`, keeping the bytes of a
    // character that `in` leaves incomplete for the next call.
    void convert(std::string_view in, std::string& out);
    // The stream has ended: an incomplete character still held becomes "?".
    void finish(std::string& out);

private:
    EncodingConverter(iconv_t decode, iconv_t encode) : decode_(decode), encode_(encode) {}
    // Appends the target bytes of whole UTF-32 code units.
    void encode(const char* units, std::size_t size, std::string& out);

    iconv_t decode_; // source to UTF-32
    iconv_t encode_; // UTF-32 to target
    std::string replacement_; // "?" in the target
    std::string held_;        // start of a character still incomplete
};

// The iconv name of a Windows code page, such as "CP1251" for 1251.
std::string code_page_encoding(unsigned code_page);

// The character encoding of the user's locale (LC_ALL, LC_CTYPE, LANG): the
// encoding a terminal shows and sends. UTF-8 in the C or POSIX locale and when
// the locale is not installed. The program's own locale is left as it was.
std::string locale_encoding();

} // namespace lnseries
