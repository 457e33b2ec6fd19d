#include "memory_policy.h"

#include <malloc.h>

namespace kestrix::platform {

namespace {

// Freed memory kept for reuse: about what a run over 100,000 entries makes.
constexpr int kFreeKept = 64 * 1024 * 1024;

}  // namespace

void KeepFreedMemoryForReuse() {
    // Blocks up to the largest size the C library would raise its own
    // threshold to come from the heap and are reused once freed; the heap's
    // top is given back only once more than the kept amount of it is free.
    constexpr int kLargestKeptBlock = 32 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargestKeptBlock);
    mallopt(M_TRIM_THRESHOLD, kFreeKept);
}

void GiveBackFreedMemory() { malloc_trim(0); }

}  // namespace kestrix::platform
