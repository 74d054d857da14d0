#include "app/HeadlessDump.h"

#include "platform/core/ActionEvent.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Rotation.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PlayerPrefs.h"

#include <cmath>
#include <cstdlib>

using json = nlohmann::json;

namespace {

// A float as the shortest decimal that reads back as the same float (98.6, not 98.5999985).
json Number(float value) {
    if (!std::isfinite(value)) {
        return FormatFloat(value);
    }
    return std::strtod(FormatFloat(value).c_str(), nullptr);
}

json Vector(const float* v, int n) {
    json array = json::array();
    for (int i = 0; i < n; ++i) {
        array.push_back(Number(v[i]));
    }
    return array;
}

json PlainToJson(const FieldValue& value) {
    struct Visitor {
        json operator()(bool b) const { return b; }
        json operator()(std::int32_t i) const { return i; }
        json operator()(float f) const { return Number(f); }
        json operator()(const std::string& s) const { return s; }
        json operator()(const glm::vec2& v) const { return Vector(&v.x, 2); }
        json operator()(const glm::vec3& v) const { return Vector(&v.x, 3); }
        json operator()(const glm::vec4& v) const { return Vector(&v.x, 4); }
        json operator()(const glm::quat& q) const {
            const glm::vec3 e = Rotation::ToEuler(q);
            return Vector(&e.x, 3);
        }
    };
    return std::visit(Visitor{}, value);
}

json ValueToJson(const FieldType& type, void* address) {
    switch (type.kind) {
    case FieldKind::GameObjectRef:
    case FieldKind::ComponentRef: {
        const GameObject* object = ReferencedObject(type, address);
        return object != nullptr ? json(object->path()) : json(nullptr);
    }
    case FieldKind::Asset: {
        auto asset = type.assetGet(address);
        return asset ? json(asset->name()) : json(nullptr);
    }
    case FieldKind::Event: {
        json bindings = json::array();
        for (const auto& call : static_cast<ActionEvent*>(address)->boundCalls()) {
            Component* target = call.target.get();
            bindings.push_back({{"target", target ? json(target->gameObject()->path()) : json()},
                                {"method", call.method->name}});
        }
        return bindings;
    }
    case FieldKind::List: {
        json items = json::array();
        const std::size_t size = type.listSize(address);
        for (std::size_t i = 0; i < size; ++i) {
            items.push_back(ValueToJson(*type.element, type.listAt(address, i)));
        }
        return items;
    }
    case FieldKind::Opaque:
        return type.describe ? json(type.describe(address)) : json(nullptr);
    default:
        return PlainToJson(ReadPlain(type, address));
    }
}

json FieldToJson(const FieldInfo& field, Component& component) {
    if (!field.address) {
        return PlainToJson(field.Get(&component));
    }
    return ValueToJson(*field.type, field.address(&component));
}

} // namespace

json DumpObject(const GameObject& object) {
    json components = json::array();
    for (const auto& c : object.components()) {
        json fields = json::object();
        for (const FieldInfo* field : c->GetType().AllFields()) {
            fields[field->name] = FieldToJson(*field, *c);
        }
        components.push_back({{"type", c->GetType().name}, {"fields", fields}});
    }
    json children = json::array();
    for (int i = 0; i < object.childCount(); ++i) {
        children.push_back(DumpObject(*object.child(i)));
    }
    const std::string layerName = Layers::LayerToName(object.layer());
    return {{"name", object.name()},
            {"tag", object.tag()},
            {"layer", layerName.empty() ? json(object.layer()) : json(layerName)},
            {"active", object.activeSelf()},
            {"activeInHierarchy", object.activeInHierarchy()},
            {"components", components},
            {"children", children}};
}

json BuildDump(Runtime& runtime, std::uint64_t frames) {
    json log = json::array();
    for (const LogEntry& entry : Debug::Captured()) {
        const char* level = entry.level == LogLevel::Info      ? "info"
                            : entry.level == LogLevel::Warning ? "warning"
                                                               : "error";
        log.push_back({{"level", level}, {"text", entry.text}});
    }
    json prefs = json::object();
    for (const PreferenceStore::Entry& e : PlayerPrefs::Store()->Entries()) {
        prefs[e.key] = e.isFloat ? Number(e.floatValue) : json(e.intValue);
    }
    json scene = nullptr;
    if (Scene* active = runtime.activeScene()) {
        json roots = json::array();
        for (const Transform* root : active->roots()) {
            roots.push_back(DumpObject(*root->gameObject()));
        }
        scene = {
            {"name", active->name()}, {"buildIndex", active->buildIndex()}, {"objects", roots}};
    }
    return {{"frames", frames},
            {"timeScale", runtime.clock().timeScale},
            {"log", log},
            {"prefs", prefs},
            {"scene", scene}};
}
