/*
 * Loads acceptance cases from a file that holds one JSON object per line, passing over empty
 * lines. A small recursive-descent parser turns each line into a tree of variant values, and the
 * loader then picks its fields by key. Syntax errors met by the parser and missing keys throw, so
 * the caller gets the full list or an exception, not a partial list.
 */
#include "e2e/acceptance_cases.h"

#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <variant>

namespace lnseries::test {
namespace {

// Just enough JSON for the case lines: objects, arrays, strings, integers, null.
struct Value;
using Object = std::map<std::string, Value>;
using Array = std::vector<Value>;
// Arrays and objects sit behind shared pointers because a value cannot contain itself directly.
// Copying a value therefore shares its array or object.
struct Value {
    std::variant<std::nullptr_t, long, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>> v;
};

class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    // The first character after blanks decides the kind. Whatever matches no other kind is tried
    // as a number, so a word like true ends in the exception of std::stol.
    Value value()
    {
        skip();
        const char c = peek();
        if (c == '{') return Value{std::make_shared<Object>(object())};
        if (c == '[') return Value{std::make_shared<Array>(array())};
        if (c == '"') return Value{string()};
        if (s_.compare(i_, 4, "null") == 0) {
            i_ += 4;
            return Value{nullptr};
        }
        return Value{number()};
    }

private:
    // Gives a zero byte at the end of the text, which matches no expected character, so a cut-off
    // line fails in expect.
    char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
    void skip()
    {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
    }
    void expect(char c)
    {
        skip();
        if (peek() != c) throw std::runtime_error(std::string("expected ") + c);
        ++i_;
    }

    Object object()
    {
        Object o;
        expect('{');
        skip();
        if (peek() == '}') return ++i_, o;
        for (;;) {
            skip();
            std::string key = string();
            expect(':');
            // A repeated key keeps its last value.
            o[key] = value();
            skip();
            if (peek() == '}') return ++i_, o;
            expect(',');
        }
    }

    Array array()
    {
        Array a;
        expect('[');
        skip();
        if (peek() == ']') return ++i_, a;
        for (;;) {
            a.push_back(value());
            skip();
            if (peek() == ']') return ++i_, a;
            expect(',');
        }
    }

    long number()
    {
        std::size_t used = 0;
        // Conversion stops at the first character that is no digit: for "12,3" it returns 12 and
        // reports two characters used, leaving the comma to the caller.
        const long v = std::stol(s_.substr(i_), &used);
        i_ += used;
        return v;
    }

    // Only code points up to U+00FF occur; each becomes one byte.
    std::string string()
    {
        expect('"');
        std::string out;
        while (peek() != '"') {
            // The checked access throws when the closing quote is missing.
            char c = s_.at(i_++);
            if (c != '\\') {
                out += c;
                continue;
            }
            c = s_.at(i_++);
            switch (c) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                const unsigned code = static_cast<unsigned>(std::stoul(s_.substr(i_, 4), nullptr, 16));
                if (code > 0xFF) throw std::runtime_error("code point beyond one byte");
                out += static_cast<char>(code);
                i_ += 4;
                break;
            }
            // Covers the escaped quote, backslash and slash, which stand for themselves.
            default: out += c; break;
            }
        }
        ++i_;
        return out;
    }

    // Only a reference, so the text must outlive the parser.
    const std::string& s_;
    std::size_t i_ = 0;
};

const std::string& text(const Object& o, const std::string& key) { return std::get<std::string>(o.at(key).v); }

} // namespace

std::vector<AcceptanceCase> load_acceptance_cases(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<AcceptanceCase> cases;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        const Value v = Parser(line).value();
        const Object& o = *std::get<std::shared_ptr<Object>>(v.v);
        AcceptanceCase c;
        c.group = text(o, "group");
        c.stdin_bytes = text(o, "stdin");
        for (const Value& s : *std::get<std::shared_ptr<Array>>(o.at("stdout").v)) {
            c.accepted_stdout.push_back(std::get<std::string>(s.v));
        }
        c.exit_code = static_cast<int>(std::get<long>(o.at("exit").v));
        // A null failure yields no object here, and the class and message keep their initial
        // values.
        if (const auto* f = std::get_if<std::shared_ptr<Object>>(&o.at("failure").v)) {
            c.failure_class = text(**f, "class");
            c.failure_message = text(**f, "message");
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

} // namespace lnseries::test
