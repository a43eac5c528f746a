/*
 * Tests json::Value: parsing text into a tree, writing it back compactly, sorting numbers into
 * kinds, looking up members by name and by dotted path, building documents, and the Qt string
 * boundary. Most checks go through roundTrip, so a single table row states both what the parser
 * accepts and how the writer formats it. The rows show these rules: only an object or array root
 * is accepted, or a leading null word, which yields an empty object. Text after the root is
 * ignored. Numbers that fit neither an int64 nor four fixed decimals come back as quoted text.
 */
#include "JsonDocument.h"
#include "JsonQt.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using json::Value;
using Kind = json::Value::Kind;

namespace {

// Parses and writes back; "<none>" when the text gives no document.
std::string roundTrip(std::string_view text)
{
    // An empty optional means the parser refused the text.
    const std::optional<Value> v = Value::parse(text);
    return v ? v->write() : std::string("<none>");
}

Value parsed(std::string_view text)
{
    std::optional<Value> v = Value::parse(text);
    // EXPECT rather than ASSERT, so the test keeps running and the caller's own checks fail on the
    // default Value.
    EXPECT_TRUE(v.has_value()) << text;
    return v ? std::move(*v) : Value();
}

struct RoundTripCase
{
    const char* what;
    std::string input;
    std::string written;
};

TEST(JsonDocument, ParsesAndWritesByTheConsoleConventions)
{
    // The null rows show a case-insensitive prefix match on "null" that yields an empty object,
    // while "nul" is refused. The NUL rows show that an embedded zero byte ends the text, so "[1"
    // stays unclosed but "[1]" is complete before it.
    const RoundTripCase cases[] = {
        {"compact object", R"({"a":1,"b":"x"})", R"({"a":1,"b":"x"})"},
        {"white space dropped", "{ \"a\" : [ 1 , 2 ] ,\n\t\"b\" : { } }", R"({"a":[1,2],"b":{}})"},
        {"leading blanks", " \t\r\n\x01\x1f{\"a\":1}", R"({"a":1})"},
        {"trailing text ignored", R"({"a":1} and more {"b":2})", R"({"a":1})"},
        {"trailing garbage after array", "[1,2]]]]", "[1,2]"},
        {"members keep order and duplicates", R"({"b":1,"a":2,"B":3})", R"({"b":1,"a":2,"B":3})"},
        {"literals", "[true,false,null]", "[true,false,null]"},
        {"null word", "null", "{}"},
        {"null word any case, followed by anything", "  NuLl, whatever", "{}"},
        {"null prefix", "nullify", "{}"},
        {"nul is not null", "nul", "<none>"},
        {"empty text", "", "<none>"},
        {"blanks only", " \n\t ", "<none>"},
        {"scalar root string", "\"text\"", "<none>"},
        {"scalar root number", "123", "<none>"},
        {"scalar root true", "true", "<none>"},
        {"missing value", R"({"a":})", "<none>"},
        {"truncated", R"({"a":1)", "<none>"},
        {"single quotes", "{'a':1}", "<none>"},
        {"trailing comma", "[1,]", "<none>"},
        {"NUL ends the text", std::string("[1,\0 2]", 7), "<none>"},
        {"NUL after the root", std::string("[1]\0[2]", 7), "[1]"},
        // numbers
        {"integers", "[0,-0,7,-7,123456789]", "[0,0,7,-7,123456789]"},
        {"int64 bounds", "[9223372036854775807,-922337203685477580]",
         "[9223372036854775807,-922337203685477580]"},
        {"19 characters that do not fit", "[9223372036854775808]", R"(["9223372036854775808"])"},
        {"20 characters", "[-9223372036854775808,12345678901234567890]",
         R"(["-9223372036854775808","12345678901234567890"])"},
        {"decimals without trailing zeros", "[2.50,3.0,100.0000,0.10,-1.2300]", "[2.5,3,100,0.1,-1.23]"},
        {"four decimals stay numbers", "[0.0001,3.1415,-0.0000]", "[0.0001,3.1415,0]"},
        {"five decimals become text", "[3.14159,0.00001,1.50000]", R"(["3.14159","0.00001","1.50000"])"},
        {"exponents become text", "[1e5,1E-2,2.5e+3,0e0]", R"(["1e5","1E-2","2.5e+3","0e0"])"},
        {"fixed point limit", "[922337203685477.5807,-922337203685477.5808]",
         "[922337203685477.5807,-922337203685477.5808]"},
        {"beyond the fixed point range", "[922337203685477.5808,1000000000000000.0]",
         R"(["922337203685477.5808","1000000000000000.0"])"},
        {"beyond a double", "[1e400,-1E+400,0.0000e400]", R"(["1e400","-1E+400","0.0000e400"])"},
        {"integer of 400 digits", "[1" + std::string(399, '0') + "]", "[\"1" + std::string(399, '0') + "\"]"},
        // strings
        {"unicode and slash escapes decoded", R"(["\u00e9\/"])", "[\"\xc3\xa9/\"]"},
        {"surrogate pair", R"(["\ud83d\ude00"])", "[\"\xf0\x9f\x98\x80\"]"},
        {"control characters", R"(["\u0001\b\t\n\f\r\u001f\u0000"])", R"(["\u0001\b\t\n\f\r\u001F\u0000"])"},
        {"quote and backslash", R"(["a\"b\\c"])", R"(["a\"b\\c"])"},
        {"DEL and non-ASCII unchanged", "[\"\x7f\xed\x95\x9c\xea\xb8\x80\"]",
         "[\"\x7f\xed\x95\x9c\xea\xb8\x80\"]"},
        {"invalid UTF-8 kept as bytes", "[\"\xff\xfe\xc3\"]", "[\"\xff\xfe\xc3\"]"},
        {"names escaped too", R"({"a\"\n":1})", R"({"a\"\n":1})"},
    };
    // c.what names the failing row in the failure message.
    for (const RoundTripCase& c : cases)
        EXPECT_EQ(roundTrip(c.input), c.written) << c.what;
}

