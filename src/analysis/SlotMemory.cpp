#include "analysis/SlotMemory.h"

#include <algorithm>
#include <cstdint>
#include <new>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// From this size on, a slot array is asked to be backed by large pages.
constexpr std::size_t LargePageBytes = std::size_t{2} << 20;

#if defined(__linux__)
// Maps `bytes` at a large page's alignment, so that large pages can back all of them: mapped
// with a large page's worth to spare, then cut.
void* MapAligned(std::size_t bytes) {
    const std::size_t mapped = bytes + LargePageBytes;
    void* const block =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t aligned = (start + LargePageBytes - 1) & ~(LargePageBytes - 1);
    if (aligned != start)
        ::munmap(block, aligned - start);
    if (const std::size_t tail = start + mapped - (aligned + bytes); tail != 0)
        ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    return reinterpret_cast<void*>(aligned);
}
#endif

} // namespace

void* AllocateSlots(std::size_t bytes, std::size_t alignment) {
#if defined(__linux__)
    if (bytes >= LargePageBytes) {
        void* const block = MapAligned(bytes);
        ::madvise(block, bytes, MADV_HUGEPAGE);
        return block;
    }
#endif
    return ::operator new (bytes, std::align_val_t{alignment});
}

void FreeSlots(void* block, std::size_t bytes, std::size_t alignment) {
#if defined(__linux__)
    if (bytes >= LargePageBytes) {
        ::munmap(block, bytes);
        return;
    }
#endif
    ::operator delete (block, std::align_val_t{alignment});
}

bool SlotsComeZeroed(std::size_t bytes) {
#if defined(__linux__)
    return bytes >= LargePageBytes;
#else
    (void)bytes;
    return false;
#endif
}

void* ResizeSlots(void* block, std::size_t bytes, std::size_t newBytes, std::size_t alignment) {
#if defined(__linux__)
    if (bytes >= LargePageBytes && newBytes >= LargePageBytes) {
        // Remapped: the pages move without a copy, and the old and the new block are never
        // both in memory. The block is moved to a place of a large page's alignment, which
        // the system would not choose, so that large pages still back all of it.
        void* const target = MapAligned(newBytes);
        void* const moved = ::mremap(block, bytes, newBytes, MREMAP_MAYMOVE | MREMAP_FIXED, target);
        if (moved == MAP_FAILED) {
            ::munmap(target, newBytes);
            throw std::bad_alloc();
        }
        ::madvise(moved, newBytes, MADV_HUGEPAGE);
        return moved;
    }
#endif
    void* const moved = AllocateSlots(newBytes, alignment);
    std::memcpy(moved, block, std::min(bytes, newBytes));
    FreeSlots(block, bytes, alignment);
    return moved;
}
