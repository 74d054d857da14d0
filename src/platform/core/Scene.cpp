/*
 * Keeps a scene's objects in one owning list and its parentless ones also in a list of root
 * transforms. Objects enter through Adopt and leave through Release, which change ownership and
 * the parent or root links together. Between BeginTeardown and EndTeardown, Release leaves both
 * untouched, and EndTeardown then frees the objects in one pass.
 */
#include "platform/core/Scene.h"

#include "platform/core/Lifecycle.h"
#include "platform/core/Transform.h"

#include <algorithm>

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

void Scene::setIdentity(std::string name, int buildIndex) {
    name_ = std::move(name);
    buildIndex_ = buildIndex;
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    GameObject* object = Adopt(std::make_unique<GameObject>(std::move(name)), parent);
    // Adopt has already set the scene and the parent, so the lifecycle sees the object in its
    // final place. A scene without a runner skips this.
    if (runner_ != nullptr) {
        Lifecycle::HierarchyChanged(*object);
    }
    return object;
}

GameObject* Scene::Adopt(std::unique_ptr<GameObject> object, Transform* parent) {
    GameObject* adopted = object.get();
    adopted->setScene(this);
    objects_.push_back(std::move(object));
    Transform* transform = adopted->transform();
    if (parent != nullptr) {
        transform->parent_ = parent;
        parent->children_.push_back(transform);
    } else {
        roots_.push_back(transform);
    }
    return adopted;
}

std::unique_ptr<GameObject> Scene::Release(GameObject& object) {
    if (tearingDown_) {
        return nullptr; // freed by EndTeardown
    }
    Transform* transform = object.transform();
    if (transform->parent_ != nullptr) {
        std::erase(transform->parent_->children_, transform);
        transform->parent_ = nullptr;
    } else {
        RemoveRoot(transform);
    }
    auto it = std::find_if(objects_.begin(), objects_.end(),
                           [&](const auto& owned) { return owned.get() == &object; });
    if (it == objects_.end()) {
        return nullptr;
    }
    std::unique_ptr<GameObject> released = std::move(*it);
    // Erasing shifts the later objects down instead of swapping one in, so the list stays in load
    // order.
    objects_.erase(it);
    released->setScene(nullptr);
    return released;
}

void Scene::EndTeardown() {
    roots_.clear();
    // An object is loaded or made after its parent, so the reverse order frees children first.
    while (!objects_.empty()) {
        objects_.pop_back();
    }
    tearingDown_ = false;
}

void Scene::AddRoot(Transform* root) {
    roots_.push_back(root);
}
void Scene::RemoveRoot(Transform* root) {
    std::erase(roots_, root);
}

// For "/Canvas/Menu/Play" the leading slash is dropped, "Canvas" picks the root and "Menu/Play"
// goes to that root's Find. Roots may share a name: when one lacks the rest of the path, the
// search goes on to the next.
GameObject* Scene::FindByPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
    }
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (Transform* root : roots_) {
        if (root->gameObject()->name() != rootName) {
            continue;
        }
        if (slash == std::string_view::npos) {
            return root->gameObject();
        }
        if (Transform* found = root->Find(path.substr(slash + 1))) {
            return found->gameObject();
        }
    }
    return nullptr;
}
