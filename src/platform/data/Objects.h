// Creating instances of templates and destroying objects, now or after a delay.
#pragma once

#include "platform/core/Asset.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class GameObject;
class Object;
class Prefab;
class Transform;

// An instance of `prefab` in the active scene at a world pose, under `parent` when given (the
// world pose is kept). It wakes at once when active. nullptr, with an error logged, when the
// template cannot be built.
GameObject* Instantiate(const AssetRef<Prefab>& prefab, glm::vec3 position, glm::quat rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const AssetRef<Prefab>& prefab, Transform* parent = nullptr);

// At the end of the frame, or after `delay` seconds of scaled time.
void Destroy(Object* object, float delay = 0.0f);
// At once: OnDisable and OnDestroy run inside this call.
void DestroyImmediate(Object* object);
