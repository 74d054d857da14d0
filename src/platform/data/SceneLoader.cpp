/*
 * Turns scene and prefab JSON into objects in two passes. The first walks the data, creating
 * objects and components and setting names, tags, layers, flags and transforms, while component
 * fields are only queued. The second assigns the queued fields, once all objects of the build
 * exist for references to find. One Builder serves one build, and both passes share its queue and
 * its first error; each prefab instance gets a Scope of its own. A failed scene load drops the
 * whole new scene, whereas a failed instance has to be taken back out of the scene it was built
 * into.
 */
#include "platform/data/SceneLoader.h"

#include "platform/core/AssetPath.h"
#include "platform/core/JsonFile.h"
#include "platform/core/PrintableText.h"

#include "platform/core/FieldCodec.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/data/AssetPrefetch.h"
#include "platform/data/Prefab.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <set>

using json = nlohmann::json;

namespace {

// Prefabs may hold prefabs; a longer chain than this is a cycle in the data.
constexpr int kMaxPrefabDepth = 16;
// Far deeper than any scene; every walk over a hierarchy (activation, teardown, the dump) then
// stays well inside the stack, whatever prefabs and children the data stacks up.
constexpr int kMaxHierarchyDepth = 128;

// Counts `parent` itself and all its ancestors: 0 for null, 1 for a root object. For an instance
// built under an existing object this includes the levels already in the scene.
int LevelsAbove(const Transform* parent) {
    int levels = 0;
    for (const Transform* t = parent; t != nullptr; t = t->parent()) {
        ++levels;
    }
    return levels;
}

const std::set<std::string> kObjectKeys = {"name",       "id",       "tag",      "layer",
                                           "active",     "position", "rotation", "scale",
                                           "components", "children", "prefab",   "overrides"};
// An override changes an object that already exists, so "id", "children", "prefab" and "overrides"
// are refused here as unknown keys.
const std::set<std::string> kOverrideKeys = {"tag",      "layer", "active",     "position",
                                             "rotation", "scale", "components", "name"};

// Where the references of one piece of data resolve: a prefab's data sees its own instance
// (paths from the instance root, its own ids) and, through paths that start with "/", the
// scene it is placed in; scene data sees the whole scene.
struct Scope {
    // Null for scene data. For prefab data it is set once the instance's objects are built, which
    // is early enough because references are resolved only in the second pass.
    GameObject* root = nullptr;
    // Keyed without the leading '#'. An id is unique within its scope only, so two instances of
    // one prefab do not clash.
    std::map<std::string, GameObject*> ids;
    std::string file;
};

// A component field waiting for the second pass. The value is a copy and the scope is shared, so
// both outlast the walk that queued them; the component is not owned and must stay in place until
// ResolveAll has run.
struct PendingField {
    Component* component;
    const FieldInfo* field;
    json value;
    std::shared_ptr<Scope> scope;
};

// A transform's position, rotation or scale, read as the field of that type would be.
template <class T> bool ReadTransformValue(const json& value, T& out) {
    // The codec's own message is dropped, because the caller reports which key was wrong and what
    // form it should have.
    FieldValue read;
    std::string unused;
    if (!FieldCodec::FromJson(FieldTraits<T>::Type(), value, read, unused)) {
        return false;
    }
    out = std::get<T>(read);
    return true;
}

// Call BuildObject for each top object, then ResolveAll once. After a failure `error` holds the
// reason and the objects made so far are still in the scene, for the caller to clear away.
class Builder {
public:
    explicit Builder(Scene& scene) : scene_(scene) {}

    std::string error;
    std::vector<GameObject*> created; // every object this build made, to undo a failure

    GameObject* BuildObject(const json& data, Transform* parent,
                            const std::shared_ptr<Scope>& scope, int depth);
    bool ResolveAll();

private:
    bool Fail(const std::string& file, const GameObject* object, const std::string& message);
    bool ApplyObjectProperties(GameObject& object, const json& data, const Scope& scope,
                               const std::set<std::string>& allowed);
    bool ApplyComponents(GameObject& object, const json& list, const std::shared_ptr<Scope>& scope,
                         bool mergeIntoExisting);
    bool ApplyOverrides(GameObject& instance, const json& overrides,
                        const std::shared_ptr<Scope>& scope);
    bool Assign(const PendingField& pending);
    GameObject* ResolveObject(const Scope& scope, const std::string& reference,
                              std::string& message);

