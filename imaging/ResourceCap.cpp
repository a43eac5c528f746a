#include "ResourceCap.h"

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif

namespace images {

bool capProcessMemory(quint32 megabytes)
{
#if defined(Q_OS_UNIX)
    // A dying helper is expected; writing out hundreds of megabytes as a core file is not.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // RLIMIT_DATA counts what the process allocates (heap and private writable mappings),
    // not the libraries and fonts it maps, so the cap measures the work on the image.
    const rlim_t bytes = rlim_t(megabytes) * 1024 * 1024;
    const rlimit cap{bytes, bytes};
    return setrlimit(RLIMIT_DATA, &cap) == 0;
#else
    Q_UNUSED(megabytes);
    return false;
#endif
}

} // namespace images
