/*
 * Turns a Value tree into compact JSON text with no spaces. writeString escapes quotes,
 * backslashes and control bytes through a 256-entry table and appends each run of plain bytes in
 * one call. writeScalar writes leaf kinds, and writeTo walks containers with a stack of frames
 * (container, next child index), so nesting depth uses heap rather than the call stack. Bytes from
 * 0x80 up are copied unchanged, so UTF-8 text passes through as it is.
 */
#include "JsonDocument.h"

#include <array>
#include <charconv>

namespace json {

namespace {

// 0: copied as is; otherwise the letter after the backslash ('u' for \u00XX).
constexpr std::array<char, 256> makeEscapes()
{
    std::array<char, 256> t{};
    for (int c = 0; c < 0x20; ++c)
        t[c] = 'u';
    t['\b'] = 'b';
    t['\t'] = 't';
    t['\n'] = 'n';
    t['\f'] = 'f';
    t['\r'] = 'r';
    t['"'] = '"';
    t['\\'] = '\\';
    return t;
}
constexpr std::array<char, 256> kEscapes = makeEscapes();

void writeScalar(const Value& v, std::string& out)
{
    switch (v.kind()) {
    case Value::Kind::Null:
        out += "null";
        break;
    case Value::Kind::False:
        out += "false";
        break;
    case Value::Kind::True:
        out += "true";
        break;
    case Value::Kind::Integer: {
        char buf[24];
        const auto res = std::to_chars(buf, buf + sizeof buf, v.asInteger());
        out.append(buf, res.ptr);
        break;
    }
    // Fixed text is already canonical digits and is written bare, while NumberText goes out as a
    // quoted string, not a number.
    case Value::Kind::Fixed:
        out += v.scalarText();
        break;
    case Value::Kind::NumberText:
    case Value::Kind::String:
        writeString(v.scalarText(), out);
        break;
    case Value::Kind::Object:
    // Containers never reach here; writeTo opens and walks them itself.
    case Value::Kind::Array:
        break;
    }
}

} // namespace

void writeString(std::string_view utf8, std::string& out)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '"';
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    const char* run = p;
    for (; p != end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const char esc = kEscapes[c];
        if (esc == 0)
            continue;
        out.append(run, p);
        if (esc == 'u') {
            const char seq[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
            out.append(seq, 6);
        } else {
            const char seq[2] = {'\\', esc};
            out.append(seq, 2);
        }
        // The next plain run starts just after the escaped byte.
        run = p + 1;
    }
    out.append(run, end);
    out += '"';
}

void Value::writeTo(std::string& out) const
{
    if (!isContainer()) {
        writeScalar(*this, out);
        return;
    }
    struct Frame
    {
        const Value* container;
        std::size_t next;
    };
    std::vector<Frame> stack;
    out += isObject() ? '{' : '[';
    stack.push_back({this, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        const Value& c = *top.container;
        const std::size_t n = c.size();
        if (top.next == n) {
            out += c.isObject() ? '}' : ']';
            stack.pop_back();
            continue;
        }
        // next is advanced through top before a child may be pushed, because a push can reallocate
        // the stack and leave top dangling.
        const std::size_t i = top.next++;
        if (i > 0)
            out += ',';
        if (c.isObject()) {
            writeString((*c.m_obj)[i].name, out);
            out += ':';
        }
        const Value& child = c.isObject() ? (*c.m_obj)[i].value : (*c.m_arr)[i];
        if (child.isContainer()) {
            out += child.isObject() ? '{' : '[';
            stack.push_back({&child, 0}); // `top` is not used after this point
        } else {
            writeScalar(child, out);
        }
    }
}

} // namespace json
