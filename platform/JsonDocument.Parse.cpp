#include "JsonDocument.h"

#include <cstring>

#include <rapidjson/reader.h>

namespace json {

namespace {

// A byte range that reads as '\0' past its end, as RapidJSON's readers expect. The text needs
// no terminator, and a NUL inside it ends the document there.
struct RangeStream
{
    using Ch = char;
    const char* cur;
    const char* begin;
    const char* end;

    Ch Peek() const { return cur != end ? *cur : '\0'; }
    Ch Take() { return cur != end ? *cur++ : '\0'; }
    std::size_t Tell() const { return static_cast<std::size_t>(cur - begin); }
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }
};

// The same range, read in place (no local copies) so that its position is current while a
// handler runs; the second pass below needs that to find a number's original text.
struct TrackedStream : RangeStream
{};

} // namespace
} // namespace json

namespace rapidjson {
// Keep the first pass's stream in registers; the second pass needs its position live.
template <> struct StreamTraits<json::RangeStream>
{
    enum
    {
        copyOptimization = 1
    };
};
} // namespace rapidjson

namespace json {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// True when the whole text is one number in JSON's grammar.
bool isJsonNumber(std::string_view t)
{
    std::size_t i = 0;
    const std::size_t n = t.size();
    if (i < n && t[i] == '-')
        ++i;
    if (i == n)
        return false;
    if (t[i] == '0') {
        ++i;
    } else if (isDigit(t[i])) {
        while (i < n && isDigit(t[i]))
            ++i;
    } else {
        return false;
    }
    if (i < n && t[i] == '.') {
        ++i;
        if (i == n || !isDigit(t[i]))
            return false;
        while (i < n && isDigit(t[i]))
            ++i;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (i == n || !isDigit(t[i]))
            return false;
        while (i < n && isDigit(t[i]))
            ++i;
    }
    return i == n;
}

// Overwrites every number of three or more characters outside strings with a harmless number
// of the same length ("0.000..."), so that RapidJSON's range checks cannot refuse it while
// every offset stays the same. Tokens that are not valid numbers are left for the reader to
// refuse as before.
void neutraliseNumbers(std::string& text)
{
    const std::size_t n = text.size();
    bool inString = false;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (c != '-' && !isDigit(c))
            continue;
        std::size_t j = i;
        while (j < n && (isDigit(text[j]) || text[j] == '-' || text[j] == '+' || text[j] == '.' ||
                         text[j] == 'e' || text[j] == 'E'))
            ++j;
        const std::size_t len = j - i;
        if (len >= 3 && isJsonNumber(std::string_view(text).substr(i, len))) {
            text[i] = '0';
            text[i + 1] = '.';
            std::memset(&text[i + 2], '0', len - 2);
        }
        i = j - 1;
    }
}

} // namespace

// The SAX handler that turns RapidJSON's events into our nodes. Finished values wait on one
// flat stack; a container takes its children off the top when it closes, so every child list
// is allocated once at its final size.
class Builder
{
public:
    using Ch = char;
    using SizeType = rapidjson::SizeType;

    // Room for a small document's values and nesting, so that it parses without regrowing.
    Builder()
    {
        m_stack.reserve(16);
        m_openKeyed.reserve(64);
    }
    // Second pass: numbers are read from `original` at the stream's current offset.
    Builder(const char* original, const TrackedStream* stream) : Builder()
    {
        m_original = original;
        m_stream = stream;
    }

    static Value make(Value::Kind kind, const char* s, std::size_t n)
    {
        return Value(kind, new std::string(s, n));
    }
    static Value classifyNumber(const char* s, std::size_t n);

    bool Null() { return put(Value()); }
    bool Bool(bool b) { return put(Value::boolean(b)); }
    // Numbers arrive as text (RawNumber); the typed events are never raised with our flags.
    bool Int(int i) { return put(Value::integer(i)); }
    bool Uint(unsigned u) { return put(Value::integer(u)); }
    bool Int64(std::int64_t i) { return put(Value::integer(i)); }
    bool Uint64(std::uint64_t) { return false; }
    bool Double(double) { return false; }
    bool RawNumber(const Ch* s, SizeType len, bool)
    {
        if (m_original != nullptr)
            s = m_original + (m_stream->Tell() - len);
        return put(classifyNumber(s, len));
    }
    bool String(const Ch* s, SizeType len, bool) { return put(make(Value::Kind::String, s, len)); }
    bool StartObject() { return open(); }
    bool Key(const Ch* s, SizeType len, bool)
    {
        m_stack.push_back(Member{std::string(s, len), Value()});
        m_keyed = true;
        return true;
    }
    bool EndObject(SizeType count)
    {
        auto* list = new std::vector<Member>();
        Value v;
        v.m_obj = list;
        v.m_kind = Value::Kind::Object;
        list->reserve(count);
        const std::size_t first = m_stack.size() - count;
        for (std::size_t i = first; i < m_stack.size(); ++i)
            list->push_back(std::move(m_stack[i]));
        m_stack.resize(first);
        return close(std::move(v));
    }
    bool StartArray() { return open(); }
    bool EndArray(SizeType count)
    {
        auto* list = new std::vector<Value>();
        Value v;
        v.m_arr = list;
        v.m_kind = Value::Kind::Array;
        list->reserve(count);
        const std::size_t first = m_stack.size() - count;
        for (std::size_t i = first; i < m_stack.size(); ++i)
            list->push_back(std::move(m_stack[i].value));
        m_stack.resize(first);
        return close(std::move(v));
    }

