// The image helper's own limits and its tie to the console's life.

#include "ResourceCap.h"

#include <gtest/gtest.h>

using namespace images;

namespace {

// An orphan is handed to process 1 or to a subreaper; a console that is process 1 itself (the
// first process of a container without an init) keeps its helpers all the same.
TEST(ResourceCap, AHelperTellsItsConsoleFromTheProcessThatAdoptedIt)
{
    const struct
    {
        const char* name;
        qint64 parent;
        qint64 passed;
        bool stillThere;
    } cases[] = {
        {"console is process 1", 1, 1, true},
        {"no id passed, adopted by process 1", 1, 0, false},
        {"console gone, adopted by process 1", 1, 4321, false},
        {"console still there", 4321, 4321, true},
        {"no id passed, parent not process 1", 4321, 0, true},
        {"console gone, adopted by a subreaper", 77, 4321, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parentStillThere(c.parent, c.passed), c.stillThere);
    }
}

} // namespace
