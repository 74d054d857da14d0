// Components: the pieces of behaviour attached to a GameObject, with their lifecycle hooks.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/ReflectionFwd.h"
#include "platform/core/Routine.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GameObject;
class Transform;
class Collider;

class Component : public Object {
public:
    static const TypeInfo& StaticType();
    virtual const TypeInfo& GetType() const { return StaticType(); }
    static void Reflect(TypeBuilder<Component>& t);

    GameObject* gameObject() const { return gameObject_; }
    // The object's transform, which lives and dies with it.
    Transform* transform() const { return transform_; }
    const std::string& name() const;
    bool CompareTag(std::string_view tag) const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Whether the component's own switch is on (always for plain components).
    virtual bool IsEnabledSelf() const { return true; }
    // Between OnEnable and OnDisable: the object is active in the hierarchy and the switch on.
    bool isActiveAndEnabled() const { return live_; }

    // Lifecycle hooks, called by the runtime in the frame order written beside Runtime::Step.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnGUI() {}

private:
    friend class GameObject;
    friend class Lifecycle;
    friend class Runtime;

    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;
    // Which per-frame hooks the runtime calls (FrameHook bits), known from the first time the
    // component goes live; and its place in each of those hooks' lists while live.
    bool frameHooksKnown_ = false;
    std::uint8_t frameHooks_ = 0;
    std::array<std::int32_t, 4> hookSlots_{-1, -1, -1, -1};
};

// A component with an on/off switch, routines and delayed calls by name.
class Behaviour : public Component {
    REFLECT_COMPONENT(Behaviour)
public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool value);
    bool IsEnabledSelf() const override { return enabled_; }

    // Runs `routine` at once up to its first wait. It ends with this object's deactivation or
    // destruction, not when only this component is disabled. On an inactive object nothing runs.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(const Coroutine& handle);
    void StopAllCoroutines();

    // Calls a method of this component's reflected table by name after `delay` seconds of scaled
    // time (then every `rate` seconds for the repeating form).
    // By name, without making a string of it: a call set up in play asks the heap for nothing.
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float rate);
    void CancelInvoke();
    void CancelInvoke(const std::string& method);
    bool IsInvoking(const std::string& method) const;

private:
    bool enabled_ = true;
};

// The template members above need the full GameObject.
#include "platform/core/GameObject.h"
