/*
 * These tests decode base64 text held in a QString into bytes with MimeBase64Decode. A case table
 * covers whole groups, one and two pad characters, padded texts joined end to end, a short
 * trailing group that is dropped, and characters outside the alphabet that are skipped. A round
 * trip encodes random bytes with QByteArray::toBase64, wraps them at 76 columns with CR LF, and
 * expects the same bytes back.
 */
#include "MimeBase64.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char* name;
    QString text;
    QByteArray bytes;
};

TEST(MimeBase64, DecodesGroupsPadsAndSkipsWhatIsNotBase64)
{
    const Case cases[] = {
        {"empty", "", ""},
        {"one group", "TWFu", "Man"},
        {"two groups", "TWFuTWFu", "ManMan"},
        {"one pad", "TWE=", "Ma"},
        {"two pads", "TQ==", "M"},
        {"three pads yield nothing", "T===", ""},
        {"padded texts joined", "TQ==TWE=", "MMa"},
        {"pad inside a group is a zero digit", "T=Fu", QByteArray::fromBase64("TAFu")},
        {"trailing short group dropped", "TWFuTW", "Man"},
        {"line breaks", "TW\r\nFu\nTQ\n==\r\n", "ManM"},
        {"blanks and tabs", " T W\tF u ", "Man"},
        {"other characters", "T-W_F*u!", "Man"},
        {"characters beyond Latin-1", QString::fromUtf8("TW한Fu"), "Man"},
        {"high bytes", "/w==", "\xFF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MimeBase64Decode(c.text), c.bytes) << c.name;
}

// Base64 as mail and web forms wrap it (76 columns, CR LF) decodes to the original bytes.
TEST(MimeBase64, LineWrappedTextRoundTrips)
{
    // A fixed seed makes each run decode the same bytes.
    QRandomGenerator rng(20240611);
    // 57 bytes encode to exactly 76 characters, one full line. 56 and 58 fall just under and just
    // over it, and 0 gives empty text.
    for (int len : {0, 1, 2, 3, 56, 57, 58, 1000, 4099}) {
        QByteArray bytes(len, '\0');
        for (char& b : bytes)
            b = static_cast<char>(rng.bounded(256));
        const QByteArray encoded = bytes.toBase64();
        QString wrapped;
        for (qsizetype i = 0; i < encoded.size(); i += 76)
            wrapped += QString::fromLatin1(encoded.mid(i, 76)) + QStringLiteral("\r\n");
        EXPECT_EQ(MimeBase64Decode(wrapped), bytes) << "length " << len;
    }
}

} // namespace