    Scene& scene_;
    // The order matters: a prefab's own fields are queued before those of the data that uses it.
    // When both set the same field it is assigned twice, and the later, outer value stays.
    std::vector<PendingField> pending_;
};

// Keeps only the first message, which is the closest to the cause. The result is always false, so
// that a caller can report and return in one statement.
bool Builder::Fail(const std::string& file, const GameObject* object, const std::string& message) {
    if (error.empty()) {
        error = file + ": ";
        if (object != nullptr) {
            error += "object '" + object->path() + "': ";
        }
        error += message;
    }
    return false;
}

// Touches only what the data mentions, so the same code serves new objects and overrides of
// existing ones. Keys such as "components" and "children" may pass the check against `allowed`,
// but are handled by the callers. A failure can leave the object partly changed.
bool Builder::ApplyObjectProperties(GameObject& object, const json& data, const Scope& scope,
                                    const std::set<std::string>& allowed) {
    // The name first, so that every later message names the object.
    if (data.contains("name")) {
        if (!data["name"].is_string()) {
            return Fail(scope.file, &object, "'name' must be a text");
        }
        object.setName(data["name"].get<std::string>());
    }
    for (const auto& [key, value] : data.items()) {
        if (allowed.count(key) == 0) {
            return Fail(scope.file, &object, "unknown key '" + key + "'");
        }
    }
    if (data.contains("tag")) {
        if (!data["tag"].is_string()) {
            return Fail(scope.file, &object, "'tag' must be a text");
        }
        object.setTag(data["tag"].get<std::string>());
    }
    if (data.contains("layer")) {
        const json& layer = data["layer"];
        // Stays -1 when the value is neither a text nor an integer, so that 1.5 or true ends in
        // the same range error as 32 does. Valid layers are 0 to 31.
        int number = -1;
        if (layer.is_string()) {
            number = Layers::NameToLayer(layer.get<std::string>());
        } else if (layer.is_number_integer()) {
            number = layer.get<int>();
        }
        if (number < 0 || number > 31) {
            return Fail(scope.file, &object, "unknown layer " + FieldCodec::Brief(layer));
        }
        object.setLayer(number);
    }
    if (data.contains("active")) {
        if (!data["active"].is_boolean()) {
            return Fail(scope.file, &object, "'active' must be true or false");
        }
        // The scene is not running yet, so this only records the flag.
        object.SetActive(data["active"].get<bool>());
    }
    // These values are local, relative to the parent; a key that is absent leaves the present
    // value alone.
    Transform& transform = *object.transform();
    if (data.contains("position")) {
        glm::vec3 p;
        if (!ReadTransformValue(data["position"], p)) {
            return Fail(scope.file, &object, "'position' must be [x, y, z]");
        }
        transform.setLocalPosition(p);
    }
    if (data.contains("rotation")) {
        glm::quat r;
        if (!ReadTransformValue(data["rotation"], r)) {
            return Fail(scope.file, &object,
                        "'rotation' must be Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
        }
        transform.setLocalRotation(r);
    }
    if (data.contains("scale")) {
        glm::vec3 s;
        if (!ReadTransformValue(data["scale"], s)) {
            return Fail(scope.file, &object, "'scale' must be [x, y, z]");
        }
        transform.setLocalScale(s);
    }
    return true;
}

// Finds or creates the component for each entry and queues its fields without assigning them. With
// `mergeIntoExisting` an entry changes the object's first component of that type and creates one
// only if there is none; without it, two entries of one type make two components.
bool Builder::ApplyComponents(GameObject& object, const json& list,
                              const std::shared_ptr<Scope>& scope, bool mergeIntoExisting) {
    if (!list.is_array()) {
        return Fail(scope->file, &object, "'components' must be a list");
    }
    for (const json& entry : list) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            return Fail(scope->file, &object, "a component needs a \"type\"");
        }
        const std::string typeName = entry["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (type == nullptr) {
            return Fail(scope->file, &object, "unknown component type '" + typeName + "'");
        }
        Component* component = nullptr;
        // An object's transform is already there, so a "Transform" entry always configures that
        // one, merging or not.
        if (type == &Transform::StaticType()) {
            component = object.transform();
        } else if (mergeIntoExisting) {
            for (const auto& existing : object.components()) {
                // Compares the exact type: a component of a derived type does not match.
                if (&existing->GetType() == type) {
                    component = existing.get();
                    break;
                }
            }
        }
        if (component == nullptr) {
            if (type->create == nullptr) {
                return Fail(scope->file, &object,
                            "component type '" + typeName + "' cannot be created");
            }
            component = object.AttachComponent(type->create());
        }
        for (const auto& [key, value] : entry.items()) {
            if (key == "type") {
                continue;
            }
            // An unknown field name fails here, in the first pass; whether the value suits the
            // field shows only when it is assigned.
            const FieldInfo* field = type->FindField(key);
            if (field == nullptr) {
                return Fail(scope->file, &object,
                            "component " + typeName + " has no field '" + key + "'");
            }
            pending_.push_back({component, field, value, scope});
        }
    }
    return true;
}

