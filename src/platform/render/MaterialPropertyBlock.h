// Named shader values (floats, vectors, colours) that one renderer draws with on top of its
// shared material: changing a block never changes the material other renderers use.
#pragma once

#include "platform/core/ReflectionFwd.h"

#include <glm/glm.hpp>

#include <string_view>
#include <vector>

class MaterialPropertyBlock {
public:
    // A float is kept as (value, 0, 0, 0); colours and vectors as they are. The forms that take
    // an id (Shader::PropertyToID) skip the name lookup: code that writes every frame uses them.
    void SetFloat(std::string_view name, float value) { Set(name, {value, 0.0f, 0.0f, 0.0f}); }
    void SetFloat(int id, float value) { Set(id, {value, 0.0f, 0.0f, 0.0f}); }
    void SetVector(std::string_view name, glm::vec4 value) { Set(name, value); }
    void SetVector(int id, glm::vec4 value) { Set(id, value); }
    void SetColor(std::string_view name, glm::vec4 value) { Set(name, value); }
    // 0 (or a zero vector) for a property the block does not hold.
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const;
    glm::vec4 GetVector(std::string_view name) const;
    glm::vec4 GetVector(int id) const;
    glm::vec4 GetColor(std::string_view name) const { return GetVector(name); }
    bool HasProperty(std::string_view name) const { return Find(name) != nullptr; }
    // The value by name or id, or nullptr; the renderer reads blocks through this.
    const glm::vec4* Find(std::string_view name) const;
    const glm::vec4* Find(int id) const;
    void Clear() { entries_.clear(); }
    bool isEmpty() const { return entries_.empty(); }

    struct Entry {
        int id; // Shader::PropertyToID of the name
        glm::vec4 value;
    };
    const std::vector<Entry>& entries() const { return entries_; }

    // A component's block shows in the dump as the count of values it holds.
    static const FieldType& ReflectedFieldType();

private:
    void Set(std::string_view name, glm::vec4 value);
    void Set(int id, glm::vec4 value);

    // A handful of entries at most: a flat list beats a map here, and copying a block (read,
    // change, write back) copies plain values.
    std::vector<Entry> entries_;
};
