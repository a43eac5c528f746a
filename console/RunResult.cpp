/*
 * Builds a run's result item, and any request its output names, from the two texts alone. Output
 * that is not a JSON object or array goes in with the input as two strings. Otherwise the parsed
 * output goes in, with the input parsed beside it, and the callback fields are read by dotted
 * paths.
 */
#include "RunResult.h"

#include "JsonQt.h"

namespace {

std::string_view View(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

TRunResult TRunResult::Prepare(const QString& aInput, const QString& aOutput)
{
    TRunResult r;

    const QByteArray outputBytes = aOutput.toUtf8();
    std::optional<json::Value> output = json::Value::parse(View(outputBytes));
    if (!output || !output->isContainer()) {
        r.Item = json::Value::object();
        r.Item.addMember("Input", json::Value::string(aInput.toStdString()));
        r.Item.addMember("Output", json::Value::string(outputBytes.toStdString()));
        return r;
    }

    const auto textAt = [&output](std::string_view path) {
        const json::Value* value = output->path(path);
        return value != nullptr ? json::toQString(value->text()) : QString();
    };
    QString api = textAt("Output.Result.CallBackfunc");
    QString req = textAt("Output.Result.req");
    // A request exists when either field is non-empty. Module and class are read only with a
    // callback name, so a bare req leaves them empty.
    if (!api.isEmpty() || !req.isEmpty()) {
        r.Request = std::make_unique<TRequest>();
        if (!api.isEmpty()) {
            r.Request->CallBackModule = textAt("Module");
            r.Request->CallBackClass = textAt("Class");
        }
        r.Request->CallBackAPI = std::move(api);
        r.Request->CallBackReq = std::move(req);
    }

    // The input is parsed only when the item holds documents.
    std::optional<json::Value> input = json::Value::parse(View(aInput.toUtf8()));
    r.Item = json::Value::object();
    r.Item.addMember("Input", input && input->isContainer() ? std::move(*input) : json::Value::null());
    r.Item.addMember("Output", std::move(*output));
    return r;
}
