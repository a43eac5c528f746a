#pragma once

// The window-free half of answering an engine request: which CAPTCHA prompt fits a request,
// and the follow-up document that carries an operator's answer back to the engine.

#include "JsonDocument.h"

#include <QString>
#include <QStringList>

namespace FollowUp {

// The "req" member of a request text as the image prompts read it (json::memberText),
// Base64-decoded one character per byte; text that is not Base64 comes back unchanged.
QString DecodedCaptchaReq(const QString& request);

// True when the decoded CAPTCHA data holds "<svg" (exactly, anywhere) and so needs the SVG
// prompt rather than the raster one.
bool IsSvgCaptcha(const QString& decodedReq);

// The security-card answer ("v1","v2",... with inner quotes doubled) split back into one text
// per entry box, through the string list's delimited-text reading.
QStringList SplitCardAnswer(const QString& resData);

// "res" values, every leaf a JSON string whatever it looks like.
json::Value TextAnswer(const QString& resData);
json::Value QuestionAnswer(const QString& question, const QString& hiddenValue, const QString& answer);
json::Value OptionAnswer(const QString& option, const QString& hiddenValue);
json::Value CardAnswer(const QString& resData);

// {"Module","Class","Job","Input":{"res":res}} as compact JSON.
QString Document(const QString& module, const QString& cls, const QString& job, json::Value res);

} // namespace FollowUp
