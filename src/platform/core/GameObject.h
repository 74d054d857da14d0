// A named object of a scene: tag, layer, own active flag, a transform and its components.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Scene;
class Transform;
struct TypeInfo;

class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);
    // The current run's count of layer changes (Runtime::changes): it goes up with every
    // setLayer on an object of the run's scene.
    static std::uint64_t layerChangeCount();

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Switches the object; its subtree wakes (Awake, OnEnable) or sleeps (OnDisable, routines end).
    void SetActive(bool value);

    Transform* transform() const;
    Scene* scene() const { return scene_; }
    // "Canvas/Menu/Play": the names from the scene root down to this object.
    std::string path() const;
    // The hierarchy seen from objects (the transform holds it).
    int childCount() const;
    GameObject* child(int index) const;
    GameObject* parentObject() const;

    template <class T> T* AddComponent() { return static_cast<T*>(AddComponent(T::StaticType())); }
    Component* AddComponent(const TypeInfo& type);
    // Takes a component built elsewhere (the scene loader); it wakes if the object is active.
    Component* AttachComponent(std::unique_ptr<Component> component);

    template <class T> T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* typed = dynamic_cast<T*>(c.get())) {
                return typed;
            }
        }
        return nullptr;
    }
    Component* GetComponent(const TypeInfo& type) const;
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& c : components_) {
            if (auto* typed = dynamic_cast<T*>(c.get())) {
                found.push_back(typed);
            }
        }
        return found;
    }
    // This object first, then its children depth-first; inactive ones only when asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // Calls `visit` with each of those in the same order, without gathering them in a list.
    template <class T, class Visit>
    void ForEachComponentInChildren(bool includeInactive, Visit&& visit) const;
    // This object first, then its parents up to the root.
    template <class T> T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // The first active object of the active scene with this tag, or nullptr.
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    // An active object by path from the scene root ("Canvas/Menu/Play") or by name anywhere.
    static GameObject* Find(std::string_view pathOrName);

private:
    friend class Scene;
    friend class Lifecycle;
    friend class Transform;

    // Also tells the object's transforms, which note their changes to the scene's runner.
    void setScene(Scene* scene);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; // kept by the lifecycle; false until the scene runs
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

// The object a reference field points at (for a component reference, that component's
// object), or nullptr when it is empty or not a reference.
GameObject* ReferencedObject(const FieldType& type, const void* field);

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) {
        return nullptr;
    }
    if (T* own = GetComponent<T>()) {
        return own;
    }
    for (int i = 0; i < childCount(); ++i) {
        if (T* found = child(i)->GetComponentInChildren<T>(includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

template <class T, class Visit>
void GameObject::ForEachComponentInChildren(bool includeInactive, Visit&& visit) const {
    if (!includeInactive && !activeInHierarchy()) {
        return;
    }
    for (const auto& c : components_) {
        if (auto* typed = dynamic_cast<T*>(c.get())) {
            visit(typed);
        }
    }
    for (int i = 0; i < childCount(); ++i) {
        child(i)->ForEachComponentInChildren<T>(includeInactive, visit);
    }
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    ForEachComponentInChildren<T>(includeInactive, [&found](T* c) { found.push_back(c); });
    return found;
}

template <class T> T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o != nullptr; o = o->parentObject()) {
        if (T* found = o->GetComponent<T>()) {
            return found;
        }
    }
    return nullptr;
}

template <class T> T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

// Every user of objects works with their transforms too.
#include "platform/core/Transform.h"
