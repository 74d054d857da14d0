#include "platform/core/Object.h"

#include "platform/core/ObjectPool.h"

#include <vector>

namespace {
struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

// One table for the whole process; slot 0 stays empty so a zeroed Ref reads as null.
// Room for more objects than any level holds at once (Level8's fight passes 2,048) is kept
// from the start, so an object made in play (a zombie of a wave, a pooled copy made again)
// never makes the table move: 256 KiB for the slots, 64 KiB for the free list.
struct SlotTable {
    static constexpr std::size_t kReserved = 16384;
    std::vector<Slot> slots{1};
    std::vector<std::uint32_t> free;

    SlotTable() {
        slots.reserve(kReserved);
        free.reserve(kReserved);
    }
};

SlotTable& table() {
    static SlotTable instance;
    return instance;
}
} // namespace

Object::Object() {
    SlotTable& t = table();
    if (!t.free.empty()) {
        // The slot freed last is reused first, with the generation its previous owner's destructor
        // left: after (3, 1) dies, the next object there is (3, 2).
        slot_ = t.free.back();
        t.free.pop_back();
    } else {
        slot_ = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[slot_].object = this;
    generation_ = t.slots[slot_].generation;
}

Object::~Object() {
    SlotTable& t = table();
    t.slots[slot_].object = nullptr;
    ++t.slots[slot_].generation; // every Ref to this object now misses
    t.free.push_back(slot_);
}

Object* Object::Resolve(std::uint32_t slot, std::uint32_t generation) {
    const SlotTable& t = table();
    if (slot == 0 || slot >= t.slots.size()) {
        return nullptr;
    }
    const Slot& s = t.slots[slot];
    return s.generation == generation ? s.object : nullptr;
}

void* Object::operator new(std::size_t size) {
    return ObjectPool::Allocate(size);
}

void Object::operator delete(void* memory, std::size_t size) noexcept {
    ObjectPool::Free(memory, size);
}
