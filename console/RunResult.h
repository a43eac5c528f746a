#pragma once

// What the view shows of one completed run, worked out from its two texts alone: its result
// item and the request its output names. Nothing here touches a view, so the pairs of a
// working set can be prepared while the next runs go on.

#include "JsonDocument.h"

#include <QString>

#include <memory>

struct TRunResult
{
    // {"Input", "Output"}: the parsed documents when the output is one (the input null when
    // it is none), else both texts as JSON strings.
    json::Value Item;
    // The output's "Output.Result.CallBackfunc" and "Output.Result.req" as text, and its
    // top-level "Module" and "Class", read only when the request name is not empty. JSON
    // null, {} and [] read as the empty text, like a missing value.
    struct TRequest
    {
        QString CallBackAPI;
        QString CallBackReq;
        QString CallBackModule;
        QString CallBackClass;
    };
    // None when the request name and the request text are both empty, as for most outputs:
    // a working set keeps every prepared run until its completion step.
    std::unique_ptr<TRequest> Request;

    static TRunResult Prepare(const QString& aInput, const QString& aOutput);
};
