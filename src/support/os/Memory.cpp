#include "Memory.h"

#include <QtGlobal>

#include <cstdlib>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif
#if defined(Q_OS_WIN) || defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Os {

namespace {
constexpr std::size_t kHugePage = 2 * 1024 * 1024;
}

void *allocateTable(std::size_t bytes)
{
#ifdef Q_OS_WIN
    void *memory = _aligned_malloc(bytes, 64);
#else
    // Lookups land anywhere in the table: on large tables, huge pages spare a TLB miss per line.
    const bool huge = bytes >= kHugePage;
    void *memory =
        huge ? std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage) : std::malloc(bytes);
#ifdef Q_OS_LINUX
    if (memory && huge)
        ::madvise(memory, bytes, MADV_HUGEPAGE);
#endif
#endif
    if (memory)
        std::memset(memory, 0, bytes);
    return memory;
}

void freeTable(void *memory)
{
#ifdef Q_OS_WIN
    _aligned_free(memory);
#else
    std::free(memory);
#endif
}

void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace Os
