/*
 * Turns one run's input text into a RunPlan. PlanRun parses the input as JSON, matches its
 * "Module" member against a fixed table using json::namesEqual, and hands the matching function a
 * Request that borrows from the parsed document. Each module fills the plan's output text, delays,
 * status events, answer thread or critical-error flag. Request modules answer a first run with
 * code kAsking, a "CallBackfunc" kind and a "req" document. A later run whose document carries
 * "Job" gets kOk and the received text. chainModule strings two such asks together before its
 * final answer.
 */
#include "DemoEngine.Modules.h"

#include "DemoEngine.Images.h"
#include "JsonDocument.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <functional>
#include <initializer_list>
#include <optional>

namespace demo {

namespace {

using json::Value;

// Codes in "Output.Result.Code".
constexpr const char* kOk = "0000";
// kAsking marks an output that wants a follow-up run. kNotAnObject and kUnknownModule are the only
// failure codes PlanRun itself produces.
constexpr const char* kAsking = "1000";
constexpr const char* kNotAnObject = "9001";
constexpr const char* kUnknownModule = "9002";

// Every pointer and view borrows from the document and config that PlanRun holds, so a Request is
// valid only while a module function runs.
struct Request
{
    std::string_view module; // as the input wrote it
    std::string cls;
    // Null when the input has no "Input" member. memberText and memberInt accept a null object and
    // return their defaults.
    const Value* input = nullptr; // "Input", may be null
    const Value* doc = nullptr;
    // followUpOutput echoes this whole document text, not just one member of it.
    std::string_view text; // the input text exactly as received
    const EngineConfig* config = nullptr;
};

Value str(std::string s)
{
    return Value::string(std::move(s));
}

// Output skeleton {"Module","Class","Output":{"Result":{"Code":...}}}; returns the Result.
Value& startOutput(Value& root, std::string_view module, const std::string& cls, const char* code)
{
    root = Value::object();
    root.addMember("Module", str(std::string(module)));
    root.addMember("Class", str(cls));
    // Result sits two levels below root. Callers add their members through this reference, and
    // root.write() later serialises them together.
    Value& result = root.objectMember("Output").objectMember("Result");
    result.addMember("Code", str(code));
    return result;
}

std::string memberText(const Value* v, std::string_view name)
{
    // A null object or a missing member both give an empty string.
    const Value* m = v ? v->find(name) : nullptr;
    return m ? m->text() : std::string();
}

// Integers may come as numbers or as number text; anything else gives the default.
std::int64_t memberInt(const Value* v, std::string_view name, std::int64_t def)
{
    const Value* m = v ? v->find(name) : nullptr;
    if (!m)
        return def;
    if (m->kind() == Value::Kind::Integer)
        return m->asInteger();
    const std::string t = m->text();
    std::int64_t out = 0;
    // The whole text must be a number. "250" gives 250, while "250ms" stops short of the end and
    // "" fails to parse, so both give def.
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc() && end == t.data() + t.size() ? out : def;
}

int clampMs(std::int64_t ms)
{
    // Negative values become 0 and values are capped at 600000, so narrowing to int cannot
    // overflow. For example, -5 gives 0 and 900000 gives 600000.
    return int(std::clamp<std::int64_t>(ms, 0, 600000));
}

std::string toStd(const QByteArray& b)
{
    return std::string(b.constData(), size_t(b.size()));
}

// Rotating sample answers, so consecutive CAPTCHAs differ.
QString nextCaptchaText(const Value* input)
{
    // One counter is shared by every caller on every thread. The relaxed fetch_add still gives
    // each call its own index, so the seventh call returns the first sample again.
    static std::atomic<unsigned> counter{0};
    static const char* const samples[] = {"7KX3PA", "M4RT6W", "HC52YN", "E7DK4F", "W3NXA6", "P2TMR5"};
    const QString given = QString::fromStdString(memberText(input, "text"));
    // A caller-supplied "text" wins, and the counter does not advance for it.
    if (!given.isEmpty())
        return given;
    return QLatin1String(samples[counter.fetch_add(1, std::memory_order_relaxed) % std::size(samples)]);
}

// ---- request documents, in the shapes the prompts read -------------------------------

// A request document: {"req": body}.
Value request(Value body)
{
    Value req = Value::object();
    req.addMember("req", std::move(body));
    return req;
}

// A request of one object per row, each with the two members named.
Value rowsRequest(const char* first, const char* second,
                  std::initializer_list<std::pair<const char*, const char*>> rows)
{
    Value items = Value::array();
    // Each pair becomes an object with the two named members. For example, qnaRequest rows give
    // {"Question": ..., "HiddenValue": ...}.
    for (const auto& [a, b] : rows) {
        Value& item = items.addItem(Value::object());
        item.addMember(first, str(a));
        item.addMember(second, str(b));
    }
    return request(std::move(items));
}

Value qnaRequest()
{
    return rowsRequest("Question", "HiddenValue",
                       {
                           {"가장 기억에 남는 선생님 성함은?", "Q01"},
                           {"처음 키운 애완동물의 이름은?", "Q02"},
                           {"태어난 도시는 어디입니까?", "Q03"},
                       });
}

Value otpRequest()
{
    return rowsRequest("Title", "Code", {{"OTP 일련번호", "VM-2231-0457"}, {"이체 금액", "1,250,000원"}});
}

Value otpCardRequest()
{
    // Unlike rowsRequest, this body is an array of plain strings.
    Value items = Value::array();
    items.addItem(str("07번 앞 2자리"));
    items.addItem(str("23번 뒤 2자리"));
    return request(std::move(items));
}

Value imageRequest(const QByteArray& bytes)
{
    // The image bytes travel as one Base64 string under "req".
    return request(str(toStd(bytes.toBase64())));
}

Value otpImgRequest()
{
    // The seed advances on each call, so consecutive OTP images are rendered from different
    // values.
    static std::atomic<quint32> seed{20240611};
    return imageRequest(RenderTokenImage(seed.fetch_add(1, std::memory_order_relaxed)));
}

Value captchaRequest(const Value* input)
{
    // Only "jpeg" or "jpg" selects JPEG. Any other "format", or none at all, passes false.
    const bool jpeg = memberText(input, "format") == "jpeg" || memberText(input, "format") == "jpg";
    return imageRequest(RenderCaptchaImage(nextCaptchaText(input), jpeg));
}

Value captchaSvgRequest(const Value* input, bool raw)
{
    const QByteArray svg = RenderCaptchaSvg(nextCaptchaText(input));
    // raw puts the SVG markup itself into "req"; otherwise the markup is Base64-encoded like the
    // raster images.
    return request(str(toStd(raw ? svg : svg.toBase64())));
}

Value emailRequest()
{
    Value body = Value::object();
    body.addMember("Guide", str("메일로 받은 인증 URL을 입력하세요"));
    body.addMember("Mail", str("op***@example.com"));
    return request(std::move(body));
}

Value listRequest()
{
    return rowsRequest("Option", "HiddenValue",
                       {
                           {"입출금 110-234-567890", "ACC01"},
                           {"적금 220-876-543210", "ACC02"},
                           {"외화 330-555-000111", "ACC03"},
                       });
}

// ---- outputs ------------------------------------------------------------------------

std::string askOutput(const Request& r, const char* kind, Value req, const std::string* received = nullptr)
{
    Value root;
    Value& result = startOutput(root, r.module, r.cls, kAsking);
    // Only chainModule's second stage passes received, so that output carries the text of the run
    // that answered the first ask.
    if (received)
        result.addMember("Received", str(*received));
    result.addMember("CallBackfunc", str(kind));
    result.addMember("req", std::move(req));
    return root.write();
}

// The answer to a follow-up run carries the received text exactly, so it can be compared.
std::string followUpOutput(const Request& r, const char* message)
{
    Value root;
    Value& result = startOutput(root, r.module, r.cls, kOk);
    result.addMember("Message", str(message));
    result.addMember("Job", str(memberText(r.doc, "Job")));
    // r.text is the entire follow-up input document, copied byte for byte.
    result.addMember("Received", str(std::string(r.text)));
    return root.write();
}

std::string errorOutput(std::string_view module, const std::string& cls, const char* code,
                        std::string message)
{
    Value root;
    Value& result = startOutput(root, module, cls, code);
    result.addMember("Message", str(std::move(message)));
    return root.write();
}

// ---- modules ------------------------------------------------------------------------

void echoModule(const Request& r, RunPlan& plan)
{
    Value root;
    Value& result = startOutput(root, r.module, r.cls, kOk);
    // Without "Input", a default-constructed Value is echoed.
    result.addMember("Echo", r.input ? *r.input : Value());
    plan.output = root.write();
}

void slowModule(const Request& r, RunPlan& plan)
{
    // Defaults to 3000 ms. The runner waits this long after the status events and before
    // answering.
    plan.delayMs = clampMs(memberInt(r.input, "delayMs", 3000));
    Value root;
    Value& result = startOutput(root, r.module, r.cls, kOk);
    result.addMember("DelayMs", Value::integer(plan.delayMs));
    plan.output = root.write();
}

void criticalModule(const Request& r, RunPlan& plan)
{
    // No output is set. The runner raises the critical-error event with criticalCode (default 255)
    // after delayMs (default 0).
    plan.critical = true;
    plan.criticalCode = std::int32_t(memberInt(r.input, "code", 255));
    plan.delayMs = clampMs(memberInt(r.input, "delayMs", 0));
}

AnswerThread threadNamed(const std::string& name)
{
    // An empty or unrecognised name falls through to Default.
    if (json::namesEqual(name, "caller"))
        return AnswerThread::Caller;
    if (json::namesEqual(name, "worker"))
        return AnswerThread::Worker;
    if (json::namesEqual(name, "new"))
        return AnswerThread::New;
    return AnswerThread::Default;
}

void scriptedModule(const Request& r, RunPlan& plan)
{
    // The output is taken verbatim and may be empty.
    plan.output = memberText(r.input, "output");
    plan.thread = threadNamed(memberText(r.input, "thread"));
    plan.delayMs = clampMs(memberInt(r.input, "delayMs", 0));
    // Only two-element arrays become (first, second) status pairs. Any other entry is skipped
    // without error.
    if (const Value* list = r.input ? r.input->find("status") : nullptr; list && list->isArray())
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Value& pair = list->at(i);
            if (pair.isArray() && pair.size() == 2)
                plan.statuses.emplace_back(std::int32_t(pair.at(0).asInteger()),
                                           std::int32_t(pair.at(1).asInteger()));
        }
}

void statusModule(const Request& r, RunPlan& plan)
{
    // For example, steps 4 gives (1,25),(2,50),(3,75),(4,100), and steps 3 truncates to 33, 66 and
    // 100. With steps 0 the loop never runs, so the division is never reached.
    const auto steps = std::clamp<std::int64_t>(memberInt(r.input, "steps", 4), 0, 1000);
    plan.statusIntervalMs = clampMs(memberInt(r.input, "intervalMs", 150));
    for (std::int64_t i = 1; i <= steps; ++i)
        plan.statuses.emplace_back(std::int32_t(i), std::int32_t(i * 100 / steps));
    Value root;
    Value& result = startOutput(root, r.module, r.cls, kOk);
    result.addMember("Steps", Value::integer(steps));
    plan.output = root.write();
}

void configModule(const Request& r, RunPlan& plan)
{
    // PlanRun always passes its config, so this dereference relies on that caller.
    const EngineConfig& c = *r.config;
    Value root;
    Value& result = startOutput(root, r.module, r.cls, kOk);
    result.addMember("UpdateServer", str(c.updateServer));
    result.addMember("AppId", str(c.appId));
    result.addMember("Mode", str(c.mode));
    result.addMember("UpdateServerCalls", Value::integer(c.updateServerCalls));
    result.addMember("DebugMode", Value::boolean(c.debugMode));
    result.addMember("DevMode", Value::boolean(c.devMode));
    result.addMember("TorvikMode", Value::boolean(c.torvikMode));
    plan.output = root.write();
}

// A request module asks once; the follow-up run (recognised by "Job") gets its answer.
template <const char* Kind>
void requestModule(const Request& r, RunPlan& plan, const std::function<Value()>& makeRequest)
{
    // Any "Job" member, whatever its value, makes this a follow-up run. r.doc is always set by
    // PlanRun.
    if (r.doc->find("Job"))
        plan.output = followUpOutput(r, "Answer received");
    else
        plan.output = askOutput(r, Kind, makeRequest());
}

// A template argument of pointer type must name an object rather than a string literal, so each
// kind is a named array.
constexpr char kQna[] = "QNA";
constexpr char kOtp[] = "OTP";
constexpr char kOtpCard[] = "OTP_CARD";
constexpr char kOtpImg[] = "OTP_IMG";
constexpr char kCaptcha[] = "CAPTCHA";
constexpr char kEmail[] = "EMAIL_URL";
constexpr char kList[] = "LIST_SELECTION";

// Two requests in a row: a one-time password, then a CAPTCHA, then the final answer.
void chainModule(const Request& r, RunPlan& plan)
{
    // A missing or empty Job starts the chain. "OTP" moves to the CAPTCHA ask. Any other value,
    // such as "CAPTCHA", gives the final answer.
    const std::string job = memberText(r.doc, "Job");
    if (job.empty()) {
        plan.output = askOutput(r, kOtp, otpRequest());
    } else if (job == kOtp) {
        // The whole input of the run answering the OTP ask is reported back as "Received".
        const std::string received(r.text);
        plan.output = askOutput(r, kCaptcha, captchaRequest(r.input), &received);
    } else {
        plan.output = followUpOutput(r, "Chain complete");
    }
}

struct Module
{
    const char* name;
    std::function<void(const Request&, RunPlan&)> run;
};

const std::vector<Module>& modules()
{
    // The table is built once on first use. PlanRun scans it in order and the first match wins.
    // The three CAPTCHA entries share the kind "CAPTCHA" and differ only in how the image is
    // encoded.
    static const std::vector<Module> all = {
        {"Echo", echoModule},
        {"Slow", slowModule},
        {"Critical", criticalModule},
        {"Scripted", scriptedModule},
        {"Status", statusModule},
        {"Config", configModule},
        {"QNA",
         [](const Request& r, RunPlan& p) {
             requestModule<kQna>(r, p, qnaRequest);
         }},
        {"OTP",
         [](const Request& r, RunPlan& p) {
             requestModule<kOtp>(r, p, otpRequest);
         }},
        {"OTP_CARD",
         [](const Request& r, RunPlan& p) {
             requestModule<kOtpCard>(r, p, otpCardRequest);
         }},
        {"OTP_IMG",
         [](const Request& r, RunPlan& p) {
             requestModule<kOtpImg>(r, p, otpImgRequest);
         }},
        {"CAPTCHA",
         [](const Request& r, RunPlan& p) {
             // The lambda captures r by reference. It is called only inside requestModule, while r
             // is still alive.
             requestModule<kCaptcha>(r, p, [&] { return captchaRequest(r.input); });
         }},
        {"CAPTCHA_SVG",
         [](const Request& r, RunPlan& p) {
             requestModule<kCaptcha>(r, p, [&] { return captchaSvgRequest(r.input, false); });
         }},
        {"CAPTCHA_SVG_RAW",
         [](const Request& r, RunPlan& p) {
             requestModule<kCaptcha>(r, p, [&] { return captchaSvgRequest(r.input, true); });
         }},
        {"EMAIL_URL",
         [](const Request& r, RunPlan& p) {
             requestModule<kEmail>(r, p, emailRequest);
         }},
        {"LIST_SELECTION",
         [](const Request& r, RunPlan& p) {
             requestModule<kList>(r, p, listRequest);
         }},
        {"Chain", chainModule},
    };
    return all;
}

} // namespace

RunPlan PlanRun(std::string_view inputUtf8, const EngineConfig& config)
{
    RunPlan plan;
    // Both a parse failure and a non-object root give kNotAnObject with empty Module and Class.
    const std::optional<Value> doc = Value::parse(inputUtf8);
    if (!doc || !doc->isObject()) {
        plan.output = errorOutput("", "", kNotAnObject, "The input is not a JSON object");
        return plan;
    }
    const std::string module = memberText(&*doc, "Module");
    std::string cls = memberText(&*doc, "Class");
    // A missing or empty "Class" becomes "Demo" in every output.
    if (cls.empty())
        cls = "Demo";
    for (const Module& m : modules()) {
        if (json::namesEqual(module, m.name)) {
            // The module name is passed as the input spelled it, so outputs echo the caller's
            // spelling rather than the table's name.
            Request r{module, cls, doc->find("Input"), &*doc, inputUtf8, &config};
            m.run(r, plan);
            return plan;
        }
    }
    // This also covers a missing or empty "Module".
    plan.output = errorOutput(module, cls, kUnknownModule, "Unknown module: " + module);
    return plan;
}

} // namespace demo
