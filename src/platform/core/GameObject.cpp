/*
 * Builds scene objects, ties their components to them and looks them up by tag, name or path. The
 * transform made in the constructor holds the hierarchy, so parent, child and path queries go
 * through it. Changes to the active flag and newly attached components are handed to Lifecycle,
 * which does the waking and sleeping. The static searches walk the active scene of the current
 * Runtime and find nothing when there is no runtime or scene.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Lifecycle.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

const FieldType& FieldTraits<Ref<GameObject>>::Type() {
    static const FieldType t = [] {
        FieldType f;
        f.kind = FieldKind::GameObjectRef;
        f.typeName = "object";
        reflection_detail::SetRef<GameObject>(f);
        return f;
    }();
    return t;
}

GameObject* ReferencedObject(const FieldType& type, const void* field) {
    if (type.kind != FieldKind::GameObjectRef && type.kind != FieldKind::ComponentRef) {
        return nullptr;
    }
    // The kind check comes first because the kind alone decides which cast below fits the Object
    // that refGet returns.
    Object* target = type.refGet(field);
    if (target == nullptr) {
        return nullptr;
    }
    return type.kind == FieldKind::GameObjectRef ? static_cast<GameObject*>(target)
                                                 : static_cast<Component*>(target)->gameObject();
}

// The transform must be the first component, as transform() casts slot 0 without a check. It is
// wired by hand because AttachComponent calls transform(), which needs that slot filled already.
GameObject::GameObject(std::string name) : name_(std::move(name)) {
    auto transform = std::make_unique<Transform>();
    transform->gameObject_ = this;
    transform->transform_ = transform.get();
    components_.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

Transform* GameObject::transform() const {
    return static_cast<Transform*>(components_[0].get());
}

// Works from the leaf upwards, putting each parent in front: "Play", then "Menu/Play", then
// "Canvas/Menu/Play".
std::string GameObject::path() const {
    std::string text = name_;
    for (const GameObject* p = parentObject(); p != nullptr; p = p->parentObject()) {
        text = p->name() + "/" + text;
    }
    return text;
}

int GameObject::childCount() const {
    return transform()->childCount();
}

GameObject* GameObject::child(int index) const {
    Transform* t = transform()->GetChild(index);
    return t != nullptr ? t->gameObject() : nullptr;
}

GameObject* GameObject::parentObject() const {
    Transform* parent = transform()->parent();
    return parent != nullptr ? parent->gameObject() : nullptr;
}

// The count rises even when the layer stays the same, and stays put for an object with no scene or
// whose scene has no runner.
void GameObject::setLayer(int layer) {
    layer_ = layer;
    if (scene_ != nullptr && scene_->runner() != nullptr) {
        ++scene_->runner()->changes().layers;
    }
}

std::uint64_t GameObject::layerChangeCount() {
    return Runtime::Current().changes().layers;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) {
        return;
    }
    // Stored before the call, since HierarchyChanged is given only the object and has to read the
    // new flag from it.
    activeSelf_ = value;
    Lifecycle::HierarchyChanged(*this);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (type.create == nullptr) {
        return nullptr;
    }
    return AttachComponent(type.create());
}

void GameObject::setScene(Scene* scene) {
    scene_ = scene;
    // Goes through the whole list rather than slot 0 alone, because AttachComponent accepts
    // further transforms.
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<Transform*>(c.get())) {
            t->scene_ = scene;
        }
    }
}

// Needs a non-null component. The back pointers are set and the component is in the list before
// Lifecycle hears of it, so code run from there can already reach its object and siblings.
Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
    component->gameObject_ = this;
    component->transform_ = transform();
    if (auto* extraTransform = dynamic_cast<Transform*>(component.get())) {
        extraTransform->scene_ = scene_;
    }
    Component* added = component.get();
    components_.push_back(std::move(component));
    Lifecycle::ComponentAdded(*added);
    return added;
}

// Returns the first match in the order of attachment.
Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (const auto& c : components_) {
        if (c->GetType().IsA(type)) {
            return c.get();
        }
    }
    return nullptr;
}

namespace {
Scene* activeScene() {
    Runtime* runtime = Runtime::TryCurrent();
    return runtime != nullptr ? runtime->activeScene() : nullptr;
}
} // namespace

GameObject* GameObject::FindWithTag(std::string_view tag) {
    Scene* scene = activeScene();
    if (scene == nullptr) {
        return nullptr;
    }
    for (const auto& object : scene->objects()) {
        // Objects marked for destruction can still be in the scene's list, so they are passed over
        // here.
        if (object->activeInHierarchy() && object->CompareTag(tag) &&
            !object->IsDestroyRequested()) {
            return object.get();
        }
    }
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> found;
    if (Scene* scene = activeScene()) {
        for (const auto& object : scene->objects()) {
            if (object->activeInHierarchy() && object->CompareTag(tag) &&
                !object->IsDestroyRequested()) {
                found.push_back(object.get());
            }
        }
    }
    return found;
}

GameObject* GameObject::Find(std::string_view pathOrName) {
    Scene* scene = activeScene();
    if (scene == nullptr) {
        return nullptr;
    }
    // A slash anywhere makes this a path lookup. If the object at that path is inactive the answer
    // is nullptr, with no second try by bare name.
    if (pathOrName.find('/') != std::string_view::npos) {
        GameObject* found = scene->FindByPath(pathOrName);
        return found != nullptr && found->activeInHierarchy() ? found : nullptr;
    }
    for (const auto& object : scene->objects()) {
        if (object->activeInHierarchy() && object->name() == pathOrName) {
            return object.get();
        }
    }
    return nullptr;
}
