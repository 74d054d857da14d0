// The base of everything a scene owns, and weak handles (Ref<T>) that read empty once it is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Objects come from the ObjectPool, which keeps objects of one size made in a row next
    // to each other. The virtual destructor passes the size of the most derived class.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;
    // Over-aligned kinds are rare; they take the general heap.
    static void* operator new(std::size_t size, std::align_val_t alignment) {
        return ::operator new(size, alignment);
    }
    static void operator delete(void* memory, std::size_t, std::align_val_t alignment) noexcept {
        ::operator delete(memory, alignment);
    }

    std::uint32_t slot() const { return slot_; }
    std::uint32_t generation() const { return generation_; }
    // A stable number for logs and the dump: the slot and its generation.
    std::uint64_t GetInstanceID() const {
        return (static_cast<std::uint64_t>(generation_) << 32) | slot_;
    }

    // Set by Destroy(); the object is still alive until the end of the frame.
    bool IsDestroyRequested() const { return destroyRequested_; }
    void MarkDestroyRequested() { destroyRequested_ = true; }

    // The live object in `slot` when its generation still matches, else nullptr.
    static Object* Resolve(std::uint32_t slot, std::uint32_t generation);

private:
    std::uint32_t slot_;
    std::uint32_t generation_;
    bool destroyRequested_ = false;
};

// A weak handle. It never keeps its target alive and reads as empty (nullptr, false) after the
// target is destroyed or its scene unloaded, so a stale reference can never dangle.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target != nullptr) {
            slot_ = target->slot();
            generation_ = target->generation();
        }
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return static_cast<T*>(Object::Resolve(slot_, generation_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* other) const { return get() == other; }

    void reset() { slot_ = generation_ = 0; }

private:
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};