// Paths are relative to the instance, and "." is the instance itself. `scope` belongs to the data
// that writes the overrides, so references in them resolve there and not inside the prefab.
bool Builder::ApplyOverrides(GameObject& instance, const json& overrides,
                             const std::shared_ptr<Scope>& scope) {
    if (!overrides.is_object()) {
        return Fail(scope->file, &instance, "'overrides' must map child paths to changes");
    }
    for (const auto& [path, change] : overrides.items()) {
        GameObject* target = &instance;
        if (path != ".") {
            // Looked up after the entries before it were applied, so a rename in one entry can
            // affect what a later path finds.
            Transform* found = instance.transform()->Find(path);
            if (found == nullptr) {
                return Fail(scope->file, &instance, "override path '" + path + "' not found");
            }
            target = found->gameObject();
        }
        if (!change.is_object()) {
            return Fail(scope->file, target, "an override must be an object");
        }
        if (!ApplyObjectProperties(*target, change, *scope, kOverrideKeys)) {
            return false;
        }
        if (change.contains("components") &&
            !ApplyComponents(*target, change["components"], scope, true)) {
            return false;
        }
    }
    return true;
}

// Builds one object with its children and returns it, or nullptr with `error` set. `depth` counts
// prefabs inside prefabs, not levels of the hierarchy: only the step into a prefab's data raises
// it, and children get it unchanged.
GameObject* Builder::BuildObject(const json& data, Transform* parent,
                                 const std::shared_ptr<Scope>& scope, int depth) {
    if (!data.is_object()) {
        Fail(scope->file, parent ? parent->gameObject() : nullptr,
             "an object must be a JSON object, found " + FieldCodec::Brief(data));
        return nullptr;
    }
    // Checked before anything is created. With 127 levels above, an object is still built as the
    // 128th; with 128 it is refused. `parent` cannot be null inside, since null counts as 0
    // levels.
    if (LevelsAbove(parent) >= kMaxHierarchyDepth) {
        Fail(scope->file, parent->gameObject(),
             "objects nest deeper than " + std::to_string(kMaxHierarchyDepth) + " levels");
        return nullptr;
    }
    GameObject* object = nullptr;
    if (data.contains("prefab")) {
        if (!data["prefab"].is_string()) {
            Fail(scope->file, nullptr, "'prefab' must name a prefab");
            return nullptr;
        }
        const std::string name = data["prefab"].get<std::string>();
        // Scene data starts at depth 0, so a chain of 16 prefabs is built and the 17th is refused.
        // Without this a prefab that contains itself would recurse without end.
        if (depth >= kMaxPrefabDepth) {
            Fail(scope->file, nullptr,
                 "prefab '" + Printable(name) + "' nests too deep (a cycle?)");
            return nullptr;
        }
        std::string loadError;
        auto prefab =
            std::dynamic_pointer_cast<Prefab>(Assets::Load(Prefab::kKind, name, loadError));
        if (!prefab) {
            Fail(scope->file, parent ? parent->gameObject() : nullptr,
                 "prefab '" + Printable(name) + "': " + loadError);
            return nullptr;
        }
        // A fresh scope keeps the prefab's ids and paths apart from those of the data that uses
        // it, and makes errors in its data name the prefab's file.
        auto instanceScope = std::make_shared<Scope>();
        instanceScope->file = prefab->file();
        object = BuildObject(prefab->data(), parent, instanceScope, depth + 1);
        if (object == nullptr) {
            return nullptr;
        }
        instanceScope->root = object;
        // What the using data says about the instance wins over the prefab's own values.
        std::set<std::string> allowed = kObjectKeys;
        // From here on the outer `scope` is used again: these keys were written by the using data,
        // so errors and references belong to it.
        if (!ApplyObjectProperties(*object, data, *scope, allowed)) {
            return nullptr;
        }
        if (data.contains("components") &&
            !ApplyComponents(*object, data["components"], scope, true)) {
            return nullptr;
        }
        // Applied last, so an override for "." wins over the same key written directly on the
        // instance.
        if (data.contains("overrides") && !ApplyOverrides(*object, data["overrides"], scope)) {
            return nullptr;
        }
    } else {
        object = scene_.Adopt(std::make_unique<GameObject>(), parent);
        // Recorded before anything can fail, and before the children are built, so parents always
        // precede their children in the list.
        created.push_back(object);
        std::set<std::string> allowed = kObjectKeys;
        // Without a prefab there is nothing to override, so the key is reported as unknown.
        allowed.erase("overrides");
        if (!ApplyObjectProperties(*object, data, *scope, allowed)) {
            return nullptr;
        }
        if (data.contains("components") &&
            !ApplyComponents(*object, data["components"], scope, false)) {
            return nullptr;
        }
    }
    // Registered in the scope of the data that wrote it. An instance given the id "gate" in a
    // scene is "#gate" to that scene, while an id on the prefab's own root is known only inside
    // the instance.
    if (data.contains("id")) {
        if (!data["id"].is_string()) {
            Fail(scope->file, object, "'id' must be a text");
            return nullptr;
        }
        const std::string id = data["id"].get<std::string>();
        // emplace does not replace an existing entry, so a second use of the id is noticed instead
        // of redirecting earlier references.
        if (!scope->ids.emplace(id, object).second) {
            Fail(scope->file, object, "id '" + Printable(id) + "' is used twice");
            return nullptr;
        }
    }
    if (data.contains("children")) {
        if (!data["children"].is_array()) {
            Fail(scope->file, object, "'children' must be a list");
            return nullptr;
        }
        // For a prefab instance these children come on top of the prefab's own, and they see the
        // outer scope.
        for (const json& child : data["children"]) {
            if (BuildObject(child, object->transform(), scope, depth) == nullptr) {
                return nullptr;
            }
        }
    }
    return object;
}

