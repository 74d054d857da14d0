// The handles a world gives out for its records, and the way back from a handle to its record.
#pragma once

#include <cstdint>
#include <vector>

// A handle is a slot and the serial the record got when it took the slot: a freed slot is
// reused, but never under the same serial, so a handle from before finds nothing. Records stay
// owned elsewhere; the table only points at them.
template <class Handle, class Record> class HandleTable {
public:
    Handle Insert(Record& record) {
        std::uint32_t slot = 0;
        if (free_.empty()) {
            slot = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
            // Every slot may be freed: room for all, so that freeing one never allocates.
            free_.reserve(slots_.capacity());
        } else {
            slot = free_.back();
            free_.pop_back();
        }
        // Serials start at 1, so no handle is None.
        slots_[slot] = {&record, ++serial_};
        return static_cast<Handle>((std::uint64_t{serial_} << 32) | slot);
    }

    // nullptr for None and for a record that is gone.
    Record* Find(Handle handle) const {
        const auto value = static_cast<std::uint64_t>(handle);
        const auto slot = static_cast<std::uint32_t>(value);
        if (slot >= slots_.size() ||
            slots_[slot].serial != static_cast<std::uint32_t>(value >> 32)) {
            return nullptr;
        }
        return slots_[slot].record;
    }

    void Erase(Handle handle) {
        const auto slot = static_cast<std::uint32_t>(static_cast<std::uint64_t>(handle));
        if (Find(handle) != nullptr) {
            slots_[slot] = {};
            free_.push_back(slot);
        }
    }

    // Forgets every record; the serials go on counting.
    void Clear() {
        slots_.clear();
        free_.clear();
    }

private:
    struct Slot {
        Record* record = nullptr;
        std::uint32_t serial = 0; // 0: free
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::uint32_t serial_ = 0;
};
