// A look-alike of part of a template: its pictures and labels where the template puts them,
// without any of its behaviour (an editor's mock of a HUD, a preview).
#pragma once

#include "platform/core/Asset.h"

#include <string_view>

class GameObject;
class Prefab;
class Transform;

// Builds the object at `path` in `prefab` ("Canvas/TouchControls/FireButton"; "" for the root)
// with its children into the active scene under `parent`, keeping only RectTransform, Image
// and Text; nested templates are left out. It wakes at once when active. nullptr, with an
// error logged, when the path is not in the template or the part cannot be built.
GameObject* InstantiateLook(const AssetRef<Prefab>& prefab, std::string_view path,
                            Transform* parent);