// Tries the forms in turn: "#gate" is an id of this scope, "/HUD/Fire" a path from the scene's
// root, and the rest a path from the instance root or, in scene data, from the scene. Returns
// nullptr and fills `message` when nothing is found.
GameObject* Builder::ResolveObject(const Scope& scope, const std::string& reference,
                                   std::string& message) {
    GameObject* found = nullptr;
    if (!reference.empty() && reference[0] == '#') {
        auto it = scope.ids.find(reference.substr(1));
        found = it == scope.ids.end() ? nullptr : it->second;
    } else if (!reference.empty() && reference[0] == '/') {
        // A path from the scene's root: how a prefab names what the scene around it holds
        // (the checkpoint's controls live in the level HUD). It resolves once the whole scene
        // is built, or, for an instance made later, in the running scene.
        found = scene_.FindByPath(std::string_view(reference).substr(1));
    } else if (scope.root != nullptr) {
        if (reference == ".") {
            found = scope.root;
        } else if (Transform* t = scope.root->transform()->Find(reference)) {
            found = t->gameObject();
        }
    } else {
        found = scene_.FindByPath(reference);
    }
    if (found == nullptr) {
        message = "reference '" + reference + "' does not resolve";
    }
    return found;
}

bool Builder::Assign(const PendingField& p) {
    std::string message;
    // Captures `p` by reference, so the resolver is good only for the duration of this call.
    const ObjectResolver resolve = [this, &p](const std::string& reference, std::string& error) {
        return ResolveObject(*p.scope, reference, error);
    };
    if (!FieldCodec::SetFromJson(*p.field, *p.component, p.value, resolve, message)) {
        return Fail(p.scope->file, p.component->gameObject(),
                    "component " + p.component->GetType().name + ", field '" + p.field->name +
                        "': " + message);
    }
    return true;
}

