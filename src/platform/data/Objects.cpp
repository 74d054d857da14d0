/*
 * Builds prefab instances in the active scene of the current runtime and passes on requests to
 * destroy objects. Both Instantiate overloads share Build and call Lifecycle::HierarchyChanged
 * themselves, so that the one taking a pose can set it first. Destroy leaves the timing to the
 * runtime, while DestroyImmediate goes straight to Lifecycle.
 */
#include "platform/data/Objects.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/data/Prefab.h"
#include "platform/data/SceneLoader.h"

namespace {
GameObject* Build(const AssetRef<Prefab>& prefab, Transform* parent) {
    Scene* scene = Runtime::Current().activeScene();
    // An empty reference or a missing active scene gives nullptr without a log entry; only a
    // failed build is logged.
    if (!prefab || scene == nullptr) {
        return nullptr;
    }
    std::string error;
    GameObject* root = SceneLoader::BuildInstance(*scene, *prefab, parent, error);
    if (root == nullptr) {
        Debug::LogError("Instantiate: " + error);
    }
    return root;
}
} // namespace

GameObject* Instantiate(const AssetRef<Prefab>& prefab, glm::vec3 position, glm::quat rotation,
                        Transform* parent) {
    GameObject* root = Build(prefab, parent);
    if (root != nullptr) {
        // These setters take world values, so under a parent the pose is converted to local
        // values.
        root->transform()->setPosition(position);
        root->transform()->setRotation(rotation);
        Lifecycle::HierarchyChanged(*root);
    }
    return root;
}

GameObject* Instantiate(const AssetRef<Prefab>& prefab, Transform* parent) {
    GameObject* root = Build(prefab, parent);
    if (root != nullptr) {
        Lifecycle::HierarchyChanged(*root);
    }
    return root;
}

void Destroy(Object* object, float delay) {
    if (object != nullptr) {
        Runtime::Current().RequestDestroy(*object, delay);
    }
}

void DestroyImmediate(Object* object) {
    // A null pointer fails both casts, so nothing happens for it.
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        Lifecycle::DestroyNow(*go);
    } else if (auto* component = dynamic_cast<Component*>(object)) {
        Lifecycle::DestroyNow(*component);
    }
}
