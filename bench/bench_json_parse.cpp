// Parse speed of the JSON document layer against RapidJSON's own DOM on the same ~100 MB
// text, plus write, copy and free times and the memory a result set needs per pair.
// Plain timing harness; runs in well under a minute. Optional argument: size in MB.

#include "JsonDocument.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

double seconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Keeps the fastest of runs timings. t starts at 1e30, so the first run always replaces it, and
// runs = 0 returns 1e30.
double best(int runs, const std::function<void()>& work)
{
    double t = 1e30;
    for (int i = 0; i < runs; ++i)
        t = std::min(t, seconds(work));
    return t;
}

// One result item as the console keeps it: an engine input and its output.
std::string resultItem(std::mt19937& rng, int i)
{
    // Draws a value from 0 to mod-1 and returns it as decimal text.
    const auto num = [&](int mod) {
        return std::to_string(static_cast<int>(rng() % static_cast<unsigned>(mod)));
    };
    std::string s;
    // Each item mixes an escaped Unicode memo, an escaped quote and newline, integers, decimals,
    // an exponent, true and null, so the parse covers every string and number form.
    s +=
        R"({"Input":{"Module":"Module)" + num(20) +
        R"(","Class":"Inquiry","Job":"Balance","LineCommon":{"Company":"Line","Tr_seq":"6F9619FF-8B86-D011-B42D-00C04FC964FF"},"Param":{"Account":")" +
        num(100000000) + R"(","Amount":)" + num(1000000) + "." + num(100) +
        R"(,"Memo":"\ud55c\uae00 \"memo\"\n)" + num(999) + R"("}},"Output":{"Module":"Module)" + num(20) +
        R"(","Class":"Inquiry","Result":{"Code":)" + num(1000) +
        R"(,"Message":"OK","CallBackfunc":"","Rate":3.14159,"Big":1.5e10,"List":[)";
    for (int k = 0; k < 4; ++k)
        s += (k ? "," : "") + std::string(R"({"Date":"2024-06-)") + num(30) + R"(","Value":)" + num(100000) +
             "}";
    s += R"(],"Seq":)" + std::to_string(i) + R"(,"Done":true,"Note":null}}})";
    return s;
}

// A smaller pair of about 18 nodes, the size the memory budget is set for.
std::string smallPair(std::mt19937& rng)
{
    const std::string n = std::to_string(rng() % 1000000);
    return R"({"Input":{"Module":"Echo","Class":"Inquiry","Job":"Balance","Param":{"Account":"110-)" + n +
           R"(","Amount":)" + n + R"(.25}},"Output":{"Module":"Echo","Class":"Inquiry","Result":{"Code":0,)" +
           R"("Message":"완료 )" + n + R"(","CallBackfunc":"","req":""}}})";
}

std::string bigDocument(std::size_t bytes)
{
    // The fixed seed makes the document the same on every run and for every parser.
    std::mt19937 rng(7);
    std::string text = "[";
    text.reserve(bytes + 4096);
    // Whole items are appended until the size reaches bytes, so the text can overshoot by up to
    // one item, which the 4096 reserve slack absorbs.
    for (int i = 0; text.size() < bytes; ++i) {
        if (i > 0)
            text += ',';
        text += resultItem(rng, i);
    }
    text += "]";
    return text;
}

std::size_t heapInUse()
{
#if defined(__GLIBC__)
    // Bytes in allocated ordinary chunks plus bytes in mmapped blocks. Elsewhere it returns 0,
    // which is why the memory section is built only under glibc.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    // The size is in decimal megabytes: 100 gives a document of at least 100,000,000 bytes. A
    // non-numeric argument parses as 0 and leaves only "[]".
    const std::size_t megabytes = argc > 1 ? static_cast<std::size_t>(std::atoi(argv[1])) : 100;
    const std::string text = bigDocument(megabytes * 1000 * 1000);
    const double mb = static_cast<double>(text.size()) / 1e6;
    std::printf("document: %.1f MB\n", mb);

    const double rjDefault = best(3, [&] {
        rapidjson::Document d;
        d.Parse(text.c_str());
        if (d.HasParseError())
            std::abort();
    });
    // These flags make RapidJSON parse iteratively, keep numbers as text and stop after one value.
    // The second timing compares the JSON document layer against RapidJSON under the same rules.
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag |
                                rapidjson::kParseStopWhenDoneFlag;
    const double rjSameFlags = best(3, [&] {
        rapidjson::Document d;
        d.Parse<kFlags>(text.c_str());
        if (d.HasParseError())
            std::abort();
    });
    const double ours = best(3, [&] {
        if (!json::Value::parse(text))
            std::abort();
    });
    // The ratio is taken against whichever RapidJSON setting was faster.
    const double reference = std::min(rjDefault, rjSameFlags);
    std::printf("RapidJSON DOM parse, default flags:  %7.3f s  %7.1f MB/s\n", rjDefault, mb / rjDefault);
    std::printf("RapidJSON DOM parse, our flags:      %7.3f s  %7.1f MB/s\n", rjSameFlags, mb / rjSameFlags);
    std::printf("json::Value::parse (incl. free):     %7.3f s  %7.1f MB/s\n", ours, mb / ours);
    std::printf("ratio to the faster RapidJSON parse: %.2fx (limit 3x)\n", ours / reference);

    json::Value doc = *json::Value::parse(text);
    std::string written;
    const double writeTime = best(3, [&] { written = doc.write(); });
    double freeTime = 1e30;
    const double copyTime = best(3,
                                 [&] {
                                     auto* copy = new json::Value(doc);
                                     freeTime = std::min(freeTime, seconds([&] { delete copy; }));
                                 }) -
                            freeTime;
    std::printf("write %.3f s (%.1f MB), copy %.3f s, free %.3f s\n", writeTime,
                static_cast<double>(written.size()) / 1e6, copyTime, freeTime);
    // The document and its text are dropped first, so their memory is not counted in the
    // result-set figure below.
    doc = json::Value();
    written = std::string();

#if defined(__GLIBC__)
    // A result set of 100,000 pairs as a view keeps it: the tree plus the printed output text.
    malloc_trim(0);
    constexpr int kPairs = 100000;
    std::mt19937 rng(11);
    // The per-pair cost is (after - before) / kPairs. For example, a 250,000,000-byte rise gives
    // 2,500 bytes per pair.
    const std::size_t before = heapInUse();
    json::Value resultSet = json::Value::array();
    std::vector<std::string> outputs;
    outputs.reserve(kPairs);
    std::size_t nodes = 0;
    for (int i = 0; i < kPairs; ++i) {
        const std::string item = smallPair(rng);
        json::Value pair = *json::Value::parse(item);
        // Each pair keeps its printed "Output" text beside the tree, as a view holds both.
        outputs.push_back(pair.find("Output")->write());
        resultSet.addItem(std::move(pair));
    }
    const std::size_t after = heapInUse();
    {
        // Counts the nodes of the first pair only, depth first with an explicit stack. Every value
        // is counted once and its children are pushed by index.
        std::vector<const json::Value*> work{&resultSet.at(0)};
        while (!work.empty()) {
            const json::Value* v = work.back();
            work.pop_back();
            ++nodes;
            for (std::size_t k = 0; k < v->size(); ++k)
                work.push_back(&v->at(k));
        }
    }
    std::printf(
        "result set: %d pairs of %zu nodes, %.0f bytes per pair (tree + output text; target < 4096)\n",
        kPairs, nodes, static_cast<double>(after - before) / kPairs);
#endif
    return 0;
}