// Must run after the last BuildObject, so that a field can refer to an object that comes later in
// the data. Stops at the first failure, leaving the remaining fields unassigned.
bool Builder::ResolveAll() {
    for (const PendingField& p : pending_) {
        if (!Assign(p)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::unique_ptr<Scene> SceneLoader::LoadFile(const std::string& path, std::string& error) {
    json data;
    if (!ReadJsonFile(path, data, error)) {
        return nullptr;
    }
    return LoadJson(data, path, error);
}

// `file` is used for messages and the default name only; nothing is read from it here. On failure
// the new scene is destroyed with everything built so far, so no separate undo is needed.
std::unique_ptr<Scene> SceneLoader::LoadJson(const json& data, const std::string& file,
                                             std::string& error) {
    if (!data.is_object() || !data.contains("objects") || !data["objects"].is_array()) {
        error = file + ": a scene is an object with a list \"objects\"";
        return nullptr;
    }
    for (const auto& [key, value] : data.items()) {
        if (key != "name" && key != "objects") {
            error = file + ": unknown key '" + key + "'";
            return nullptr;
        }
    }
    // "levels/harbour.json" gives "harbour", unless the data has a name of its own.
    std::string name = std::filesystem::path(file).stem().string();
    if (data.contains("name")) {
        if (!data["name"].is_string()) {
            error = file + ": 'name' must be a text";
            return nullptr;
        }
        name = data["name"].get<std::string>();
    }
    // The files are read on the workers while the objects are built here.
    AssetPrefetch::ForObjects(data["objects"]);
    auto scene = std::make_unique<Scene>(name, -1);
    Builder builder(*scene);
    // One scope for all top objects, so an id must be unique across the scene's own data. Its root
    // stays null, which makes plain paths search the whole scene.
    auto scope = std::make_shared<Scope>();
    scope->file = file;
    for (const json& object : data["objects"]) {
        if (builder.BuildObject(object, nullptr, scope, 0) == nullptr) {
            error = builder.error;
            return nullptr;
        }
    }
    if (!builder.ResolveAll()) {
        error = builder.error;
        return nullptr;
    }
    return scene;
}

// Builds into a scene that already has other objects, so a failure must remove exactly what this
// call added. Waking the new objects is left to the caller.
GameObject* SceneLoader::BuildInstance(Scene& scene, const Prefab& prefab, Transform* parent,
                                       std::string& error) {
    Builder builder(scene);
    auto scope = std::make_shared<Scope>();
    scope->file = prefab.file();
    // Starts at depth 1, because this data is already the inside of a prefab.
    GameObject* root = builder.BuildObject(prefab.data(), parent, scope, 1);
    if (root != nullptr) {
        scope->root = root;
    }
    if (root == nullptr || !builder.ResolveAll()) {
        error = builder.error;
        // Nothing of a failed instance stays behind; none of it has run.
        // Children were made after their parents, so the reverse order frees leaves first.
        for (auto it = builder.created.rbegin(); it != builder.created.rend(); ++it) {
            // Release takes the object out of the scene and hands over its ownership; reset then
            // destroys it at once.
            scene.Release(**it).reset();
        }
        return nullptr;
    }
    return root;
}

namespace {
// The constant exists only so that its initialiser registers the loader during static
// initialisation. The loader is registered for any thread, so it should keep its working state in
// locals, as it does now.
const bool kPrefabLoaderRegistered = [] {
    Assets::RegisterLoader(
        Prefab::kKind,
        [](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
            // The game's own prefabs first, then those the build generates (the characters).
            const std::string own = Assets::Root() + "/prefabs";
            std::vector<std::string> folders = {own};
            if (!Assets::GeneratedRoot().empty()) {
                folders.push_back(Assets::GeneratedRoot() + "/prefabs");
            }
            std::string path;
            // A false result ends the load with the message in `error`. A true one can still leave
            // `path` empty, which the next step handles.
            if (!AssetPath::Find(folders, name, {".json"}, path, error)) {
                return nullptr;
            }
            if (path.empty()) {
                path = own + "/" + name + ".json"; // the reader says that it is missing
            }
            json data;
            if (!ReadJsonFile(path, data, error)) {
                return nullptr;
            }
            // What the prefab names is on its way before its first instance is built.
            AssetPrefetch::ForObject(data);
            // The data is moved away here, so the prefetch above has to read it first.
            return std::make_shared<Prefab>(std::move(data), path);
        },
        Assets::Threads::Any);
    return true;
}();
} // namespace
