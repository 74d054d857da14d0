#include "platform/core/Reflection.h"

#include <map>

FieldValue ReadPlain(const FieldType& type, const void* field) {
    switch (type.kind) {
    case FieldKind::Bool:
        return *static_cast<const bool*>(field);
    case FieldKind::Int:
        return *static_cast<const std::int32_t*>(field);
    case FieldKind::Float:
        return *static_cast<const float*>(field);
    case FieldKind::String:
        return *static_cast<const std::string*>(field);
    case FieldKind::Vec2:
        return *static_cast<const glm::vec2*>(field);
    case FieldKind::Vec3:
        return *static_cast<const glm::vec3*>(field);
    case FieldKind::Vec4:
        return *static_cast<const glm::vec4*>(field);
    case FieldKind::Quat:
        return *static_cast<const glm::quat*>(field);
    case FieldKind::Enum:
        return static_cast<std::int32_t>(type.enumGet(field));
    default:
        return false;
    }
}

void WritePlain(const FieldType& type, void* field, const FieldValue& value) {
    switch (type.kind) {
    case FieldKind::Bool:
        *static_cast<bool*>(field) = std::get<bool>(value);
        break;
    case FieldKind::Int:
        *static_cast<std::int32_t*>(field) = std::get<std::int32_t>(value);
        break;
    case FieldKind::Float:
        *static_cast<float*>(field) = std::get<float>(value);
        break;
    case FieldKind::String:
        *static_cast<std::string*>(field) = std::get<std::string>(value);
        break;
    case FieldKind::Vec2:
        *static_cast<glm::vec2*>(field) = std::get<glm::vec2>(value);
        break;
    case FieldKind::Vec3:
        *static_cast<glm::vec3*>(field) = std::get<glm::vec3>(value);
        break;
    case FieldKind::Vec4:
        *static_cast<glm::vec4*>(field) = std::get<glm::vec4>(value);
        break;
    case FieldKind::Quat:
        *static_cast<glm::quat*>(field) = std::get<glm::quat>(value);
        break;
    case FieldKind::Enum:
        type.enumSet(field, std::get<std::int32_t>(value));
        break;
    default:
        break;
    }
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->base) {
        if (t == &other) {
            return true;
        }
    }
    return false;
}

const FieldInfo* TypeInfo::FindField(const std::string& fieldName) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->base) {
        for (const FieldInfo& f : t->fields) {
            if (f.name == fieldName) {
                return &f;
            }
        }
    }
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& methodName) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->base) {
        for (const MethodInfo& m : t->methods) {
            if (m.name == methodName) {
                return &m;
            }
        }
    }
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t != nullptr; t = t->base) {
        chain.insert(chain.begin(), t);
    }
    std::vector<const FieldInfo*> all;
    for (const TypeInfo* t : chain) {
        for (const FieldInfo& f : t->fields) {
            all.push_back(&f);
        }
    }
    return all;
}

namespace {
std::map<std::string, const TypeInfo*>& registry() {
    static std::map<std::string, const TypeInfo*> types;
    return types;
}
} // namespace

const TypeInfo* TypeRegistry::Find(const std::string& name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> all;
    for (const auto& [name, type] : registry()) {
        all.push_back(type);
    }
    return all;
}

void TypeRegistry::Add(const TypeInfo* type) {
    registry()[type->name] = type;
}
