#pragma once

// Points the binding at the stand-in engine for the life of a test, and drives its runs.

#include "ConsoleTestSupport.h"
#include "Velmor30Engine.Testing.h"
#include "fixtures/StandInEngine.h"

namespace console_test {

class StandInEngine
{
public:
    explicit StandInEngine(bool answerInsideRun = false)
    {
        SetEngineLibraryName(QStringLiteral(STANDIN_ENGINE_LIBRARY_FILE));
        StandInAnswerInsideRun(answerInsideRun);
    }
    ~StandInEngine()
    {
        StandInAnswerInsideRun(false);
        while (StandInComplete(nullptr)) {
        }
    }
    StandInEngine(const StandInEngine&) = delete;
    StandInEngine& operator=(const StandInEngine&) = delete;
};

// A working set of `count` JSON objects {"set":set,"n":i}, one a line.
inline QByteArray NumberedSet(int set, int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral(R"({"set":%1,"n":%2})").arg(set).arg(i).toUtf8() + '\n';
    return text;
}

} // namespace console_test
