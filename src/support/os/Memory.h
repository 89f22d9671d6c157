#pragma once

#include <cstddef>

// Memory hints and large allocations; compiler builtins and platform calls live here only.
namespace Os {

// Starts fetching the cache line of the address; a hint that may do nothing.
inline void prefetch(const void *address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// A zero-filled block for a large lookup table, on huge pages where the system offers them;
// null when out of memory. Release it with freeTable.
void *allocateTable(std::size_t bytes);
void freeTable(void *memory);
// Hands memory freed by the program back to the system where the allocator keeps it.
void releaseFreedMemory();

} // namespace Os
