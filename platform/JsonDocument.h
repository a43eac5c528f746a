#pragma once

// The console's JSON document model: one value type for every JSON text the console
// reads or writes.
//
// Conventions (they matter to every caller):
// - Objects keep their members in insertion order. Names are matched without regard to
//   ASCII letter case; the first match wins.
// - Parsing skips leading blanks; a text that starts with the word null (any case) is an
//   empty object; text after the first complete object or array is ignored; anything
//   that is not an object or array gives no document.
// - Integers that fit 64 bits are integers; numbers with one to four decimals are
//   fixed-point numbers written without trailing zeros (2.50 -> 2.5, 3.0 -> 3); every
//   other number is kept as its text and written as a JSON string.
// - Writing is compact, with the escaping of RapidJSON's writer: \" \\ \b \t \n \f \r,
//   other control characters as \u00XX (upper case), everything else unchanged.
// - Parsing, writing, copying and destruction are iterative: deep nesting never overflows
//   the stack.
//
// Node addresses: a Value lives inside its parent's child list. References and pointers to
// the direct children of a container stay valid until that container is modified (addMember,
// addItem, objectMember appending, assignment to the container, its destruction); adding to
// a container never moves its grandchildren, and moving a document moves only its root node.
//
// Texts are UTF-8 std::string; Qt callers convert with the helpers of JsonQt.h.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace json {

// Raised by operations that need an object but meet an array (or another kind).
class DocumentError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Value;

struct Member;

class Value
{
public:
    enum class Kind : std::uint8_t
    {
        Null,
        False,
        True,
        Integer,    // fits signed 64 bits
        Fixed,      // one to four decimals; text() is the canonical form without trailing zeros
        NumberText, // any other number, kept as its text, written as a JSON string
        String,
        Object,
        Array
    };

    Value() noexcept; // null
    ~Value();         // iterative: a deep document is freed without recursion
    Value(Value&& other) noexcept;
    Value& operator=(Value&& other) noexcept;
    Value(const Value& other); // deep copy, iterative
    Value& operator=(const Value& other);

    static Value null() { return Value(); }
    static Value boolean(bool b);
    static Value integer(std::int64_t i);
    static Value string(std::string utf8);
    static Value object();
    static Value array();
    // A JSON number text read as the parser reads it (Integer, Fixed or NumberText);
    // no value when the text is not a JSON number.
    static std::optional<Value> number(std::string_view text);

    // Object or array, else no document (see the conventions above).
    static std::optional<Value> parse(std::string_view utf8);

    Kind kind() const noexcept { return m_kind; }
    bool isNull() const noexcept { return m_kind == Kind::Null; }
    bool isObject() const noexcept { return m_kind == Kind::Object; }
    bool isArray() const noexcept { return m_kind == Kind::Array; }
    bool isString() const noexcept { return m_kind == Kind::String; }
    bool isContainer() const noexcept { return isObject() || isArray(); }

    bool asBool() const noexcept { return m_kind == Kind::True; }
    std::int64_t asInteger() const noexcept; // 0 unless Integer
    // The raw text of a String, Fixed (canonical) or NumberText value; empty otherwise.
    const std::string& scalarText() const noexcept;

    // Number of members (object) or items (array); 0 for scalars.
    std::size_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }

    // Children by position (object members or array items). Precondition: i < size().
    const Value& at(std::size_t i) const;
    Value& at(std::size_t i);
    // Member name at position i of an object; empty for arrays.
    const std::string& nameAt(std::size_t i) const;

    // Member by name, ASCII case-insensitive, first match; nullptr when absent or not an object.
    const Value* find(std::string_view name) const noexcept;
    Value* find(std::string_view name) noexcept;
    // Dotted path lookup ("Output.Result.req"), each step by find(); nullptr when absent.
    const Value* path(std::string_view dotted) const noexcept;
    Value* path(std::string_view dotted) noexcept;

    // Appends a member (no check for an existing name); returns the stored value.
    Value& addMember(std::string name, Value v);
    // Appends an item to an array; returns the stored value.
    Value& addItem(Value v);
    // Keeps the first `count` members or items of a container and frees the rest.
    void truncate(std::size_t count) noexcept;
    // The member of that name; when absent, appends it as an empty object, and when present
    // with a value that is not an object, that value becomes an empty object in place.
    // Raises DocumentError when this value is not an object.
    Value& objectMember(std::string_view name);

    // Text of a value: a string's text; a number's text (integer, canonical fixed, or the
    // kept text); "true"/"false"; an object or array written compactly. JSON null, an
    // empty object and an empty array give the empty text.
    std::string text() const;

    // Compact JSON of this value.
    std::string write() const;
    void writeTo(std::string& out) const;

private:
    friend class Builder;
    Value(Kind kind, std::string* text) noexcept : m_kind(kind), m_str(text) {}
    Kind m_kind = Kind::Null;
    union {
        std::int64_t m_int;
        std::string* m_str;         // String, Fixed, NumberText
        std::vector<Member>* m_obj; // Object
        std::vector<Value>* m_arr;  // Array
    };
    void release() noexcept;
};

struct Member
{
    std::string name;
    Value value;
};

// Writes a string as a JSON string literal (quotes included) with the console's escaping.
void writeString(std::string_view utf8, std::string& out);

// ASCII case-insensitive name comparison used for every lookup.
bool namesEqual(std::string_view a, std::string_view b) noexcept;

} // namespace json
