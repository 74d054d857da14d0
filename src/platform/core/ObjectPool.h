// Memory for scene objects and components: objects of one size are carved in order from
// shared slabs, so that objects made one after another lie one after another in memory.
#pragma once

#include <cstddef>

// The runtime walks its running components (and most hooks touch their transforms) in the
// order they went live, which is mostly the order they were made. From the general heap,
// the objects of one kind lie between the strings, vectors and other objects made alongside
// them; from here, each size class is a run of its own, which the caches read ahead of the
// walk. Freed memory is kept for the next object of its size and never returned: a scene
// that follows one of the same shape reuses the same memory.
//
// Objects are made and freed on the main thread only (their handle table is not shared
// either), so the pool takes no lock.
class ObjectPool {
public:
    // Sizes above this come from the general heap.
    static constexpr std::size_t kLargestPooled = 512;
    // Blocks are aligned to this, and slots are multiples of it.
    static constexpr std::size_t kGranule = 16;

    // The bytes a block of `size` takes in the pool (0 for those it leaves to the heap): the
    // distance from one block of a run to the next.
    static std::size_t SlotBytes(std::size_t size);

    static void* Allocate(std::size_t size);
    // `size` must be the one passed to Allocate.
    static void Free(void* memory, std::size_t size) noexcept;

    // For tests and tools: the slots of the size class of `size` in use, and freed ones
    // waiting for reuse; and the bytes the pool holds.
    static std::size_t LiveCount(std::size_t size);
    static std::size_t FreeCount(std::size_t size);
    static std::size_t ReservedBytes();
};
