// The window-free half of answering a request: the CAPTCHA choice, the security-card split
// and the follow-up document.

#include "Base64.h"
#include "CallbackView.CAPTCHA.h"
#include "CallbackView.CAPTCHAsvg.h"
#include "CallbackView.OTP_IMG.h"
#include "FollowUp.h"
#include "JsonQt.h"

#include <gtest/gtest.h>

namespace {

QString Base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// The text goes in unescaped, so it must hold no quote or backslash; Base64 text never does.
QString Request(const QString& req)
{
    return QStringLiteral("{\"req\":\"%1\"}").arg(req);
}

TEST(FollowUpCaptcha, ChoosesTheSvgPromptOnlyForAnExactSvgTag)
{
    struct Case
    {
        const char* name;
        QString request;
        bool svg;
    };
    // The cases expect a case-sensitive tag ("<SVG" gives false), an XML declaration allowed
    // before the tag, a member named "REQ" accepted, and true for raw SVG text that is no Base64.
    const Case cases[] = {
        {"Base64 SVG", Request(Base64("<svg xmlns='http://www.w3.org/2000/svg'/>")), true},
        {"after an XML declaration", Request(Base64("<?xml version='1.0'?>\n<svg width='1'/>")), true},
        {"upper-case tag", Request(Base64("<SVG width='1'/>")), false},
        {"PNG bytes", Request(Base64("\x89PNG\r\n\x1a\n")), false},
        {"raw SVG text is no Base64", QStringLiteral("{\"req\":\"<svg width='1'/>\"}"), true},
        {"member name in capitals", QStringLiteral("{\"REQ\":\"%1\"}").arg(Base64("<svg/>")), true},
        {"not JSON", QStringLiteral("<svg width='1'/>"), false},
        {"no req", QStringLiteral("{\"other\":\"%1\"}").arg(Base64("<svg/>")), false},
        {"req is an array", QStringLiteral("{\"req\":[\"%1\"]}").arg(Base64("<svg/>")), false},
        {"empty text", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Chains the decoding and the tag test, so each case checks the whole route from request
        // text to choice.
        EXPECT_EQ(FollowUp::IsSvgCaptcha(FollowUp::DecodedCaptchaReq(c.request)), c.svg);
    }
}

TEST(FollowUpCaptcha, DecodesOneCharacterPerByte)
{
    // The bytes above 0x7F must come back as three separate characters, one per byte, not as one
    // decoded character.
    const QByteArray bytes("<svg>\xe2\x80\x9c</svg>");
    EXPECT_EQ(FollowUp::DecodedCaptchaReq(Request(Base64(bytes))), QString::fromLatin1(bytes));
    EXPECT_EQ(FollowUp::DecodedCaptchaReq(QStringLiteral("{\"req\":null}")), QString());
}

// The view's choice and the three image prompts read "req" as one text: empty containers
// and null give the empty text, other containers their compact JSON.
TEST(FollowUpCaptcha, TheViewAndTheImagePromptsReadReqAlike)
{
    struct Case
    {
        QString request;
        QString req;
    };
    const Case cases[] = {
        {QStringLiteral("{\"req\":{}}"), QString()},
        {QStringLiteral("{\"req\":[]}"), QString()},
        {QStringLiteral("{\"req\":null}"), QString()},
        {QStringLiteral("[\"req\"]"), QString()},
        {QStringLiteral("{\"Req\":{\"a\":[]}}"), QStringLiteral("{\"a\":[]}")},
        {QStringLiteral("{\"req\":[1]}"), QStringLiteral("[1]")},
        {QStringLiteral("{\"req\":12}"), QStringLiteral("12")},
        {Request(Base64("<svg/>")), Base64("<svg/>")},
    };
    // The three prompts are reused across cases, so each init must replace the previous ImgData; a
    // stale value would fail the next case.
    TfrmCAPTCHA raster;
    TfrmOTP_IMG token;
    TfrmCAPTCHAsvg svg;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.toStdString());
        raster.init(c.request);
        token.init(c.request);
        svg.init(c.request);
        EXPECT_EQ(raster.ImgData(), c.req);
        EXPECT_EQ(token.ImgData(), c.req);
        // The SVG prompt keeps the Base64-decoded text, while the raster and token prompts keep
        // "req" as given; DecodedCaptchaReq must agree with the SVG prompt.
        EXPECT_EQ(svg.ImgData(), Base64Decode(c.req));
        EXPECT_EQ(FollowUp::DecodedCaptchaReq(c.request), Base64Decode(c.req));
    }
}

TEST(FollowUpCard, SplitsTheJoinedAnswerBackIntoOneTextPerBox)
{
    struct Case
    {
        const char* name;
        QString resData;
        const char* res;
    };
    // The joined answer is quoted fields separated by commas, with a doubled quote for a quote:
    // "a""b" gives a"b, and a comma inside quotes stays in its field. Empty text gives no boxes,
    // but "" gives one empty box.
    const Case cases[] = {
        {"comma and blank, empty box, quote", QStringLiteral("\"1, 2\",\"\",\"a\"\"b\""),
         R"(["1, 2","","a\"b"])"},
        {"digits stay texts", QStringLiteral("\"12\",\"34\""), R"(["12","34"])"},
        {"one empty box", QStringLiteral("\"\""), R"([""])"},
        {"no boxes", QString(), "[]"},
        {"Hangul", QStringLiteral("\"가나\""), R"(["가나"])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FollowUp::CardAnswer(c.resData).write(), c.res);
    }
}

TEST(FollowUpDocument, HoldsFourMembersInOrderWithTextLeavesOnly)
{
    struct Case
    {
        const char* name;
        QString module;
        QString cls;
        QString job;
        json::Value res;
        const char* expected;
    };
    const Case cases[] = {
        {"digits", "OTP", "Auth", "OTP", FollowUp::TextAnswer("004217"),
         R"({"Module":"OTP","Class":"Auth","Job":"OTP","Input":{"res":"004217"}})"},
        {"texts that look like other values", "1", "2.5", "CAPTCHA", FollowUp::TextAnswer("true"),
         R"({"Module":"1","Class":"2.5","Job":"CAPTCHA","Input":{"res":"true"}})"},
        {"missing module and class", QString(), QString(), "EMAIL_URL", FollowUp::TextAnswer(QString()),
         R"({"Module":"","Class":"","Job":"EMAIL_URL","Input":{"res":""}})"},
        {"question", "QNA", "Auth", "QNA", FollowUp::QuestionAnswer("태어난 도시는?", "Q03", "null"),
         R"({"Module":"QNA","Class":"Auth","Job":"QNA","Input":{"res":{"Question":"태어난 도시는?","HiddenValue":"Q03","Answer":"null"}}})"},
        {"list", "LIST_SELECTION", "Transfer", "LIST_SELECTION", FollowUp::OptionAnswer("적금", "7"),
         R"({"Module":"LIST_SELECTION","Class":"Transfer","Job":"LIST_SELECTION","Input":{"res":{"Option":"적금","HiddenValue":"7"}}})"},
        {"escaping", "M\"x", "C\\y", "OTP", FollowUp::TextAnswer("a/b\tc\x01"),
         R"({"Module":"M\"x","Class":"C\\y","Job":"OTP","Input":{"res":"a/b\tc\u0001"}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected text is read as UTF-8 so the Hangul cases compare character for character.
        EXPECT_EQ(FollowUp::Document(c.module, c.cls, c.job, c.res), QString::fromUtf8(c.expected));
    }
}

} // namespace
