/*
 * Builds a JSON snapshot of a run from the captured log, the stored preferences, the clock's time
 * scale and the active scene. BuildDump assembles the whole record and hands each root object to
 * DumpObject, which calls itself for the children, so the JSON nests as the scene does. Both only
 * read the state they record.
 */
#include "app/HeadlessDump.h"

#include "platform/core/Debug.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PlayerPrefs.h"

#include <nlohmann/json.hpp>

using json = nlohmann::json;

json DumpObject(const GameObject& object) {
    // Starting from an explicit array makes an object without components show [] rather than null;
    // the same goes for children, log and roots.
    json components = json::array();
    for (const auto& c : object.components()) {
        json fields = json::object();
        // Values are read through the component's reflected type, so a field that is not in
        // AllFields does not appear in the dump.
        for (const FieldInfo* field : c->GetType().AllFields()) {
            fields[field->name] = FieldCodec::GetJson(*field, *c);
        }
        components.push_back({{"type", c->GetType().name}, {"fields", fields}});
    }
    json children = json::array();
    for (int i = 0; i < object.childCount(); ++i) {
        // Children are not filtered by their active state; the two active flags written below tell
        // a reader which objects were off.
        children.push_back(DumpObject(*object.child(i)));
    }
    // A layer without a name is written as its number, so "layer" can be either a string or an
    // integer.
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
        // Any level other than Info and Warning is written as "error".
        const char* level = entry.level == LogLevel::Info      ? "info"
                            : entry.level == LogLevel::Warning ? "warning"
                                                               : "error";
        log.push_back({{"level", level}, {"text", entry.text}});
    }
    json prefs = json::object();
    for (const PreferenceStore::Entry& e : PlayerPrefs::Store()->Entries()) {
        prefs[e.key] = e.isFloat ? FieldCodec::JsonNumber(e.floatValue) : json(e.intValue);
    }
    // Stays null when there is no active scene, so the "scene" key is present either way.
    json scene = nullptr;
    if (Scene* active = runtime.activeScene()) {
        json roots = json::array();
        for (const Transform* root : active->roots()) {
            roots.push_back(DumpObject(*root->gameObject()));
        }
        scene = {
            {"name", active->name()}, {"buildIndex", active->buildIndex()}, {"objects", roots}};
    }
    // The scale is set as a float (Time::setTimeScale), so it is shown as that float: 0.3, not
    // 0.30000001192092896.
    return {{"frames", frames},
            {"timeScale", FieldCodec::JsonNumber(static_cast<float>(runtime.clock().timeScale))},
            {"log", log},
            {"prefs", prefs},
            {"scene", scene}};
}
