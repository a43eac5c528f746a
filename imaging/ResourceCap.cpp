#include "ResourceCap.h"

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif
#if defined(Q_OS_LINUX)
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace images {

#if defined(Q_OS_UNIX)
namespace {

bool setLimit(int resource, rlim_t value)
{
    // A dying helper is expected; writing out hundreds of megabytes as a core file is not.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const rlimit limit{value, value};
    return setrlimit(resource, &limit) == 0;
}

} // namespace
#endif

bool capProcessMemory(quint32 megabytes)
{
#if defined(Q_OS_UNIX)
    // RLIMIT_DATA counts what the process allocates (heap and private writable mappings),
    // not the libraries and fonts it maps, so the cap measures the work on the image.
    return setLimit(RLIMIT_DATA, rlim_t(megabytes) * 1024 * 1024);
#else
    Q_UNUSED(megabytes);
    return false;
#endif
}

bool capProcessCpuTime(quint32 seconds)
{
#if defined(Q_OS_UNIX)
    // The hard limit too: there the kernel sends SIGKILL, which no handler of SIGXCPU delays.
    return setLimit(RLIMIT_CPU, rlim_t(seconds));
#else
    Q_UNUSED(seconds);
    return false;
#endif
}

bool endWithParent(qint64 parentPid)
{
#if defined(Q_OS_LINUX)
    // Sent when the thread that started the process ends: the console starts its helpers
    // from its user-interface thread, which ends with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that ended before the signal was set sends none; the process has been
    // handed to another (init or a subreaper) by then.
    return parentStillThere(getppid(), parentPid);
#else
    Q_UNUSED(parentPid);
    return true;
#endif
}

bool parentStillThere(qint64 parent, qint64 passedParent)
{
    // Process 1 adopts orphans, but a console that is the first process of its container is
    // process 1 itself: only the id it passed tells the two apart.
    if (passedParent == 0)
        return parent != 1;
    return parent == passedParent;
}

} // namespace images
