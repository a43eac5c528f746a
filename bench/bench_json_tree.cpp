// Timing of the JSON tree on result sets of the console's shape: a full load and expansion
// of a million nodes, the extension of a large shown result set by one pair, and the memory
// a kept pair costs. Plain timing harness. The tree gets the result set as the console hands it
// over: a shared document that grows by appended pairs.

#include "JsonTreeModel.h"
#include "JsonTreeView.h"

#include <QApplication>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#ifdef __linux__
#include <malloc.h>
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One result item of 18 nodes, as the console appends it.
std::string pairText(int i)
{
    const std::string n = std::to_string(i);
    return R"({"Input":{"Module":"Echo","Class":"Demo","Job":"Run","Input":{"id":)" + n +
           R"(,"name":"user )" + n +
           R"("}},"Output":{"Module":"Echo","Class":"Demo","Elapsed":12.5,"Result":{"Code":0,)"
           R"("Message":"OK )" +
           n + R"(","CallBackfunc":"","req":""}}})";
}
constexpr int kNodesPerPair = 18;

json::Value pair(int i)
{
    return *json::Value::parse(pairText(i));
}

// The result set, "[p0,p1,...]", as ShowJSONTree shares it.
std::shared_ptr<json::Value> resultSet(int pairs)
{
    auto set = std::make_shared<json::Value>(json::Value::array());
    for (int i = 0; i < pairs; ++i)
        set->addItem(pair(i));
    return set;
}

// Resident memory in KiB after handing freed heap back; -1 where it cannot be read.
long residentKb()
{
#ifdef __linux__
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
#else
    return -1;
#endif
}

struct Timing
{
    double call;  // what ShowJSONTree spends
    double total; // with the layout and paint that follow before the operator sees it
};

Timing show(TSynJSONTreeView& view, std::shared_ptr<const json::Value> set, std::uint64_t lineage)
{
    const auto start = Clock::now();
    view.setJSONDocument(std::move(set), lineage);
    view.BeginUpdate();
    view.LoadJSON();
    view.EndUpdate();
    const double call = msSince(start);
    QApplication::processEvents();
    return {call, msSince(start)};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    {
        TSynJSONTreeView view;
        view.resize(800, 600);
        view.show();
        QApplication::processEvents();
        const int pairs = 1'000'000 / kNodesPerPair + 1;
        const auto set = resultSet(pairs);
        const std::size_t textSize = set->write().size();
        const Timing first = show(view, set, 1);
        std::printf("full load and expansion, %d pairs (%d nodes, %.1f MB text): %.0f ms\n", pairs,
                    pairs * kNodesPerPair, textSize / 1e6, first.total);
        const Timing again = show(view, resultSet(pairs), 2);
        std::printf("full reload of another result set of the same size: %.0f ms\n", again.total);
    }

    {
        TSynJSONTreeView view;
        view.resize(800, 600);
        view.show();
        QApplication::processEvents();
        const int pairs = 100'000;
        const long before = residentKb();
        const auto set = resultSet(pairs);
        const Timing load = show(view, set, 1);
        std::printf("full load and expansion, %d pairs (%d nodes): %.0f ms\n", pairs, pairs * kNodesPerPair,
                    load.total);
        const long after = residentKb();
        if (before >= 0)
            std::printf("memory per shown pair (document, rows, view's layout): %.0f bytes\n",
                        (after - before) * 1024.0 / pairs);

        constexpr int kRounds = 21;
        std::vector<double> totals, calls;
        for (int round = 0; round < kRounds; ++round) {
            set->addItem(pair(pairs + round));
            const Timing t = show(view, set, 1);
            totals.push_back(t.total);
            calls.push_back(t.call);
        }
        std::sort(totals.begin(), totals.end());
        std::sort(calls.begin(), calls.end());
        std::printf(
            "extension by one pair with %d+ pairs shown: median %.1f ms (ShowJSONTree itself %.1f ms), "
            "worst %.1f ms\n",
            pairs, totals[kRounds / 2], calls[kRounds / 2], totals.back());
    }

    {
        // One item of a million nodes: scrolling back through it must not walk it from its start.
        TSynJSONTreeView view;
        view.resize(800, 600);
        view.show();
        QApplication::processEvents();
        auto doc = std::make_shared<json::Value>(json::Value::object());
        json::Value& rows = doc->addMember("rows", json::Value::array());
        constexpr int kNodes = 1'000'000;
        for (int i = 0; i < kNodes; ++i)
            rows.addItem(json::Value::integer(i));
        const Timing load = show(view, std::move(doc), 1);
        constexpr int kSteps = 21;
        std::vector<double> paints;
        QScrollBar* bar = view.verticalScrollBar();
        for (int step = kSteps; step > 0; --step) {
            const auto start = Clock::now();
            bar->setValue(bar->maximum() / kSteps * step);
            view.viewport()->repaint();
            paints.push_back(msSince(start));
        }
        std::sort(paints.begin(), paints.end());
        std::printf("one item of %d nodes: load %.0f ms; scroll up and paint median %.1f ms, worst %.1f ms\n",
                    kNodes, load.total, paints[kSteps / 2], paints.back());
    }
    return 0;
}
