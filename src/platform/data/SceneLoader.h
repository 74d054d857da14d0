// Builds scenes and prefab instances from JSON scene data, checking every name and value.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

class Scene;
class Prefab;
class GameObject;
class Transform;

class SceneLoader {
public:
    // The whole scene or nothing: on any fault returns nullptr and an error naming the file,
    // the object and the field. Nothing runs yet; the runtime starts the scene.
    static std::unique_ptr<Scene> LoadFile(const std::string& path, std::string& error);
    static std::unique_ptr<Scene> LoadJson(const nlohmann::json& data, const std::string& file,
                                           std::string& error);
    // Builds an instance of `prefab` into `scene` under `parent`, not yet awake. On a fault
    // nothing is left in the scene.
    static GameObject* BuildInstance(Scene& scene, const Prefab& prefab, Transform* parent,
                                     std::string& error);
};
