/*
 * Converts text in two iconv steps through UTF-32LE, so that undecodable bytes and characters the
 * target lacks are caught separately and each replaced. convert() appends its input to held_,
 * decodes it piece by piece and passes each piece to encode(), which adds target bytes to the
 * caller's string. Whatever stays in held_ is an unfinished character, completed by a later
 * convert() or replaced by finish(). Two free functions supply encoding names, from a code page
 * number or from the user's locale.
 */
#include "console/terminal_encoding.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <langinfo.h>

namespace lnseries {
namespace {

// The pivot of every conversion: one 4-byte unit per character, so that a
// character the target refuses is skipped by its unit alone.
constexpr const char* kPivot = "UTF-32LE";
constexpr std::size_t kUnitSize = 4;
constexpr char kQuestionMarkUnit[kUnitSize] = {'?', 0, 0, 0};

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

bool failed(std::size_t iconv_result) { return iconv_result == static_cast<std::size_t>(-1); }

} // namespace

std::unique_ptr<EncodingConverter> EncodingConverter::open(const std::string& from, const std::string& to)
{
    const iconv_t decode = iconv_open(kPivot, from.c_str());
    if (decode == kNoConversion) return nullptr;
    const iconv_t encode = iconv_open(to.c_str(), kPivot);
    if (encode == kNoConversion) {
        iconv_close(decode);
        return nullptr;
    }
    std::unique_ptr<EncodingConverter> converter(new EncodingConverter(decode, encode));
    // replacement_ is still empty during this call, so if the target refused even the question
    // mark it would stay empty, and refused characters would be dropped.
    converter->encode(kQuestionMarkUnit, kUnitSize, converter->replacement_);
    return converter;
}

EncodingConverter::~EncodingConverter()
{
    iconv_close(decode_);
    iconv_close(encode_);
}

void EncodingConverter::encode(const char* units, std::size_t size, std::string& out)
{
    char* in = const_cast<char*>(units);
    while (size > 0) {
        char bytes[1024];
        char* end = bytes;
        std::size_t room = sizeof bytes;
        // E2BIG only means that the output buffer is full: iconv has moved in and size past what
        // it converted, and the next round goes on from there.
        const bool refused = failed(iconv(encode_, &in, &size, &end, &room)) && errno != E2BIG;
        out.append(bytes, static_cast<std::size_t>(end - bytes));
        if (refused) {
            // A character the target cannot represent.
            const std::size_t skip = size < kUnitSize ? size : kUnitSize;
            in += skip;
            size -= skip;
            out += replacement_;
        }
    }
}

void EncodingConverter::convert(std::string_view text, std::string& out)
{
    held_.append(text);
    char* in = held_.data();
    std::size_t size = held_.size();
    while (size > 0) {
        char units[1024];
        char* end = units;
        std::size_t room = sizeof units;
        // errno is saved at once, since encode() below calls iconv again and may change it.
        const int error = failed(iconv(decode_, &in, &size, &end, &room)) ? errno : 0;
        encode(units, static_cast<std::size_t>(end - units), out);
        if (error == EINVAL) break; // an incomplete character: kept for the next call
        if (error != 0 && error != E2BIG) {
            // A byte that starts no character of the source.
            ++in;
            --size;
            out += replacement_;
        }
    }
    // in still points into held_, so the difference is the number of bytes used. With UTF-8 input
    // a lone D0 stays held, and 9F from the next call completes it.
    held_.erase(0, static_cast<std::size_t>(in - held_.data()));
}

void EncodingConverter::finish(std::string& out)
{
    if (held_.empty()) return;
    held_.clear();
    out += replacement_;
}

// 65001 is Windows' code page of UTF-8.
std::string code_page_encoding(unsigned code_page)
{
    constexpr unsigned kUtf8 = 65001;
    return code_page == kUtf8 ? "UTF-8" : "CP" + std::to_string(code_page);
}

std::string locale_encoding()
{
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // Copied, because the next setlocale call may overwrite the string current points to.
    const std::string saved = current ? current : "C";
    const char* name = std::setlocale(LC_CTYPE, "");
    std::string encoding = "UTF-8";
    if (name && std::strcmp(name, "C") != 0 && std::strcmp(name, "POSIX") != 0) {
        const char* codeset = nl_langinfo(CODESET);
        if (codeset && *codeset) encoding = codeset;
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    return encoding;
}

} // namespace lnseries
