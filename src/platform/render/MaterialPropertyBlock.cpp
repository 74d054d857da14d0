/*
 * Keeps shader values in a flat list of entries keyed by integer id. The overloads that take a
 * name turn it into an id with Shader::PropertyToID and pass it to the id overloads, so both forms
 * reach the same entry. Reads scan the list and fall back to zero; writes replace a match or
 * append.
 */
#include "platform/render/MaterialPropertyBlock.h"

#include "platform/core/Reflection.h"
#include "platform/render/Shader.h"

#include <string>

float MaterialPropertyBlock::GetFloat(std::string_view name) const {
    return GetFloat(Shader::PropertyToID(name));
}

float MaterialPropertyBlock::GetFloat(int id) const {
    const glm::vec4* value = Find(id);
    return value != nullptr ? value->x : 0.0f;
}

glm::vec4 MaterialPropertyBlock::GetVector(std::string_view name) const {
    return GetVector(Shader::PropertyToID(name));
}

glm::vec4 MaterialPropertyBlock::GetVector(int id) const {
    const glm::vec4* value = Find(id);
    return value != nullptr ? *value : glm::vec4(0.0f);
}

const glm::vec4* MaterialPropertyBlock::Find(std::string_view name) const {
    return Find(Shader::PropertyToID(name));
}

// The pointer aims into entries_, so use it before the next Set or Clear: an append may move the
// list.
const glm::vec4* MaterialPropertyBlock::Find(int id) const {
    for (const Entry& entry : entries_) {
        if (entry.id == id) {
            return &entry.value;
        }
    }
    return nullptr;
}

void MaterialPropertyBlock::Set(std::string_view name, glm::vec4 value) {
    Set(Shader::PropertyToID(name), value);
}

void MaterialPropertyBlock::Set(int id, glm::vec4 value) {
    // Overwriting in place keeps one entry per id: setting a property twice leaves one entry
    // holding the second value.
    for (Entry& entry : entries_) {
        if (entry.id == id) {
            entry.value = value;
            return;
        }
    }
    entries_.push_back({id, value});
}

const FieldType& MaterialPropertyBlock::ReflectedFieldType() {
    static const FieldType type = [] {
        FieldType t;
        t.kind = FieldKind::Opaque;
        t.typeName = "shader overrides";
        t.describe = [](const void* field) {
            const auto* block = static_cast<const MaterialPropertyBlock*>(field);
            return "values: " + std::to_string(block->entries().size());
        };
        return t;
    }();
    return type;
}
