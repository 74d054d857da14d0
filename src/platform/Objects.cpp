/*
 * Creates and destroys objects for game code. Both forms of Instantiate build through the active
 * scene and announce the new hierarchy to Lifecycle as their last step. Destroy hands the request
 * and its delay to the runtime, while DestroyImmediate goes to Lifecycle at once.
 */
#include "platform/Objects.h"

#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Lifecycle.h"
#include "platform/Prefab.h"
#include "platform/Runtime.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"

namespace {
GameObject* Build(const AssetRef<Prefab>& prefab, Transform* parent) {
    Scene* scene = Runtime::Current().activeScene();
    // An empty prefab or a missing scene gives null silently; only a failed build is logged.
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
        root->transform()->setPosition(position);
        root->transform()->setRotation(rotation);
        // Comes after the placement, so whatever this call sets off finds the object at its
        // requested position and rotation.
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
    // A null pointer fails both casts and is ignored, as is an Object that is neither a GameObject
    // nor a Component.
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        Lifecycle::DestroyNow(*go);
    } else if (auto* component = dynamic_cast<Component*>(object)) {
        Lifecycle::DestroyNow(*component);
    }
}