    Value take() { return m_stack.size() == 1 ? std::move(m_stack.back().value) : Value(); }

private:
    bool put(Value v)
    {
        if (m_keyed) {
            m_stack.back().value = std::move(v);
            m_keyed = false;
        } else {
            m_stack.push_back(Member{std::string(), std::move(v)});
        }
        return true;
    }
    bool open()
    {
        m_openKeyed.push_back(m_keyed);
        m_keyed = false;
        return true;
    }
    bool close(Value v)
    {
        m_keyed = m_openKeyed.back();
        m_openKeyed.pop_back();
        return put(std::move(v));
    }

    std::vector<Member> m_stack;   // finished values, each with its name when it is a member
    std::vector<bool> m_openKeyed; // per open container: does a name wait for it?
    bool m_keyed = false;          // the top of m_stack is a name waiting for its value
    const char* m_original = nullptr;
    const TrackedStream* m_stream = nullptr;
};

// Reads a valid JSON number text into an integer, a fixed-point number or kept text.
Value Builder::classifyNumber(const char* s, std::size_t n)
{
    const char* p = s;
    const char* const end = s + n;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    const char* const intBegin = p;
    std::uint64_t magnitude = 0;
    bool overflow = false;
    constexpr std::uint64_t kMax = UINT64_MAX;
    for (; p != end && isDigit(*p); ++p) {
        const unsigned d = static_cast<unsigned>(*p - '0');
        if (magnitude > (kMax - d) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + d;
    }
    const char* const intEnd = p;
    const std::uint64_t limit = negative ? (std::uint64_t(1) << 63) : (std::uint64_t(1) << 63) - 1;

    if (p == end) {
        if (n <= 19 && !overflow && magnitude <= limit) {
            return Value::integer(negative ? static_cast<std::int64_t>(0 - magnitude)
                                           : static_cast<std::int64_t>(magnitude));
        }
        return Builder::make(Value::Kind::NumberText, s, n);
    }

    if (*p == '.') {
        const char* const fracBegin = p + 1;
        const char* q = fracBegin;
        while (q != end && isDigit(*q))
            ++q;
        const std::size_t decimals = static_cast<std::size_t>(q - fracBegin);
        if (q == end && decimals <= 4 && !overflow) {
            // Fixed point scaled by 10^4 must fit 64 bits, as the original currency type.
            std::uint64_t frac = 0;
            for (const char* f = fracBegin; f != q; ++f)
                frac = frac * 10 + static_cast<unsigned>(*f - '0');
            for (std::size_t k = decimals; k < 4; ++k)
                frac *= 10;
            if (magnitude <= (limit - frac) / 10000) {
                const std::uint64_t scaled = magnitude * 10000 + frac;
                const char* fracEnd = q;
                while (fracEnd != fracBegin && fracEnd[-1] == '0')
                    --fracEnd;
                std::string canonical;
                if (scaled != 0) {
                    canonical.reserve(n);
                    if (negative)
                        canonical += '-';
                    canonical.append(intBegin, intEnd);
                    if (fracEnd != fracBegin) {
                        canonical += '.';
                        canonical.append(fracBegin, fracEnd);
                    }
                } else {
                    canonical = "0";
                }
                return Builder::make(Value::Kind::Fixed, canonical.data(), canonical.size());
            }
        }
    }
    return Builder::make(Value::Kind::NumberText, s, n);
}

namespace {

constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag |
                                 rapidjson::kParseStopWhenDoneFlag;

template <typename Stream> rapidjson::ParseResult run(Stream& stream, Builder& builder)
{
    rapidjson::Reader reader;
    return reader.Parse<kParseFlags>(stream, builder);
}

} // namespace

std::optional<Value> Value::parse(std::string_view utf8)
{
    std::size_t skip = 0;
    while (skip < utf8.size() && static_cast<unsigned char>(utf8[skip]) - 1u < 32u)
        ++skip;
    const std::string_view text = utf8.substr(skip);
    if (text.size() >= 4 && namesEqual(text.substr(0, 4), "null"))
        return Value::object();
    if (text.empty() || (text[0] != '{' && text[0] != '['))
        return std::nullopt;

    {
        RangeStream stream{text.data(), text.data(), text.data() + text.size()};
        Builder builder;
        const rapidjson::ParseResult result = run(stream, builder);
        if (!result.IsError())
            return builder.take();
        if (result.Code() != rapidjson::kParseErrorNumberTooBig)
            return std::nullopt;
    }

    // RapidJSON refuses numbers beyond a double's range even when it hands numbers over as
    // text. Parse a copy in which such numbers are harmless and read each number's text from
    // the original at the same offset.
    std::string copy(text);
    neutraliseNumbers(copy);
    TrackedStream stream{{copy.data(), copy.data(), copy.data() + copy.size()}};
    Builder builder(text.data(), &stream);
    if (run(stream, builder).IsError())
        return std::nullopt;
    return builder.take();
}

std::optional<Value> Value::number(std::string_view text)
{
    if (!isJsonNumber(text))
        return std::nullopt;
    return Builder::classifyNumber(text.data(), text.size());
}

} // namespace json
