#include "platform/core/ObjectPool.h"

#include <array>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define CHECKPOINT_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHECKPOINT_POOL_ASAN 1
#endif
#endif

#ifdef CHECKPOINT_POOL_ASAN
#include <sanitizer/asan_interface.h>
// Only the bytes of a live block are open: a freed slot stays poisoned until it is handed out
// again, and every slot ends in a poisoned gap, so that uses after free and overruns into the
// next object are still reported although the heap no longer sees these blocks.
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
constexpr std::size_t kRedZone = ObjectPool::kGranule;
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
constexpr std::size_t kRedZone = 0;
#endif

namespace {

constexpr std::size_t kClassCount = ObjectPool::kLargestPooled / ObjectPool::kGranule;
// Big enough that a slab holds over a hundred of the largest objects, small enough that a
// scene of a few objects of a kind does not hold much.
constexpr std::size_t kSlabBytes = 64 * 1024;
// Slabs start on a cache line, so that objects whose size is a multiple of it each fill
// whole lines.
constexpr std::align_val_t kSlabAlignment{64};

struct FreeSlot {
    FreeSlot* next;
};

struct SizeClass {
    FreeSlot* freeList = nullptr;
    std::byte* bump = nullptr; // the next never used slot of the newest slab
    std::byte* bumpEnd = nullptr;
    std::size_t live = 0;
    std::size_t free = 0;
};

struct Pool;
void NewSlab(Pool& pool, SizeClass& sizeClass);

struct Pool {
    std::array<SizeClass, kClassCount> classes;
    std::vector<std::byte*> slabs;

    // Every size class has its first slab from the start: the first object of a size (a
    // coroutine frame whose size only the compiler knows, met first when a zombie strikes)
    // then takes no memory from the heap in the middle of play. The slabs are carved lazily,
    // so pages nobody uses are never touched.
    Pool() {
        slabs.reserve(256);
        for (SizeClass& sizeClass : classes) {
            NewSlab(*this, sizeClass);
        }
    }

    // Never destroyed: objects freed during exit, after the statics that outlive them are
    // gone, still find their pool.
    static Pool& Instance() {
        static Pool* pool = new Pool();
        return *pool;
    }
};

std::size_t ClassIndex(std::size_t size) {
    return (size + ObjectPool::kGranule - 1) / ObjectPool::kGranule - 1;
}

bool Pooled(std::size_t size) {
    return size != 0 && size <= ObjectPool::kLargestPooled;
}

void NewSlab(Pool& pool, SizeClass& sizeClass) {
    auto* slab = static_cast<std::byte*>(::operator new(kSlabBytes, kSlabAlignment));
    pool.slabs.emplace_back(slab);
    POOL_POISON(slab, kSlabBytes);
    sizeClass.bump = slab;
    sizeClass.bumpEnd = slab + kSlabBytes;
}

void* Carve(SizeClass& sizeClass, std::size_t slotBytes) {
    if (sizeClass.bump == nullptr ||
        static_cast<std::size_t>(sizeClass.bumpEnd - sizeClass.bump) < slotBytes) {
        NewSlab(Pool::Instance(), sizeClass);
    }
    void* slot = sizeClass.bump;
    sizeClass.bump += slotBytes;
    return slot;
}

} // namespace

std::size_t ObjectPool::SlotBytes(std::size_t size) {
    return Pooled(size) ? (ClassIndex(size) + 1) * kGranule + kRedZone : 0;
}

void* ObjectPool::Allocate(std::size_t size) {
    if (!Pooled(size)) {
        return ::operator new(size);
    }
    SizeClass& sizeClass = Pool::Instance().classes[ClassIndex(size)];
    void* slot = nullptr;
    if (FreeSlot* reused = sizeClass.freeList) {
        POOL_UNPOISON(reused, sizeof(FreeSlot));
        sizeClass.freeList = reused->next;
        --sizeClass.free;
        slot = reused;
    } else {
        slot = Carve(sizeClass, SlotBytes(size));
    }
    POOL_UNPOISON(slot, size);
    ++sizeClass.live;
    return slot;
}

void ObjectPool::Free(void* memory, std::size_t size) noexcept {
    if (memory == nullptr) {
        return;
    }
    if (!Pooled(size)) {
        ::operator delete(memory);
        return;
    }
    SizeClass& sizeClass = Pool::Instance().classes[ClassIndex(size)];
    POOL_UNPOISON(memory, sizeof(FreeSlot)); // a block smaller than the link still has room
    auto* slot = static_cast<FreeSlot*>(memory);
    slot->next = sizeClass.freeList;
    sizeClass.freeList = slot;
    --sizeClass.live;
    ++sizeClass.free;
    POOL_POISON(memory, SlotBytes(size));
}

std::size_t ObjectPool::LiveCount(std::size_t size) {
    return Pooled(size) ? Pool::Instance().classes[ClassIndex(size)].live : 0;
}

std::size_t ObjectPool::FreeCount(std::size_t size) {
    return Pooled(size) ? Pool::Instance().classes[ClassIndex(size)].free : 0;
}

std::size_t ObjectPool::ReservedBytes() {
    return Pool::Instance().slabs.size() * kSlabBytes;
}
