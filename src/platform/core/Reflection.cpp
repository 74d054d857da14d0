/*
 * Reads and writes component fields, and finds fields, methods and types by name. Member lookups
 * climb from the type through its bases, so a derived entry hides a base one of the same name.
 */
#include "platform/core/Reflection.h"

#include "platform/core/FieldCodec.h"

#include <map>

FieldValue FieldInfo::Get(Component* c) const {
    // A computed property has no address, so its getter must be set: calling an empty
    // std::function throws.
    return address ? FieldCodec::Read(*type, address(c)) : get(c);
}

void FieldInfo::Set(Component* c, const FieldValue& v) const {
    if (address) {
        FieldCodec::Write(*type, address(c), v);
    } else {
        set(c, v);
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

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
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
        // Inserting at the front reverses the walk: visiting C, B, A leaves A, B, C.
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
    // Built on the first call, because Add runs from static initialisers in several source files,
    // whose order is not fixed.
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
    // Only the pointer is kept, so the table must stay alive; a second type of the same name
    // replaces the first.
    registry()[type->name] = type;
}
