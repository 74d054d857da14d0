/*
 * Walks scene or prefab JSON and requests the assets it names ahead of their use. The walk only
 * collects names into a Found, using the registered field types to tell asset names from ordinary
 * text, and Found::Start then issues the requests. The collected names are pointers into the JSON,
 * so the data must stay alive and unchanged until Start returns.
 */
#include "platform/data/AssetPrefetch.h"

#include "platform/core/Asset.h"
#include "platform/core/Reflection.h"
#include "platform/data/Prefab.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using json = nlohmann::json;

namespace {

struct Request {
    const char* kind;
    const std::string* name;
};

// What one walk over the data found. Prefabs are asked for first: building the objects needs
// them at once, and each one names more assets when it arrives.
struct Found {
    std::vector<const std::string*> prefabs;
    std::vector<Request> assets;

    // Duplicates are not removed: a prefab named by ten objects is requested ten times.
    void Start() const {
        for (const std::string* name : prefabs) {
            Assets::Prefetch(Prefab::kKind, *name);
        }
        for (const Request& request : assets) {
            Assets::Prefetch(request.kind, *request.name);
        }
    }
};

// An asset field's value: a name, or for a list of assets a list of names.
void AddFieldValue(const FieldType& type, const json& value, Found& found) {
    if (type.kind == FieldKind::Asset && value.is_string()) {
        found.assets.push_back({type.assetKind, value.get_ptr<const json::string_t*>()});
    } else if (type.kind == FieldKind::List && type.element != nullptr &&
               type.element->kind == FieldKind::Asset && value.is_array()) {
        for (const json& element : value) {
            // Each element passes the same check, so an entry that is not a string is dropped
            // while the rest of the list still counts.
            AddFieldValue(*type.element, element, found);
        }
    }
}

void AddComponents(const json& components, Found& found) {
    if (!components.is_array()) {
        return;
    }
    for (const json& entry : components) {
        if (!entry.is_object()) {
            continue;
        }
        const auto type = entry.find("type");
        if (type == entry.end() || !type->is_string()) {
            continue;
        }
        const TypeInfo* info = TypeRegistry::Find(type->get_ref<const json::string_t&>());
        // Without the type's field list, nothing tells which values name assets, so the whole
        // component is skipped.
        if (info == nullptr) {
            continue;
        }
        for (const auto& [key, value] : entry.items()) {
            const FieldInfo* field = info->FindField(key);
            // Keys that match no field of the type are passed over.
            if (field != nullptr && field->type != nullptr) {
                AddFieldValue(*field->type, value, found);
            }
        }
    }
}

void AddObject(const json& object, Found& found) {
    if (!object.is_object()) {
        return;
    }
    if (const auto prefab = object.find("prefab"); prefab != object.end() && prefab->is_string()) {
        found.prefabs.push_back(prefab->get_ptr<const json::string_t*>());
    }
    if (const auto components = object.find("components"); components != object.end()) {
        AddComponents(*components, found);
    }
    if (const auto overrides = object.find("overrides");
        overrides != object.end() && overrides->is_object()) {
        // Iterating a JSON object yields its values, so the keys play no part here: from {"Body":
        // {"components": [...]}} only the inner object is seen.
        for (const json& change : *overrides) {
            if (change.is_object()) {
                if (const auto components = change.find("components"); components != change.end()) {
                    AddComponents(*components, found);
                }
            }
        }
    }
    if (const auto children = object.find("children");
        children != object.end() && children->is_array()) {
        for (const json& child : *children) {
            AddObject(child, found);
        }
    }
}

} // namespace

namespace AssetPrefetch {

void ForObject(const json& object) {
    // Checked before the walk, whose result would otherwise go unused.
    if (!Assets::CanPrefetch()) {
        return;
    }
    Found found;
    AddObject(object, found);
    found.Start();
}

void ForObjects(const json& objects) {
    if (!Assets::CanPrefetch() || !objects.is_array()) {
        return;
    }
    // One collection serves the whole list, so the prefabs of the last object are requested before
    // the other assets of the first.
    Found found;
    for (const json& object : objects) {
        AddObject(object, found);
    }
    found.Start();
}

} // namespace AssetPrefetch
