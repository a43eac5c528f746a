// Linked into the image helper only: an allocation its memory cap refuses ends the helper
// at once. Left to themselves, some readers turn a refused allocation into "cannot read",
// which the console would show as damaged data; a helper that dies is an image past the
// limits. The process allocator stays glibc's; only its failure is made final.

#include <cstddef>
#include <cstdlib> // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__) && !defined(IMAGE_HELPER_UNCAPPED)

extern "C" {

void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

namespace {

void* orEnd(void* block, bool wanted)
{
    if (block == nullptr && wanted)
        std::abort();
    return block;
}

} // namespace

void* malloc(std::size_t size)
{
    return orEnd(__libc_malloc(size), size != 0);
}

void* calloc(std::size_t count, std::size_t size)
{
    return orEnd(__libc_calloc(count, size), count != 0 && size != 0);
}

void* realloc(void* block, std::size_t size)
{
    return orEnd(__libc_realloc(block, size), size != 0);
}

} // extern "C"

#endif
