/*
 * Copies the visible part of a prefab's data into a smaller, temporary prefab and has the scene
 * loader build that. The path is first followed through the JSON to the wanted object, then the
 * filtered copy is made, built and finally woken. Filtering the data instead of a finished
 * instance means that components which are left out are never created.
 */
#include "platform/data/PrefabLook.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/data/Prefab.h"
#include "platform/data/SceneLoader.h"

#include <nlohmann/json.hpp>

#include <string>

namespace {

bool IsLook(const nlohmann::json& component) {
    const std::string type = component.value("type", "");
    return type == "RectTransform" || type == "Image" || type == "Text";
}

// The object's children as they stand in the data (a reference, never a copy); an empty list
// when it has none.
const nlohmann::json& ChildrenOf(const nlohmann::json& object) {
    static const nlohmann::json kNone = nlohmann::json::array();
    const auto found = object.find("children");
    return found != object.end() && found->is_array() ? *found : kNone;
}

// Recursive copy by allow-list: keys not named here, such as "id", "tag" and "overrides", do not
// reach the loader. A child that is itself a prefab instance is dropped with everything below it.
nlohmann::json LookOf(const nlohmann::json& object) {
    nlohmann::json look = nlohmann::json::object();
    for (const char* key : {"name", "layer", "active"}) {
        if (object.contains(key)) {
            look[key] = object[key];
        }
    }
    look["components"] = nlohmann::json::array();
    if (const auto components = object.find("components");
        components != object.end() && components->is_array()) {
        for (const nlohmann::json& component : *components) {
            if (component.is_object() && IsLook(component)) {
                look["components"].push_back(component);
            }
        }
    }
    look["children"] = nlohmann::json::array();
    for (const nlohmann::json& child : ChildrenOf(object)) {
        if (child.is_object() && !child.contains("prefab")) {
            look["children"].push_back(LookOf(child));
        }
    }
    return look;
}

// Walks one name per turn: "Canvas/Fire" looks for "Canvas" among the root's children, then "Fire"
// among that child's. The root's own name is not part of the path, an empty path gives the root,
// and the first of several children with the same name wins.
const nlohmann::json* Descend(const nlohmann::json& root, std::string_view path) {
    const nlohmann::json* node = &root;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const nlohmann::json* next = nullptr;
        for (const nlohmann::json& child : ChildrenOf(*node)) {
            if (child.is_object() && child.value("name", "") == name) {
                next = &child;
                break;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        node = next;
    }
    return node;
}

} // namespace

GameObject* InstantiateLook(const AssetRef<Prefab>& prefab, std::string_view path,
                            Transform* parent) {
    Scene* scene = Runtime::Current().activeScene();
    if (!prefab || scene == nullptr) {
        return nullptr;
    }
    const nlohmann::json* part = Descend(prefab->data(), path);
    if (part == nullptr) {
        Debug::LogError("InstantiateLook: " + prefab->file() + " has no " + std::string(path));
        return nullptr;
    }
    // Carries the source prefab's file name, so that loader errors point to the real file.
    const Prefab look(LookOf(*part), prefab->file());
    std::string error;
    GameObject* root = SceneLoader::BuildInstance(*scene, look, parent, error);
    if (root == nullptr) {
        Debug::LogError("InstantiateLook: " + error);
        return nullptr;
    }
    // Comes after the build has assigned all fields, so nothing wakes half set up.
    Lifecycle::HierarchyChanged(*root);
    return root;
}
