#include "Base64.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64Decode, Table)
{
    struct Case
    {
        const char* input;
        QString output;
    };
    const Case cases[] = {
        {"", ""},
        {"TWFu", "Man"},
        {"TWFuTWFu", "ManMan"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWFuTW", "Man"},                    // a trailing group of fewer than four is dropped
        {"TW", ""},                           //
        {"T===", ""},                         // three pads yield nothing
        {"====", ""},                         //
        {"TQ==TWE=", "MMa"},                  // padded texts joined decode as the results joined
        {"T=Fu", QStringLiteral("L\u0001n")}, // a pad followed by a digit counts as zero
        {"TW=u", QStringLiteral("M`.")},
        {"TW=u=", QStringLiteral("M`.")},
        {"w6k=", QStringLiteral("\u00C3\u00A9")}, // one character per byte, no UTF-8 decoding
        {"//79", QStringLiteral("\u00FF\u00FE\u00FD")},
        {"TWFu TWFu", "TWFu TWFu"}, // anything outside the alphabet returns the input
        {"TWFu\nTWFu", "TWFu\nTWFu"},
        {"TWFu\t", "TWFu\t"},
        {"ab-_", "ab-_"},
        {"TWFuTWF*", "TWFuTWF*"},
        {"<svg xmlns=\"x\"/>", "<svg xmlns=\"x\"/>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Base64Decode(QString::fromUtf8(c.input)), c.output) << c.input;
}

TEST(Base64Decode, NonAsciiInputIsReturnedUnchanged)
{
    const QString text = QStringLiteral("TWFu\uAC00");
    EXPECT_EQ(Base64Decode(text), text);
}

TEST(Base64Decode, DecodesSvgMarkup)
{
    const QString svg = QString::fromLatin1(QByteArray("<svg width=\"10\"/>").toBase64());
    EXPECT_EQ(Base64Decode(svg), "<svg width=\"10\"/>");
}

} // namespace
