// Starts reading the assets scene data names (prefabs, meshes, sounds, ...) on the worker
// threads, before its objects are built, so that building them finds most already loaded.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace AssetPrefetch {

// Every prefab and asset field named by `object` (one object of scene or prefab data), its
// overrides and its children; data that is not well formed is passed over, for the loader
// to report when it builds the objects. Nothing happens where there are no worker threads.
void ForObject(const nlohmann::json& object);
// The same for each object of a list (a scene's "objects").
void ForObjects(const nlohmann::json& objects);

} // namespace AssetPrefetch