TEST(JsonDocument, NumberKindsAndTexts)
{
    // The kind follows the length of the number text, not its value. "-922337203685477580" has 19
    // characters and is an Integer. "-9223372036854775807" has 20 characters and is NumberText,
    // even though it fits an int64.
    struct Case
    {
        const char* number;
        Kind kind;
        const char* text;
    } const cases[] = {
        {"42", Kind::Integer, "42"},
        {"-9223372036854775807", Kind::NumberText, "-9223372036854775807"}, // 20 characters
        {"-922337203685477580", Kind::Integer, "-922337203685477580"},
        {"3.0", Kind::Fixed, "3"},
        {"2.50", Kind::Fixed, "2.5"},
        {"-0.5", Kind::Fixed, "-0.5"},
        {"3.14159", Kind::NumberText, "3.14159"},
        {"1e400", Kind::NumberText, "1e400"},
    };
    for (const Case& c : cases) {
        // Each number is wrapped in an array, because a bare number root is refused (see "scalar
        // root number").
        const Value doc = parsed(std::string("[") + c.number + "]");
        ASSERT_EQ(doc.size(), 1u);
        EXPECT_EQ(doc.at(0).kind(), c.kind) << c.number;
        EXPECT_EQ(doc.at(0).text(), c.text) << c.number;
        // The same reading is offered for a lone number text.
        const std::optional<Value> lone = Value::number(c.number);
        ASSERT_TRUE(lone.has_value()) << c.number;
        EXPECT_EQ(lone->kind(), c.kind) << c.number;
        EXPECT_EQ(lone->text(), c.text) << c.number;
    }
    EXPECT_EQ(parsed("[123]").at(0).asInteger(), 123);
    // A leading zero, a bare sign or dot, a dangling exponent, a plus sign, trailing space, hex
    // and NaN are all refused.
    for (const char* bad : {"", "-", "01", "1.", ".5", "1e", "+1", "1 ", "0x10", "NaN"})
        EXPECT_FALSE(Value::number(bad).has_value()) << bad;
}

TEST(JsonDocument, TextOfValues)
{
    // text() of a string is its decoded content with no quotes. Null and empty containers give "",
    // and a non-empty container gives its compact JSON.
    const Value doc = parsed(R"({"s":"abc","i":12,"f":2.50,"n":1e400,"t":true,"no":false,"z":null,
        "eo":{},"ea":[],"o":{"a":[1,"x"]},"a":[null],"k":"\u00e9"})");
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"s", "abc"},    {"i", "12"},       {"f", "2.5"}, {"n", "1e400"}, {"t", "true"},
        {"no", "false"}, {"z", ""},         {"eo", ""},   {"ea", ""},     {"o", R"({"a":[1,"x"]})"},
        {"a", "[null]"}, {"k", "\xc3\xa9"},
    };
    for (const auto& c : cases) {
        const Value* v = doc.find(c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->text(), c.text) << c.name;
    }
    // Built strings come back raw: the quote stays unescaped.
    EXPECT_EQ(Value::string("x\"y").text(), "x\"y");
    EXPECT_EQ(Value::integer(-5).text(), "-5");
}

