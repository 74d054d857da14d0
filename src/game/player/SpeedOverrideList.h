// The speeds that take over from the guard's own walking and running speed (a crouch, say):
// each is a function its owner adds and later removes; the one added last wins.
#pragma once

#include "platform/core/ReflectionFwd.h"

#include <cstddef>
#include <functional>
#include <vector>

class SpeedOverrideList {
public:
    // `owner` identifies the entry for Remove; one owner may hold several.
    void Add(const void* owner, std::function<float()> speed);
    // Removes every entry of `owner`.
    void Remove(const void* owner);
    void Clear() { entries_.clear(); }

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    // The result of the function added last; call only when not empty.
    float Last() const { return entries_.back().speed(); }

    static const FieldType& ReflectedFieldType();

private:
    struct Entry {
        const void* owner;
        std::function<float()> speed;
    };
    std::vector<Entry> entries_;
};
