// Named shader values (floats, vectors, colours) that one renderer draws with on top of its
// shared material: changing a block never changes the material other renderers use.
#pragma once

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

class MaterialPropertyBlock {
public:
    // A float is kept as (value, 0, 0, 0); colours and vectors as they are.
    void SetFloat(std::string_view name, float value) { Set(name, {value, 0.0f, 0.0f, 0.0f}); }
    void SetVector(std::string_view name, glm::vec4 value) { Set(name, value); }
    void SetColor(std::string_view name, glm::vec4 value) { Set(name, value); }
    // 0 (or a zero vector) for a name the block does not hold.
    float GetFloat(std::string_view name) const;
    glm::vec4 GetVector(std::string_view name) const;
    glm::vec4 GetColor(std::string_view name) const { return GetVector(name); }
    bool HasProperty(std::string_view name) const { return Find(name) != nullptr; }
    // The value by name, or nullptr; the renderer reads blocks through this.
    const glm::vec4* Find(std::string_view name) const;
    void Clear() { entries_.clear(); }
    bool isEmpty() const { return entries_.empty(); }

    struct Entry {
        std::string name;
        glm::vec4 value;
    };
    const std::vector<Entry>& entries() const { return entries_; }

private:
    void Set(std::string_view name, glm::vec4 value);

    // A handful of entries at most: a flat list beats a map here.
    std::vector<Entry> entries_;
};
