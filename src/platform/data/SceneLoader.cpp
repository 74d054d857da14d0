#include "platform/data/SceneLoader.h"

#include "platform/core/JsonFile.h"

#include "platform/core/ActionEvent.h"
#include "platform/core/Layers.h"
#include "platform/core/Rotation.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/data/Prefab.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>

using json = nlohmann::json;

namespace {

// Prefabs may hold prefabs; a longer chain than this is a cycle in the data.
constexpr int kMaxPrefabDepth = 16;

const std::set<std::string> kObjectKeys = {"name",       "id",       "tag",      "layer",
                                           "active",     "position", "rotation", "scale",
                                           "components", "children", "prefab",   "overrides"};
const std::set<std::string> kOverrideKeys = {"tag",      "layer", "active",     "position",
                                             "rotation", "scale", "components", "name"};

// Where the references of one piece of data resolve: a prefab's data sees only its own
// instance (paths from the instance root, its own ids); scene data sees the whole scene.
struct Scope {
    GameObject* root = nullptr;
    std::map<std::string, GameObject*> ids;
    std::string file;
};

struct PendingField {
    Component* component;
    const FieldInfo* field;
    json value;
    std::shared_ptr<Scope> scope;
};

std::string Describe(const json& value) {
    std::string text = value.dump();
    return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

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
    bool ReadInto(const FieldType& type, void* address, const json& value, const Scope& scope,
                  std::string& message);
    bool ToPlain(const FieldType& type, const json& value, FieldValue& out, std::string& message);
    GameObject* ResolveObject(const Scope& scope, const std::string& reference,
                              std::string& message);
    bool ReadEvent(ActionEvent& event, const json& value, const Scope& scope, std::string& message);

    Scene& scene_;
    std::vector<PendingField> pending_;
};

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

bool ReadVector(const json& value, int size, float* out) {
    if (!value.is_array() || static_cast<int>(value.size()) != size) {
        return false;
    }
    for (int i = 0; i < size; ++i) {
        if (!value[static_cast<std::size_t>(i)].is_number()) {
            return false;
        }
        out[i] = value[static_cast<std::size_t>(i)].get<float>();
    }
    return true;
}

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
        int number = -1;
        if (layer.is_string()) {
            number = Layers::NameToLayer(layer.get<std::string>());
        } else if (layer.is_number_integer()) {
            number = layer.get<int>();
        }
        if (number < 0 || number > 31) {
            return Fail(scope.file, &object, "unknown layer " + Describe(layer));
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
    Transform& transform = *object.transform();
    if (data.contains("position")) {
        glm::vec3 p;
        if (!ReadVector(data["position"], 3, &p.x)) {
            return Fail(scope.file, &object, "'position' must be [x, y, z]");
        }
        transform.setLocalPosition(p);
    }
    if (data.contains("rotation")) {
        const json& r = data["rotation"];
        glm::vec3 euler;
        glm::vec4 q;
        if (ReadVector(r, 3, &euler.x)) {
            transform.setLocalRotation(Rotation::FromEuler(euler));
        } else if (ReadVector(r, 4, &q.x)) {
            transform.setLocalRotation(glm::quat(q.w, q.x, q.y, q.z));
        } else {
            return Fail(scope.file, &object,
                        "'rotation' must be Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
        }
    }
    if (data.contains("scale")) {
        glm::vec3 s;
        if (!ReadVector(data["scale"], 3, &s.x)) {
            return Fail(scope.file, &object, "'scale' must be [x, y, z]");
        }
        transform.setLocalScale(s);
    }
    return true;
}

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
        if (type == &Transform::StaticType()) {
            component = object.transform();
        } else if (mergeIntoExisting) {
            for (const auto& existing : object.components()) {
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

bool Builder::ApplyOverrides(GameObject& instance, const json& overrides,
                             const std::shared_ptr<Scope>& scope) {
    if (!overrides.is_object()) {
        return Fail(scope->file, &instance, "'overrides' must map child paths to changes");
    }
    for (const auto& [path, change] : overrides.items()) {
        GameObject* target = &instance;
        if (path != ".") {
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

GameObject* Builder::BuildObject(const json& data, Transform* parent,
                                 const std::shared_ptr<Scope>& scope, int depth) {
    if (!data.is_object()) {
        Fail(scope->file, parent ? parent->gameObject() : nullptr,
             "an object must be a JSON object, found " + Describe(data));
        return nullptr;
    }
    GameObject* object = nullptr;
    if (data.contains("prefab")) {
        if (!data["prefab"].is_string()) {
            Fail(scope->file, nullptr, "'prefab' must name a prefab");
            return nullptr;
        }
        const std::string name = data["prefab"].get<std::string>();
        if (depth >= kMaxPrefabDepth) {
            Fail(scope->file, nullptr, "prefab '" + name + "' nests too deep (a cycle?)");
            return nullptr;
        }
        std::string loadError;
        auto prefab =
            std::dynamic_pointer_cast<Prefab>(Assets::Load(Prefab::kKind, name, loadError));
        if (!prefab) {
            Fail(scope->file, parent ? parent->gameObject() : nullptr,
                 "prefab '" + name + "': " + loadError);
            return nullptr;
        }
        auto instanceScope = std::make_shared<Scope>();
        instanceScope->file = prefab->file();
        object = BuildObject(prefab->data(), parent, instanceScope, depth + 1);
        if (object == nullptr) {
            return nullptr;
        }
        instanceScope->root = object;
        // What the using data says about the instance wins over the prefab's own values.
        std::set<std::string> allowed = kObjectKeys;
        if (!ApplyObjectProperties(*object, data, *scope, allowed)) {
            return nullptr;
        }
        if (data.contains("components") &&
            !ApplyComponents(*object, data["components"], scope, true)) {
            return nullptr;
        }
        if (data.contains("overrides") && !ApplyOverrides(*object, data["overrides"], scope)) {
            return nullptr;
        }
    } else {
        object = scene_.Adopt(std::make_unique<GameObject>(), parent);
        created.push_back(object);
        std::set<std::string> allowed = kObjectKeys;
        allowed.erase("overrides");
        if (!ApplyObjectProperties(*object, data, *scope, allowed)) {
            return nullptr;
        }
        if (data.contains("components") &&
            !ApplyComponents(*object, data["components"], scope, false)) {
            return nullptr;
        }
    }
    if (data.contains("id")) {
        if (!data["id"].is_string()) {
            Fail(scope->file, object, "'id' must be a text");
            return nullptr;
        }
        const std::string id = data["id"].get<std::string>();
        if (!scope->ids.emplace(id, object).second) {
            Fail(scope->file, object, "id '" + id + "' is used twice");
            return nullptr;
        }
    }
    if (data.contains("children")) {
        if (!data["children"].is_array()) {
            Fail(scope->file, object, "'children' must be a list");
            return nullptr;
        }
        for (const json& child : data["children"]) {
            if (BuildObject(child, object->transform(), scope, depth) == nullptr) {
                return nullptr;
            }
        }
    }
    return object;
}

GameObject* Builder::ResolveObject(const Scope& scope, const std::string& reference,
                                   std::string& message) {
    GameObject* found = nullptr;
    if (!reference.empty() && reference[0] == '#') {
        auto it = scope.ids.find(reference.substr(1));
        found = it == scope.ids.end() ? nullptr : it->second;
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

bool Builder::ToPlain(const FieldType& type, const json& value, FieldValue& out,
                      std::string& message) {
    switch (type.kind) {
    case FieldKind::Bool:
        if (!value.is_boolean()) {
            break;
        }
        out = value.get<bool>();
        return true;
    case FieldKind::Int: {
        if (!value.is_number_integer()) {
            break;
        }
        const auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max()) {
            message = "value " + Describe(value) + " is out of the 32-bit range";
            return false;
        }
        out = static_cast<std::int32_t>(v);
        return true;
    }
    case FieldKind::Float:
        if (!value.is_number()) {
            break;
        }
        out = value.get<float>();
        return true;
    case FieldKind::String:
        if (!value.is_string()) {
            break;
        }
        out = value.get<std::string>();
        return true;
    case FieldKind::Vec2: {
        glm::vec2 v;
        if (!ReadVector(value, 2, &v.x)) {
            break;
        }
        out = v;
        return true;
    }
    case FieldKind::Vec3: {
        glm::vec3 v;
        if (!ReadVector(value, 3, &v.x)) {
            break;
        }
        out = v;
        return true;
    }
    case FieldKind::Vec4: {
        glm::vec4 v;
        glm::vec3 rgb;
        if (ReadVector(value, 4, &v.x)) {
            out = v;
            return true;
        }
        if (ReadVector(value, 3, &rgb.x)) {
            out = glm::vec4(rgb, 1.0f); // a colour without alpha is opaque
            return true;
        }
        break;
    }
    case FieldKind::Quat: {
        glm::vec3 euler;
        glm::vec4 q;
        if (ReadVector(value, 3, &euler.x)) {
            out = Rotation::FromEuler(euler);
            return true;
        }
        if (ReadVector(value, 4, &q.x)) {
            out = glm::normalize(glm::quat(q.w, q.x, q.y, q.z));
            return true;
        }
        break;
    }
    case FieldKind::Enum:
        if (value.is_number_integer()) {
            out = value.get<std::int32_t>();
            return true;
        }
        if (value.is_string()) {
            for (const auto& [name, number] : type.enumNames) {
                if (name == value.get<std::string>()) {
                    out = static_cast<std::int32_t>(number);
                    return true;
                }
            }
            message = "unknown value " + Describe(value);
            return false;
        }
        break;
    default:
        break;
    }
    message = "expected " + type.typeName + ", found " + Describe(value);
    return false;
}

bool Builder::ReadEvent(ActionEvent& event, const json& value, const Scope& scope,
                        std::string& message) {
    if (!value.is_array()) {
        message = "an event is a list of {\"target\", \"method\"} bindings";
        return false;
    }
    for (const json& binding : value) {
        if (!binding.is_object() || !binding.contains("target") || !binding.contains("method") ||
            !binding["target"].is_string() || !binding["method"].is_string()) {
            message = "a binding needs \"target\" and \"method\", found " + Describe(binding);
            return false;
        }
        GameObject* target = ResolveObject(scope, binding["target"].get<std::string>(), message);
        if (target == nullptr) {
            return false;
        }
        const std::string methodName = binding["method"].get<std::string>();
        const TypeInfo* wanted = nullptr;
        if (binding.contains("type")) {
            wanted = binding["type"].is_string()
                         ? TypeRegistry::Find(binding["type"].get<std::string>())
                         : nullptr;
            if (wanted == nullptr) {
                message = "unknown component type " + Describe(binding["type"]);
                return false;
            }
        }
        ActionEvent::BoundCall call;
        for (const auto& c : target->components()) {
            if (wanted != nullptr && !c->GetType().IsA(*wanted)) {
                continue;
            }
            if (const MethodInfo* m = c->GetType().FindMethod(methodName)) {
                call.target = c.get();
                call.method = m;
                break;
            }
        }
        if (call.method == nullptr) {
            message = "no component on '" + target->path() + "' has a method '" + methodName + "'";
            return false;
        }
        const bool hasArg = binding.contains("arg");
        const json arg = hasArg ? binding["arg"] : json();
        using Kind = MethodArgument::Kind;
        call.argument.kind = call.method->argument;
        bool argOk = true;
        switch (call.method->argument) {
        case Kind::None:
            argOk = !hasArg;
            break;
        case Kind::Text:
            argOk = arg.is_string();
            if (argOk) {
                call.argument.text = arg.get<std::string>();
            }
            break;
        case Kind::Number:
            argOk = arg.is_number();
            if (argOk) {
                call.argument.number = arg.get<double>();
            }
            break;
        case Kind::Bool:
            argOk = arg.is_boolean();
            if (argOk) {
                call.argument.flag = arg.get<bool>();
            }
            break;
        case Kind::Object:
            if (arg.is_null()) {
                break;
            }
            if (!arg.is_string()) {
                argOk = false;
                break;
            }
            if (GameObject* object = ResolveObject(scope, arg.get<std::string>(), message)) {
                call.argument.object = object;
            } else {
                return false;
            }
            break;
        }
        if (!argOk) {
            message = "method '" + methodName + "' takes " +
                      (call.method->argument == Kind::None ? std::string("no argument")
                                                           : "another argument") +
                      ", found " + (hasArg ? Describe(arg) : std::string("none"));
            return false;
        }
        event.AddBoundCall(std::move(call));
    }
    return true;
}

bool Builder::ReadInto(const FieldType& type, void* address, const json& value, const Scope& scope,
                       std::string& message) {
    switch (type.kind) {
    case FieldKind::GameObjectRef:
    case FieldKind::ComponentRef: {
        if (value.is_null()) {
            type.refSet(address, nullptr);
            return true;
        }
        if (!value.is_string()) {
            message = "a reference is a path, \"#id\" or null, found " + Describe(value);
            return false;
        }
        GameObject* object = ResolveObject(scope, value.get<std::string>(), message);
        if (object == nullptr) {
            return false;
        }
        if (type.kind == FieldKind::GameObjectRef) {
            type.refSet(address, object);
            return true;
        }
        const TypeInfo& wanted = *type.componentType();
        Component* component = object->GetComponent(wanted);
        if (component == nullptr) {
            message = "'" + object->path() + "' has no " + wanted.name;
            return false;
        }
        type.refSet(address, component);
        return true;
    }
    case FieldKind::Asset: {
        if (value.is_null()) {
            type.assetSet(address, nullptr);
            return true;
        }
        if (!value.is_string()) {
            message = "an asset is named by a text, found " + Describe(value);
            return false;
        }
        std::string loadError;
        auto asset = Assets::Load(type.assetKind, value.get<std::string>(), loadError);
        if (!asset || !type.assetSet(address, asset)) {
            message = std::string(type.assetKind) + " '" + value.get<std::string>() +
                      "' does not resolve" + (loadError.empty() ? "" : ": " + loadError);
            return false;
        }
        return true;
    }
    case FieldKind::Event:
        return ReadEvent(*static_cast<ActionEvent*>(address), value, scope, message);
    case FieldKind::List: {
        if (!value.is_array()) {
            message = "expected a list, found " + Describe(value);
            return false;
        }
        type.listResize(address, value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!ReadInto(*type.element, type.listAt(address, i), value[i], scope, message)) {
                message = "[" + std::to_string(i) + "]: " + message;
                return false;
            }
        }
        return true;
    }
    case FieldKind::Opaque:
        message = "this field cannot be set from scene data";
        return false;
    default: {
        FieldValue plain;
        if (!ToPlain(type, value, plain, message)) {
            return false;
        }
        WritePlain(type, address, plain);
        return true;
    }
    }
}

bool Builder::Assign(const PendingField& p) {
    std::string message;
    bool ok;
    if (p.field->address) {
        ok = ReadInto(*p.field->type, p.field->address(p.component), p.value, *p.scope, message);
    } else {
        FieldValue plain;
        ok = ToPlain(*p.field->type, p.value, plain, message);
        if (ok) {
            p.field->Set(p.component, plain);
        }
    }
    if (!ok) {
        return Fail(p.scope->file, p.component->gameObject(),
                    "component " + p.component->GetType().name + ", field '" + p.field->name +
                        "': " + message);
    }
    return true;
}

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
    std::string name = std::filesystem::path(file).stem().string();
    if (data.contains("name")) {
        if (!data["name"].is_string()) {
            error = file + ": 'name' must be a text";
            return nullptr;
        }
        name = data["name"].get<std::string>();
    }
    auto scene = std::make_unique<Scene>(name, -1);
    Builder builder(*scene);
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

GameObject* SceneLoader::BuildInstance(Scene& scene, const Prefab& prefab, Transform* parent,
                                       std::string& error) {
    Builder builder(scene);
    auto scope = std::make_shared<Scope>();
    scope->file = prefab.file();
    GameObject* root = builder.BuildObject(prefab.data(), parent, scope, 1);
    if (root != nullptr) {
        scope->root = root;
    }
    if (root == nullptr || !builder.ResolveAll()) {
        error = builder.error;
        // Nothing of a failed instance stays behind; none of it has run.
        // Children were made after their parents, so the reverse order frees leaves first.
        for (auto it = builder.created.rbegin(); it != builder.created.rend(); ++it) {
            scene.Release(**it).reset();
        }
        return nullptr;
    }
    return root;
}

namespace {
const bool kPrefabLoaderRegistered = [] {
    Assets::RegisterLoader(
        Prefab::kKind, [](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
            const std::string path = Assets::Root() + "/prefabs/" + name + ".json";
            json data;
            if (!ReadJsonFile(path, data, error)) {
                return nullptr;
            }
            return std::make_shared<Prefab>(std::move(data), path);
        });
    return true;
}();
} // namespace
