// A list of things to call when something happens (a button's click): listeners added in code
// and calls bound in scene data (a target component, a method of its table, one argument).
#pragma once

#include "platform/core/Object.h"
#include "platform/core/ReflectionFwd.h"

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

class Component;

class ActionEvent {
public:
    // A call bound in scene data.
    struct BoundCall {
        Ref<Component> target;
        const MethodInfo* method = nullptr;
        MethodArgument argument;
    };

    // A listener that can later be removed by the same object and member function.
    template <class C> void AddListener(C* object, void (C::*method)()) {
        listeners_.push_back({object, KeyOf(method), [object, method] { (object->*method)(); }});
    }
    template <class C> void RemoveListener(C* object, void (C::*method)()) {
        RemoveByKey(object, KeyOf(method));
    }
    // A free-standing listener; `owner` identifies it for RemoveListeners.
    void AddListener(const void* owner, std::function<void()> call) {
        listeners_.push_back({owner, {}, std::move(call)});
    }
    void RemoveListeners(const void* owner);
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }

    void AddBoundCall(BoundCall call) { bound_.push_back(std::move(call)); }
    const std::vector<BoundCall>& boundCalls() const { return bound_; }

    // Bound calls first (in data order), then listeners in the order they were added. A call
    // whose target has gone is skipped.
    void Invoke() const;

    static const FieldType& ReflectedFieldType();

private:
    using Key = std::array<unsigned char, 2 * sizeof(void*)>;
    struct Listener {
        const void* owner;
        Key key;
        std::function<void()> call;
    };

    template <class M> static Key KeyOf(M method) {
        static_assert(sizeof(M) <= sizeof(Key));
        Key key{};
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }
    void RemoveByKey(const void* owner, const Key& key);

    std::vector<Listener> listeners_;
    std::vector<BoundCall> bound_;
};