TEST(JsonDocument, FindAndPathIgnoreAsciiCaseAndTakeTheFirstMatch)
{
    // "Module" and "MODULE" differ only in case, so a case-insensitive find must return the first,
    // "m1".
    const Value doc = parsed(R"({"Module":"m1","MODULE":"m2",
        "Output":{"Result":{"CallBackfunc":"CAPTCHA","req":{"req":"abc"}}},
        "list":[{"a":1}],"scalar":5,"\u00c9t\u00e9":1})");
    ASSERT_NE(doc.find("module"), nullptr);
    EXPECT_EQ(doc.find("module")->text(), "m1");
    EXPECT_EQ(doc.path("OUTPUT.result.CALLBACKFUNC")->text(), "CAPTCHA");
    EXPECT_EQ(doc.path("Output.Result.req")->text(), R"({"req":"abc"})");
    EXPECT_EQ(doc.path("Output.Result.req.req")->text(), "abc");
    EXPECT_EQ(doc.path("Module")->text(), "m1");
    // Only ASCII letters fold: a non-ASCII name matches itself only.
    EXPECT_NE(doc.find("\xc3\x89t\xc3\xa9"), nullptr);
    EXPECT_EQ(doc.find("\xc3\xa9t\xc3\xa9"), nullptr);

    // Each of these gives nullptr: a segment that is absent, a path through an array ("list.a"), a
    // path through a scalar, an empty trailing segment, and an empty path.
    for (const char* missing : {"Output.Result.none", "Output.none.req", "list.a", "scalar.x", "Output.", ""})
        EXPECT_EQ(doc.path(missing), nullptr) << missing;
    // find and path only look into objects; on an array or a string they return nullptr rather
    // than throwing.
    EXPECT_EQ(parsed("[{\"a\":1}]").find("a"), nullptr);
    EXPECT_EQ(parsed("[{\"a\":1}]").path("a"), nullptr);
    EXPECT_EQ(Value::string("a").find("a"), nullptr);

    EXPECT_TRUE(json::namesEqual("LineCommon", "linecommon"));
    EXPECT_FALSE(json::namesEqual("a", "ab"));
    // '[' and '{' are 0x20 apart like an upper/lower letter pair, so the folding must check for
    // letters first.
    EXPECT_FALSE(json::namesEqual("[", "{")); // differ by 0x20 but are no letters
}

TEST(JsonDocument, BuildsFollowUpDocuments)
{
    Value doc = *Value::parse("{}");
    doc.addMember("Module", Value::string("Mod"));
    doc.addMember("Class", Value::string(""));
    doc.addMember("Job", Value::string("OTP_CARD"));
    // objectMember appends an empty "Input" object when none exists, and addMember returns a
    // reference to the new member, so res is filled in place.
    Value& res = doc.objectMember("Input").addMember("res", Value::array());
    res.addItem(Value::string("1,2 \"x\""));
    res.addItem(Value::string("0012"));
    EXPECT_EQ(doc.write(),
              R"({"Module":"Mod","Class":"","Job":"OTP_CARD","Input":{"res":["1,2 \"x\"","0012"]}})");
    EXPECT_EQ(doc.path("input.RES")->size(), 2u);
    // Members keep insertion order, so index 3 is the fourth added, "Input".
    EXPECT_EQ(doc.nameAt(3), "Input");
    // Array items carry no name, so nameAt gives "".
    EXPECT_EQ(doc.path("Input.res")->nameAt(0), "");
}

