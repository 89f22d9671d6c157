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
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace Os {

namespace {
#ifdef Q_OS_WIN
// The large-page size when the account holds the right to lock memory (granted by an
// administrator's policy, rarely by default), else 0.
std::size_t grantedLargePage()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return 0;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    const bool granted = LookupPrivilegeValueW(nullptr, L"SeLockMemoryPrivilege", &privileges.Privileges[0].Luid) &&
                         AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                         GetLastError() == ERROR_SUCCESS; // not ERROR_NOT_ALL_ASSIGNED
    CloseHandle(token);
    return granted ? std::size_t(GetLargePageMinimum()) : 0;
}
#else
constexpr std::size_t kHugePage = 2 * 1024 * 1024;
#endif
} // namespace

void *allocateTable(std::size_t bytes)
{
#ifdef Q_OS_WIN
    // Lookups land anywhere in the table: on large tables, large pages spare a TLB miss per line.
    // Blocks straight from the system come zero-filled, and are touched only where used.
    static const std::size_t largePage = grantedLargePage();
    if (largePage != 0 && bytes >= largePage) {
        if (void *memory = VirtualAlloc(nullptr, (bytes + largePage - 1) / largePage * largePage,
                                        MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE))
            return memory;
    }
    return VirtualAlloc(nullptr, bytes == 0 ? 1 : bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
    // Lookups land anywhere in the table: on large tables, huge pages spare a TLB miss per line.
    const bool huge = bytes >= kHugePage;
    void *memory =
        huge ? std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage) : std::malloc(bytes);
#ifdef Q_OS_LINUX
    if (memory && huge)
        ::madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    if (memory)
        std::memset(memory, 0, bytes);
    return memory;
#endif
}

void freeTable(void *memory)
{
#ifdef Q_OS_WIN
    if (memory)
        VirtualFree(memory, 0, MEM_RELEASE);
#else
    std::free(memory);
#endif
}

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#elif defined(Q_OS_WIN)
    _heapmin();
#endif
}

} // namespace Os
