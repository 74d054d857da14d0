// The memory scene objects come from: objects of one size made in a row lie in a row, freed
// memory is handed out again, and no two live objects ever share a byte.
#include "platform/core/ObjectPool.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

std::uintptr_t Address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// Fills every byte of each block with its own mark, then checks no other block wrote over it.
void ExpectDisjoint(const std::vector<void*>& blocks, std::size_t size) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        std::memset(blocks[i], static_cast<int>(i & 0xff), size);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(blocks[i]);
        const auto mark = static_cast<unsigned char>(i & 0xff);
        EXPECT_TRUE(std::all_of(bytes, bytes + size, [mark](unsigned char b) { return b == mark; }))
            << "block " << i << " of size " << size << " was overwritten";
    }
}

TEST(ObjectPool, BlocksOfOneSizeMadeInARowLieInARowAndNeverOverlap) {
    // Sizes at, just under and just over the granule, odd ones, and the largest pooled one.
    const std::size_t sizes[] = {1, 15, 16, 17, 40, 64, 100, 152, 511, ObjectPool::kLargestPooled};
    for (const std::size_t size : sizes) {
        const std::size_t slot = ObjectPool::SlotBytes(size);
        ASSERT_GE(slot, size);
        EXPECT_EQ(slot % ObjectPool::kGranule, 0u);
        // Over a slab's worth, so that the run continues into a new slab.
        const std::size_t count = 2 * 64 * 1024 / slot + 3;
        // Slots freed earlier in this process come first, wherever they are.
        const std::size_t reused = ObjectPool::FreeCount(size);
        std::vector<void*> blocks;
        for (std::size_t i = 0; i < count; ++i) {
            blocks.push_back(ObjectPool::Allocate(size));
            EXPECT_EQ(Address(blocks.back()) % ObjectPool::kGranule, 0u) << "size " << size;
        }
        // Within a slab, each block follows the one before it by exactly one slot.
        std::size_t adjacent = 0;
        for (std::size_t i = 1; i < count; ++i) {
            adjacent += Address(blocks[i]) == Address(blocks[i - 1]) + slot ? 1 : 0;
        }
        EXPECT_GE(adjacent + reused + 2, count - 1) << "size " << size;
        ExpectDisjoint(blocks, size);
        for (void* block : blocks) {
            ObjectPool::Free(block, size);
        }
    }
}

TEST(ObjectPool, FreedMemoryGoesToTheNextBlockOfItsSizeOnly) {
    void* first = ObjectPool::Allocate(48);
    void* second = ObjectPool::Allocate(48);
    const std::size_t live = ObjectPool::LiveCount(48);
    ObjectPool::Free(first, 48);
    EXPECT_EQ(ObjectPool::LiveCount(48), live - 1);

    // Another size class does not take it...
    void* other = ObjectPool::Allocate(96);
    EXPECT_NE(other, first);
    // ...the next block of its class does; sizes that round to the same slot share a class.
    void* again = ObjectPool::Allocate(40);
    EXPECT_EQ(again, first);
    EXPECT_EQ(ObjectPool::LiveCount(48), live);
    ExpectDisjoint({again, second}, 40);

    ObjectPool::Free(again, 40);
    ObjectPool::Free(second, 48);
    ObjectPool::Free(other, 96);
}

TEST(ObjectPool, LargeBlocksComeFromTheHeap) {
    const std::size_t reserved = ObjectPool::ReservedBytes();
    const std::size_t size = ObjectPool::kLargestPooled + 1;
    void* block = ObjectPool::Allocate(size);
    std::memset(block, 0x5a, size);
    EXPECT_EQ(ObjectPool::ReservedBytes(), reserved);
    EXPECT_EQ(ObjectPool::LiveCount(size), 0u);
    ObjectPool::Free(block, size);
}

// A component as large as some game ones, and one larger than the pool takes.
class Bulky : public Component {
    REFLECT_COMPONENT(Bulky)
public:
    std::byte payload[200]{};
};
class Roomy : public Component {
    REFLECT_COMPONENT(Roomy)
public:
    std::byte payload[300]{};
};
class Huge : public Component {
    REFLECT_COMPONENT(Huge)
public:
    std::byte payload[ObjectPool::kLargestPooled]{};
};

TEST(ObjectPool, ObjectsAreFreedWithTheSizeOfTheirOwnClass) {
    // Deleting through the base must give back a slot of the derived size: otherwise the
    // counts of the two classes drift and slots of one class end up in the other.
    const std::size_t bulkyLive = ObjectPool::LiveCount(sizeof(Bulky));
    const std::size_t baseLive = ObjectPool::LiveCount(sizeof(Component));
    std::vector<std::unique_ptr<Component>> made;
    for (int i = 0; i < 10; ++i) {
        made.push_back(std::make_unique<Bulky>());
        made.push_back(std::make_unique<Huge>());
    }
    EXPECT_EQ(ObjectPool::LiveCount(sizeof(Bulky)), bulkyLive + 10);
    made.clear();
    EXPECT_EQ(ObjectPool::LiveCount(sizeof(Bulky)), bulkyLive);
    EXPECT_EQ(ObjectPool::LiveCount(sizeof(Component)), baseLive);
}

TEST(ObjectPool, ComponentsMadeInARowLieInARow) {
    // What the walk over running components relies on to read memory in order.
    const std::size_t reused = ObjectPool::FreeCount(sizeof(Roomy));
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<Component*> roomy;
    for (int i = 0; i < 50; ++i) {
        objects.push_back(std::make_unique<GameObject>("Object"));
        roomy.push_back(objects.back()->AddComponent<Roomy>());
    }
    const std::size_t slot = ObjectPool::SlotBytes(sizeof(Roomy));
    std::size_t ascending = 0;
    for (std::size_t i = 1; i < roomy.size(); ++i) {
        ascending += Address(roomy[i]) == Address(roomy[i - 1]) + slot ? 1 : 0;
    }
    // Slots freed earlier come first, and a slab may end within the run.
    EXPECT_GE(ascending + reused + 1, roomy.size() - 1);
}

} // namespace

REFLECT_BEGIN(Bulky, Component) {}
REFLECT_BEGIN(Huge, Component) {}
REFLECT_BEGIN(Roomy, Component) {}
