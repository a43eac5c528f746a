/*
 * Tests ReadDelimitedText against a table of comma-separated items, quoted or bare: doubled
 * quotes, spaces around items, trailing commas, an unclosed quote, text after a closing quote, and
 * bare words split on spaces as well as commas.
 */
#include "DelimitedText.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char* text;
    QStringList expected;
};

TEST(DelimitedText, ReadsItemsAsStringListsDo)
{
    const Case cases[] = {
        {"", {}},
        {"\"12\",\"34\"", {"12", "34"}},
        {"\"a, b\",\"\",\"say \"\"hi\"\"\"", {"a, b", "", "say \"hi\""}},
        {"  \"x\" ,  \"y\"  ", {"x", "y"}},
        {"a,b,", {"a", "b", ""}},
        {",", {"", ""}},
        {"a b,c", {"a", "b", "c"}},
        {"\"open", {"open"}},
        {"\"ab\"cd", {"ab", "cd"}},
        {"\"\"", {""}},
        {"\"한글\",\"é\"", {"한글", "é"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadDelimitedText(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(DelimitedText, StopsAtNul)
{
    QString text = QStringLiteral("\"a\",\"b\"");
    // Index 3 is just after the closing quote of "a", so "b" after the NUL is ignored.
    text.insert(3, QChar(0));
    EXPECT_EQ(ReadDelimitedText(text), QStringList{"a"});
}

} // namespace
