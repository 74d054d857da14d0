#include "platform/render/MaterialPropertyBlock.h"

float MaterialPropertyBlock::GetFloat(std::string_view name) const {
    const glm::vec4* value = Find(name);
    return value != nullptr ? value->x : 0.0f;
}

glm::vec4 MaterialPropertyBlock::GetVector(std::string_view name) const {
    const glm::vec4* value = Find(name);
    return value != nullptr ? *value : glm::vec4(0.0f);
}

const glm::vec4* MaterialPropertyBlock::Find(std::string_view name) const {
    for (const Entry& entry : entries_) {
        if (entry.name == name) {
            return &entry.value;
        }
    }
    return nullptr;
}

void MaterialPropertyBlock::Set(std::string_view name, glm::vec4 value) {
    for (Entry& entry : entries_) {
        if (entry.name == name) {
            entry.value = value;
            return;
        }
    }
    entries_.push_back({std::string(name), value});
}
