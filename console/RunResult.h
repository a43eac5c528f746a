#pragma once

// What the view shows of one completed run, worked out from its two texts alone: its result
// item, its "Result:[...]" line and the request its output names. Nothing here touches a
// view, so the pairs of a working set can be prepared while the next runs go on.

#include "JsonDocument.h"

#include <QString>

struct TRunResult
{
    // The texts it was built from; they share their data with the queued copies.
    QString Input;
    QString Output;
    // {"Input", "Output"}: the parsed documents when the output is one (the input null when
    // it is none), else both texts as JSON strings.
    json::Value Item;
    // "Result:[<output>]" and a line feed.
    QString Line;
    // The output's "Output.Result.CallBackfunc" and "Output.Result.req" as text, and its
    // top-level "Module" and "Class", read only when the request name is not empty. JSON
    // null, {} and [] read as the empty text, like a missing value.
    QString CallBackAPI;
    QString CallBackReq;
    QString CallBackModule;
    QString CallBackClass;

    static TRunResult Prepare(const QString& aInput, const QString& aOutput);
};
