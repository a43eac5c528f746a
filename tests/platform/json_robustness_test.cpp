/*
 * Stress tests for json::Value. Documents nested a million levels deep are parsed, looked up,
 * written, copied and destroyed. Deep broken texts are refused. Numbers beyond a double's range
 * are kept as text, and every proper prefix of a document is refused. Finally, thousands of
 * randomly damaged documents are checked: whatever parses must write a text that parses and writes
 * back identically, and whose copy writes the same.
 */
#include "JsonDocument.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

using json::Value;

namespace {

// A million levels would exhaust a usual thread stack if any step took a stack frame per level.
constexpr std::size_t kDeep = 1'000'000;

std::string repeat(std::string_view unit, std::size_t n)
{
    std::string out;
    // Reserving once keeps building the multi-megabyte texts from reallocating repeatedly.
    out.reserve(unit.size() * n);
    for (std::size_t i = 0; i < n; ++i)
        out += unit;
    return out;
}

// Deep documents go through every iterative path: parse, lookup, write, copy, free.
TEST(JsonRobustness, MillionLevelsDeep)
{
    struct Case
    {
        const char* what;
        std::string text;
        // "a.A.a" mixes case to exercise the case-insensitive lookup several levels down. For the
        // mixed case, "a" names the outermost array.
        std::string path; // a few levels down, to see the shape
    } const cases[] = {
        {"arrays", repeat("[", kDeep) + repeat("]", kDeep), ""},
        {"objects", repeat("{\"a\":", kDeep) + "1" + repeat("}", kDeep), "a.A.a"},
        {"mixed, with a huge number at the bottom", repeat("{\"a\":[", kDeep) + "1e400" + repeat("]}", kDeep),
         "a"},
    };
    for (const Case& c : cases) {
        std::optional<Value> doc = Value::parse(c.text);
        ASSERT_TRUE(doc.has_value()) << c.what;
        if (!c.path.empty()) {
            EXPECT_NE(doc->path(c.path), nullptr) << c.what;
        }
        const std::string written = doc->write();
        // Only the 1e400 text changes on writing; it gains two quote characters, hence size + 2.
        if (c.text.find("1e400") == std::string::npos)
            EXPECT_EQ(written, c.text) << c.what;
        else
            EXPECT_EQ(written.size(), c.text.size() + 2) << c.what; // the number comes back quoted
        {
            // The copy is destroyed at the end of this block, so freeing a deep copy is exercised
            // before the original is freed by reset.
            const Value copy = *doc;
            EXPECT_EQ(copy.write(), written) << c.what;
        }
        doc.reset();
    }
}

TEST(JsonRobustness, DeepButBrokenTextsAreRefused)
{
    // Cases: never closed, objects that are never given a value, one bracket short, and a long
    // valid array prefix ending in a stray "x" where a value is expected.
    const std::string cases[] = {
        repeat("[", kDeep),
        repeat("{\"a\":", kDeep),
        repeat("[", kDeep) + repeat("]", kDeep - 1),
        repeat("[{\"k\":\"v\"},", kDeep / 4) + "x",
    };
    for (const std::string& text : cases)
        EXPECT_FALSE(Value::parse(text).has_value()) << text.substr(0, 20);
}

// RapidJSON refuses numbers beyond a double's range; the document must still parse, with
// the numbers kept as text, and everything else read exactly as before.
TEST(JsonRobustness, NumbersBeyondADouble)
{
    // A 401-digit integer, far beyond a double's range.
    const std::string big = "1" + std::string(400, '7');
    struct Case
    {
        std::string input;
        std::string written;
    } const cases[] = {
        {"[1e400]", R"(["1e400"])"},
        {"{\"n\":-" + big + ",\"m\":" + big + ".5}", "{\"n\":\"-" + big + "\",\"m\":\"" + big + ".5\"}"},
        {R"({"1e400":"1e400","s":"\"1e400\\","x":[2.50,1E+999,-7,12.5e-3,"\\\""]})",
         R"({"1e400":"1e400","s":"\"1e400\\","x":[2.5,"1E+999",-7,"12.5e-3","\\\""]})"},
        {"[1e400] 1e400 trailing", R"(["1e400"])"},
        {"[1] 1e400", "[1]"},
        {"[1e400,]", "<none>"},
        {"[1e400 2]", "<none>"},
        {"[1e400-]", "<none>"},
        {"[01e400]", "<none>"},
        {"{1e400:1}", "<none>"},
        {"[1e400, \"unterminated]", "<none>"},
    };
    for (const Case& c : cases) {
        const std::optional<Value> doc = Value::parse(c.input);
        EXPECT_EQ(doc ? doc->write() : "<none>", c.written) << c.input.substr(0, 60);
    }

    // Many of them at once: one extra pass, not one per number.
    std::string many = "[";
    // Exponents run from 400 upwards, so item 19999 is 1e(400+19999) = 1e20399, as checked below.
    for (int i = 0; i < 20000; ++i)
        many += (i ? ",1e" : "1e") + std::to_string(400 + i);
    many += "]";
    const std::optional<Value> doc = Value::parse(many);
    ASSERT_TRUE(doc.has_value());
    ASSERT_EQ(doc->size(), 20000u);
    EXPECT_EQ(doc->at(19999).text(), "1e20399");
}

