/*
 * Turns an operator's answer into the follow-up JSON the engine runs: each answer shape becomes a
 * "res" value whose leaves are all JSON strings, and Document wraps it with module, class and job
 * under Input. The CAPTCHA helpers decode the request's "req" member and choose the SVG prompt by
 * a case-sensitive search for "<svg".
 */
#include "FollowUp.h"

#include "Base64.h"
#include "DelimitedText.h"
#include "JsonQt.h"

namespace FollowUp {

namespace {

// Every leaf passes through UTF-8 into a JSON string, so answers that look like numbers or
// booleans stay text.
json::Value Text(const QString& text)
{
    return json::Value::string(json::toUtf8(text));
}

} // namespace

QString DecodedCaptchaReq(const QString& request)
{
    return Base64Decode(json::memberText(request, "req"));
}

bool IsSvgCaptcha(const QString& decodedReq)
{
    return decodedReq.contains(QLatin1String("<svg"), Qt::CaseSensitive);
}

QStringList SplitCardAnswer(const QString& resData)
{
    return ReadDelimitedText(resData, QLatin1Char(','), QLatin1Char('"'));
}

json::Value TextAnswer(const QString& resData)
{
    return Text(resData);
}

json::Value QuestionAnswer(const QString& question, const QString& hiddenValue, const QString& answer)
{
    json::Value res = json::Value::object();
    res.addMember("Question", Text(question));
    res.addMember("HiddenValue", Text(hiddenValue));
    res.addMember("Answer", Text(answer));
    return res;
}

json::Value OptionAnswer(const QString& option, const QString& hiddenValue)
{
    json::Value res = json::Value::object();
    res.addMember("Option", Text(option));
    res.addMember("HiddenValue", Text(hiddenValue));
    return res;
}

json::Value CardAnswer(const QString& resData)
{
    json::Value res = json::Value::array();
    for (const QString& item : SplitCardAnswer(resData))
        res.addItem(Text(item));
    return res;
}

QString Document(const QString& module, const QString& cls, const QString& job, json::Value res)
{
    json::Value document = json::Value::object();
    document.addMember("Module", Text(module));
    document.addMember("Class", Text(cls));
    document.addMember("Job", Text(job));
    // The chained addMember acts on the new Input object, so res lands nested as Input.res.
    document.addMember("Input", json::Value::object()).addMember("res", std::move(res));
    return json::toQString(document.write());
}

} // namespace FollowUp
