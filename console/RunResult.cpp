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
    r.Input = aInput;
    r.Output = aOutput;

    r.Line.reserve(aOutput.size() + 10);
    r.Line += QLatin1String("Result:[");
    r.Line += aOutput;
    r.Line += QLatin1String("]\n");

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
    r.CallBackAPI = textAt("Output.Result.CallBackfunc");
    r.CallBackReq = textAt("Output.Result.req");
    if (!r.CallBackAPI.isEmpty()) {
        r.CallBackModule = textAt("Module");
        r.CallBackClass = textAt("Class");
    }

    // The input is parsed only when the item holds documents.
    std::optional<json::Value> input = json::Value::parse(View(aInput.toUtf8()));
    r.Item = json::Value::object();
    r.Item.addMember("Input", input && input->isContainer() ? std::move(*input) : json::Value::null());
    r.Item.addMember("Output", std::move(*output));
    return r;
}