// Every proper prefix of a complete document is refused; none crashes.
TEST(JsonRobustness, TruncatedTextsAreRefused)
{
    const std::string text =
        R"({"Module":"m","Output":{"Result":{"req":[{"Title":"\u00e9\n","Code":123456}],"n":[1.25,-3,1e400,true,null]}}})";
    ASSERT_TRUE(Value::parse(text).has_value());
    // Lengths 0 to size-1, the empty text included; the root only closes at the last character.
    for (std::size_t n = 0; n < text.size(); ++n)
        EXPECT_FALSE(Value::parse(std::string_view(text).substr(0, n)).has_value()) << n;
}

// Random damage to valid documents: never a crash, and whatever parses writes a text that
// parses back to the same text.
TEST(JsonRobustness, RandomMutationsOfValidDocuments)
{
    const std::string seeds[] = {
        R"({"Module":"Echo","Class":"C","Input":{"a":[1,2.5,3.14159,1e400,-0.0001],"b":"\u00e9\/\t"}})",
        R"([{"Question":"\ud55c\uae00","HiddenValue":"h1"},{"Option":"x","HiddenValue":null},[[[]]],{}])",
        "{\"k\xed\x95\x9c\":\"\xea\xb8\x80\",\"e\":\"\\\\\\\"\",\"n\":[true,false,null,9223372036854775807]}",
    };
    // The embedded zero byte stays in play, because sizeof counts the whole array and the - 1
    // drops only the terminating NUL.
    const char alphabet[] = "{}[],:\"\\-+.eE0123456789 nultrfasu\x00\x01\x7f\x80\xbf\xc3\xed\xff";
    // A fixed seed makes any failing round reproducible.
    std::mt19937 rng(20240611);
    int parsedCount = 0;
    for (int round = 0; round < 30000; ++round) {
        std::string text = seeds[round % std::size(seeds)];
        const int edits = 1 + static_cast<int>(rng() % 4);
        // Editing stops once the text is empty, since rng() % text.size() would then divide by
        // zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = rng() % text.size();
            const char ch = alphabet[rng() % (sizeof alphabet - 1)];
            switch (rng() % 5) {
            case 0:
                text[at] = ch;
                break;
            case 1:
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), ch);
                break;
            case 2:
                text.erase(at, 1);
                break;
            case 3:
                // Truncates the text at the chosen position.
                text.resize(at);
                break;
            default:
                // Copies up to seven characters from a random position; substr shortens the count
                // at the end of the text.
                text.insert(at, text.substr(rng() % text.size(), rng() % 8));
                break;
            }
        }
        const std::optional<Value> doc = Value::parse(text);
        if (!doc)
            continue;
        ++parsedCount;
        const std::string written = doc->write();
        // The written form must be a fixed point: it parses again and writes the same text.
        const std::optional<Value> again = Value::parse(written);
        ASSERT_TRUE(again.has_value()) << text;
        ASSERT_EQ(again->write(), written) << text;
        const Value copy = *again;
        ASSERT_EQ(copy.write(), written);
    }
    // Guards against mutations so harsh that the round-trip checks never run.
    EXPECT_GT(parsedCount, 1000); // the mutations must leave some documents valid
}

} // namespace
