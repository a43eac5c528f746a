/*
 * Value is a tagged JSON node: m_kind selects the payload. String, Fixed and NumberText own a heap
 * string, Object and Array own a heap vector, and moves pass the whole payload through m_int.
 * Copying and destruction walk containers with explicit work lists, so deep documents never
 * recurse on the call stack. Name lookup is ASCII case-insensitive and returns the first match,
 * and mutators raise DocumentError on a value of the wrong kind.
 */
#include "JsonDocument.h"

#include <charconv>
#include <utility>

namespace json {

namespace {

// scalarText and nameAt return references, so non-text kinds and array items need a string that
// lives for the whole program.
const std::string kEmptyText;
const std::string kNoName;

bool isTextKind(Value::Kind k) noexcept
{
    return k == Value::Kind::String || k == Value::Kind::Fixed || k == Value::Kind::NumberText;
}

} // namespace

Value::Value() noexcept : m_int(0) {}

Value::~Value()
{
    release();
}

// The source is left Null, so its destructor frees nothing that now belongs to this value.
Value::Value(Value&& other) noexcept : m_kind(other.m_kind), m_int(other.m_int)
{
    other.m_kind = Kind::Null;
    other.m_int = 0;
}

Value& Value::operator=(Value&& other) noexcept
{
    if (this == &other)
        return *this;
    // Take the payload first: `other` may live inside this value's own tree.
    const Kind kind = other.m_kind;
    const std::int64_t payload = other.m_int;
    other.m_kind = Kind::Null;
    other.m_int = 0;
    release();
    m_kind = kind;
    m_int = payload;
    return *this;
}

Value::Value(const Value& other) : m_int(0)
{
    switch (other.m_kind) {
    case Kind::Null:
    case Kind::False:
    case Kind::True:
        m_kind = other.m_kind;
        return;
    case Kind::Integer:
        m_kind = other.m_kind;
        m_int = other.m_int;
        return;
    case Kind::Fixed:
    case Kind::NumberText:
    case Kind::String:
        // The kind is set only after the copy succeeds, so a failed allocation leaves this value
        // without a payload to free.
        m_str = new std::string(*other.m_str);
        m_kind = other.m_kind;
        return;
    case Kind::Object:
    case Kind::Array:
        break;
    }

    // Containers: copy level by level with an explicit work list, so depth costs heap, not stack.
    // Each target list is reserved to its final size before its items are placed, so the
    // addresses recorded in the work list stay valid.
    struct Job
    {
        const Value* from;
        Value* to;
    };
    std::vector<Job> jobs;
    const auto emptyLike = [](const Value& v) {
        return v.isObject() ? Value::object() : Value::array();
    };
    // The copy is built in root, not in this value, so a throw partway through leaves the partial
    // tree to root's destructor.
    Value root = emptyLike(other);
    jobs.push_back({&other, &root});
    while (!jobs.empty()) {
        const Job job = jobs.back();
        jobs.pop_back();
        const auto place = [&](const Value& child, Value& slot) {
            if (child.isContainer()) {
                slot = emptyLike(child);
                // For example, a member whose value is [1,2] gets an empty array now and a job
                // that fills it on a later turn of the loop.
                jobs.push_back({&child, &slot});
            } else {
                slot = Value(child);
            }
        };
        if (job.from->isObject()) {
            const auto& src = *job.from->m_obj;
            auto& dst = *job.to->m_obj;
            dst.reserve(src.size());
            for (const Member& m : src) {
                // The member is appended first and its value placed in place, so the slot address
                // handed to place is inside dst.
                dst.push_back(Member{m.name, Value()});
                place(m.value, dst.back().value);
            }
        } else {
            const auto& src = *job.from->m_arr;
            auto& dst = *job.to->m_arr;
            dst.reserve(src.size());
            for (const Value& item : src) {
                dst.emplace_back();
                place(item, dst.back());
            }
        }
    }
    // root is set to Null after its payload is handed over, so its destructor frees nothing.
    m_kind = root.m_kind;
    m_int = root.m_int;
    root.m_kind = Kind::Null;
}

Value& Value::operator=(const Value& other)
{
    // The copy is finished before this value changes, so a copy that throws leaves it untouched.
    if (this != &other)
        *this = Value(other);
    return *this;
}

void Value::release() noexcept
{
    const Kind kind = m_kind;
    // The value reads as Null from the start of freeing, whatever happens below.
    m_kind = Kind::Null;
    if (isTextKind(kind)) {
        delete m_str;
        m_int = 0;
        return;
    }
    if (kind != Kind::Object && kind != Kind::Array) {
        m_int = 0;
        return;
    }

    // Detach nested containers before deleting a list, so no destructor below recurses.
    // The work list is only allocated once a nested container turns up.
    struct Pending
    {
        bool isObject;
        void* list;
    };
    std::vector<Pending> pending;
    Pending current{kind == Kind::Object, m_obj};
    m_int = 0;
    const auto detach = [&pending](Value& v) {
        if (v.m_kind == Kind::Object || v.m_kind == Kind::Array) {
            try {
                pending.push_back({v.m_kind == Kind::Object, v.m_obj});
            } catch (...) {
                // Out of memory while freeing: leak this branch rather than recurse or throw.
            }
            // The child is set to Null even when the push failed, so deleting its parent list
            // never recurses into it.
            v.m_kind = Kind::Null;
            v.m_int = 0;
        }
    };
    // For [[1],[2]], the outer list is deleted after both inner arrays are moved to pending, and
    // then each inner list is deleted on its own turn.
    for (;;) {
        if (current.isObject) {
            auto* list = static_cast<std::vector<Member>*>(current.list);
            for (Member& m : *list)
                detach(m.value);
            delete list;
        } else {
            auto* list = static_cast<std::vector<Value>*>(current.list);
            for (Value& v : *list)
                detach(v);
            delete list;
        }
        if (pending.empty())
            break;
        current = pending.back();
        pending.pop_back();
    }
}

Value Value::boolean(bool b)
{
    Value v;
    v.m_kind = b ? Kind::True : Kind::False;
    return v;
}

Value Value::integer(std::int64_t i)
{
    Value v;
    v.m_kind = Kind::Integer;
    v.m_int = i;
    return v;
}

Value Value::string(std::string utf8)
{
    return Value(Kind::String, new std::string(std::move(utf8)));
}

Value Value::object()
{
    Value v;
    v.m_obj = new std::vector<Member>();
    v.m_kind = Kind::Object;
    return v;
}

Value Value::array()
{
    Value v;
    v.m_arr = new std::vector<Value>();
    v.m_kind = Kind::Array;
    return v;
}

std::int64_t Value::asInteger() const noexcept
{
    // Any other kind, including Fixed text such as "1.5", reads as 0.
    return m_kind == Kind::Integer ? m_int : 0;
}

const std::string& Value::scalarText() const noexcept
{
    return isTextKind(m_kind) ? *m_str : kEmptyText;
}

std::size_t Value::size() const noexcept
{
    if (m_kind == Kind::Object)
        return m_obj->size();
    if (m_kind == Kind::Array)
        return m_arr->size();
    return 0;
}

const Value& Value::at(std::size_t i) const
{
    // There is no kind or bounds check: the caller must pass a container and an index below
    // size().
    return m_kind == Kind::Object ? (*m_obj)[i].value : (*m_arr)[i];
}

Value& Value::at(std::size_t i)
{
    return m_kind == Kind::Object ? (*m_obj)[i].value : (*m_arr)[i];
}

const std::string& Value::nameAt(std::size_t i) const
{
    // Array items have no names and give the shared empty string.
    return m_kind == Kind::Object ? (*m_obj)[i].name : kNoName;
}

const Value* Value::find(std::string_view name) const noexcept
{
    if (m_kind != Kind::Object)
        return nullptr;
    for (const Member& m : *m_obj) {
        // A match ignores ASCII case, so "ID" finds "id", and with duplicate names only the first
        // is found.
        if (namesEqual(m.name, name))
            return &m.value;
    }
    return nullptr;
}

Value* Value::find(std::string_view name) noexcept
{
    return const_cast<Value*>(static_cast<const Value*>(this)->find(name));
}

const Value* Value::path(std::string_view dotted) const noexcept
{
    const Value* at = this;
    for (;;) {
        // For "a.b", "a" is looked up here and then "b" inside it. A missing name, or a step into
        // a non-object, ends with nullptr because find returns nullptr.
        const std::size_t dot = dotted.find('.');
        at = at->find(dotted.substr(0, dot));
        if (at == nullptr || dot == std::string_view::npos)
            return at;
        dotted.remove_prefix(dot + 1);
    }
}

Value* Value::path(std::string_view dotted) noexcept
{
    return const_cast<Value*>(static_cast<const Value*>(this)->path(dotted));
}

Value& Value::addMember(std::string name, Value v)
{
    if (m_kind != Kind::Object)
        throw DocumentError("JSON document is not an object: cannot add member \"" + name + "\"");
    // Names are not checked for duplicates, and the returned reference lasts only until the next
    // addition to this object.
    m_obj->push_back(Member{std::move(name), std::move(v)});
    return m_obj->back().value;
}

Value& Value::addItem(Value v)
{
    if (m_kind != Kind::Array)
        throw DocumentError("JSON document is not an array: cannot add an item");
    m_arr->push_back(std::move(v));
    return m_arr->back();
}

void Value::truncate(std::size_t count) noexcept
{
    // A count at or above the size, or a value that is not a container, changes nothing.
    if (m_kind == Kind::Array && count < m_arr->size())
        m_arr->erase(m_arr->begin() + std::ptrdiff_t(count), m_arr->end());
    else if (m_kind == Kind::Object && count < m_obj->size())
        m_obj->erase(m_obj->begin() + std::ptrdiff_t(count), m_obj->end());
}

Value& Value::objectMember(std::string_view name)
{
    if (m_kind != Kind::Object) {
        throw DocumentError(
            std::string(m_kind == Kind::Array ? "JSON document is an array" : "JSON value is not an object") +
            ": no object member \"" + std::string(name) + "\"");
    }
    // A member of that name that is not an object is replaced by an empty object, so {"x":1}
    // becomes {"x":{}}.
    if (Value* found = find(name)) {
        if (!found->isObject())
            *found = Value::object();
        return *found;
    }
    return addMember(std::string(name), Value::object());
}

std::string Value::text() const
{
    switch (m_kind) {
    case Kind::Null:
        return {};
    case Kind::False:
        return "false";
    case Kind::True:
        return "true";
    case Kind::Integer: {
        char buf[24];
        const auto res = std::to_chars(buf, buf + sizeof buf, m_int);
        return std::string(buf, res.ptr);
    }
    case Kind::Fixed:
    case Kind::NumberText:
    case Kind::String:
        return *m_str;
    case Kind::Object:
    case Kind::Array:
        // An empty container gives empty text, not "{}" or "[]".
        return empty() ? std::string() : write();
    }
    return {};
}

std::string Value::write() const
{
    std::string out;
    writeTo(out);
    return out;
}

bool namesEqual(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x == y)
            continue;
        // Only ASCII letters are folded; bytes from 0x80 up must match exactly.
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + ('a' - 'A'));
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + ('a' - 'A'));
        if (x != y)
            return false;
    }
    return true;
}

} // namespace json
