// A loaded scene: it owns its objects, in load order, and knows its roots.
#pragma once

#include "platform/core/GameObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Runtime;
class Transform;

class Scene {
public:
    explicit Scene(std::string name = "", int buildIndex = -1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    void setIdentity(std::string name, int buildIndex);
    // True once the scene has started; only then do hooks run.
    bool isRunning() const { return runner_ != nullptr; }
    // The runtime that runs the scene: nullptr before it starts and after its teardown.
    Runtime* runner() const { return runner_; }

    // A new root object (or a child of `parent`); it wakes at once if the scene runs.
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);

    const std::vector<Transform*>& roots() const { return roots_; }
    // Every object in load order, inactive ones included.
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // By path from the root ("Canvas/Menu/Play"), active or not.
    GameObject* FindByPath(std::string_view path) const;
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> found;
        for (const auto& object : objects_) {
            if (!includeInactive && !object->activeInHierarchy()) {
                continue;
            }
            for (T* c : object->GetComponents<T>()) {
                found.push_back(c);
            }
        }
        return found;
    }
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        auto all = FindObjectsOfType<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }

    // The loader and the lifecycle keep ownership and roots straight through these.
    GameObject* Adopt(std::unique_ptr<GameObject> object, Transform* parent);
    std::unique_ptr<GameObject> Release(GameObject& object);
    void AddRoot(Transform* root);
    void RemoveRoot(Transform* root);
    void setRunner(Runtime* runner) { runner_ = runner; }
    // While the whole scene is torn down, released objects stay owned here and the hierarchy
    // is left as it is: unlinking each object from lists that all go anyway would cost the
    // square of the scene. The end frees them all, children before parents.
    void BeginTeardown() { tearingDown_ = true; }
    void EndTeardown();

private:
    std::string name_;
    int buildIndex_;
    Runtime* runner_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    bool tearingDown_ = false;
};