TEST(JsonDocument, ObjectMemberFindsFillsOrAppends)
{
    // Present with null: filled in place, keeping position and spelling.
    Value doc = parsed(R"({"a":1,"lineCOMMON":null,"b":2})");
    // The lookup matches "lineCOMMON" case-insensitively and replaces its null with an object in
    // place, so position and spelling stay.
    Value& block = doc.objectMember("LineCommon");
    block.addMember("Company", Value::string("Line"));
    EXPECT_EQ(doc.write(), R"({"a":1,"lineCOMMON":{"Company":"Line"},"b":2})");

    // Present with an object: that object, same node.
    Value* before = doc.find("linecommon");
    // The existing object is returned by address, not replaced or copied, and no member is added.
    EXPECT_EQ(&doc.objectMember("LINECOMMON"), before);
    EXPECT_EQ(doc.size(), 3u);

    // Absent: appended last as an empty object.
    doc.objectMember("New");
    EXPECT_EQ(doc.write(), R"({"a":1,"lineCOMMON":{"Company":"Line"},"b":2,"New":{}})");

    // Not an object: the document error, the value untouched.
    for (const char* text : {"[1,2]", "[]"}) {
        Value arr = parsed(text);
        // Arrays, empty ones included, throw DocumentError and are left unchanged.
        EXPECT_THROW(arr.objectMember("LineCommon"), json::DocumentError) << text;
        EXPECT_EQ(arr.write(), text);
    }
    Value scalar = Value::integer(1);
    EXPECT_THROW(scalar.objectMember("x"), json::DocumentError);
    EXPECT_THROW(scalar.addMember("x", Value()), json::DocumentError);
    // doc is an object, so appending an item is refused just as adding a member to a scalar is.
    EXPECT_THROW(doc.addItem(Value()), json::DocumentError);
}

TEST(JsonDocument, NodeAddressesSurviveChangesElsewhere)
{
    Value doc = parsed(R"({"a":{"b":[1,{"c":"deep"}]},"x":[]})");
    const Value* deep = doc.path("a.b");
    const Value* leaf = &deep->at(1);
    // Growing the root moves its direct members but never their descendants.
    for (int i = 0; i < 1000; ++i)
        doc.addMember("m" + std::to_string(i), Value::integer(i));
    doc.find("x")->addItem(Value::string("y"));
    EXPECT_EQ(&doc.path("a.b")->at(1), leaf);
    EXPECT_EQ(leaf->find("c")->text(), "deep");

    // Moving a document keeps every node below the root where it was.
    Value moved = std::move(doc);
    // A moved-from Value reads as null.
    EXPECT_TRUE(doc.isNull());
    // The move transfers ownership of the existing nodes, so the deep pointer still finds its
    // node.
    EXPECT_EQ(&moved.path("a.b")->at(1), leaf);
}

TEST(JsonDocument, CopiesAreDeepAndAssignmentsSafe)
{
    const std::string text = R"({"a":[1,2.5,"s",{"b":null}],"c":{"d":true}})";
    Value original = parsed(text);
    // Copy construction is deep: edits to copy below must not show in original.
    Value copy = original;
    copy.find("a")->addItem(Value::string("more"));
    copy.path("c")->addMember("e", Value());
    EXPECT_EQ(original.write(), text);
    EXPECT_EQ(copy.write(), R"({"a":[1,2.5,"s",{"b":null},"more"],"c":{"d":true,"e":null}})");

    Value assigned;
    assigned = original;
    EXPECT_EQ(assigned.write(), text);
    assigned = assigned; // self-assignment
    EXPECT_EQ(assigned.write(), text);

    // Assigning a value its own descendant, by copy and by move.
    assigned = assigned.at(0);
    EXPECT_EQ(assigned.write(), R"([1,2.5,"s",{"b":null}])");
    assigned = std::move(assigned.at(3));
    EXPECT_EQ(assigned.write(), R"({"b":null})");
}

TEST(JsonDocument, QtBoundary)
{
    const std::string utf8 = "{\"\xed\x95\x9c\":\"\xea\xb8\x80 \\u00e9\"}";
    const QString text = json::toQString(utf8);
    EXPECT_EQ(text, QString::fromUtf8(utf8.c_str()));
    EXPECT_EQ(json::toUtf8(text), utf8);
    // json::parse on a QString skips leading blanks like the UTF-8 parser, and find still folds
    // case, so "key" matches "Key".
    const std::optional<Value> doc = json::parse(QStringLiteral("  {\"Key\":\"\u00e9\"}"));
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(json::toQString(doc->find("key")->text()), QStringLiteral("\u00e9"));
    // A null QString is refused like empty text.
    EXPECT_FALSE(json::parse(QString()).has_value());
    EXPECT_TRUE(json::toQString(std::string_view()).isEmpty());
}

} // namespace
