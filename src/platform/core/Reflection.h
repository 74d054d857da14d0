// One table of fields and callable methods per component type: scene loading, delayed calls by
// name, button bindings, scenario scripts, the dump and the overlay all read it.
// A class body declares its table with REFLECT_COMPONENT from ReflectionFwd.h; this header is for
// the files that define a table (REFLECT_BEGIN) or read one.
#pragma once

#include "platform/core/Asset.h"
#include "platform/core/Object.h"
#include "platform/core/ReflectionFwd.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

class Component;
class GameObject;
class ActionEvent;
class Coroutine;
struct TypeInfo;

// Each kind's conversions (storage, scene data, scripts, text) are one table in FieldCodec.cpp,
// picked by one switch there; the developer overlay switches on the kind for its widgets. Both
// switches have no default, so -Wswitch names them when a kind is added.
enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    Enum,
    GameObjectRef,
    ComponentRef,
    Asset,
    Event,
    List,
    Opaque,
};

// The value of a plain (non-reference) field, as the loader, scripts and the dump exchange it.
using FieldValue = std::variant<bool, std::int32_t, float, std::string, glm::vec2, glm::vec3,
                                glm::vec4, glm::quat>;

// What a field holds and how to reach inside it without knowing its C++ type.
struct FieldType {
    FieldKind kind = FieldKind::Opaque;
    std::string typeName; // for messages: "float", "Ref<Transform>", "list of Transform", ...

    // ComponentRef: the referenced component type (looked up late: types register in any order).
    const TypeInfo* (*componentType)() = nullptr;
    // Asset: the asset kind, and the typed store/load of the pointer.
    const char* assetKind = nullptr;
    bool (*assetSet)(void* field, const std::shared_ptr<Asset>& asset) = nullptr;
    std::shared_ptr<Asset> (*assetGet)(const void* field) = nullptr;
    // Enum: names by value; values are read and written as 32-bit ints.
    std::vector<std::pair<std::string, int>> enumNames;
    int (*enumGet)(const void* field) = nullptr;
    void (*enumSet)(void* field, int value) = nullptr;
    // List: element type and the vector operations.
    const FieldType* element = nullptr;
    std::size_t (*listSize)(const void* field) = nullptr;
    void (*listResize)(void* field, std::size_t size) = nullptr;
    void* (*listAt)(void* field, std::size_t index) = nullptr;
    // GameObjectRef / ComponentRef: the target through the typed handle.
    void (*refSet)(void* field, Object* target) = nullptr;
    Object* (*refGet)(const void* field) = nullptr;
    // Opaque: a short description for the dump ("running", "null", ...).
    std::string (*describe)(const void* field) = nullptr;

    bool IsPlain() const { return kind <= FieldKind::Quat; }
};

struct FieldInfo {
    std::string name;
    const FieldType* type = nullptr;
    // The field's storage inside a component, or nullptr for a computed property.
    std::function<void*(Component*)> address;
    // Properties (Transform.position, ...) are plain values with a getter and a setter.
    std::function<FieldValue(Component*)> get;
    std::function<void(Component*, const FieldValue&)> set;

    // Plain values (and enums, as their number); other kinds go through the address.
    FieldValue Get(Component* c) const;
    void Set(Component* c, const FieldValue& v) const;
};

struct MethodInfo {
    std::string name;
    MethodArgument::Kind argument = MethodArgument::Kind::None;
    std::function<void(Component*, const MethodArgument&)> invoke;
};

// The per-frame hooks of a component, as bits: the runtime walks each hook's components only.
namespace FrameHook {
constexpr std::uint8_t FixedUpdate = 1;
constexpr std::uint8_t Update = 2;
constexpr std::uint8_t LateUpdate = 4;
constexpr std::uint8_t OnGUI = 8;
constexpr std::uint8_t All = FixedUpdate | Update | LateUpdate | OnGUI;
} // namespace FrameHook

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::unique_ptr<Component> (*create)() = nullptr; // nullptr for abstract types
    // The C++ class the table was built for: a component of an unlisted subclass reports its
    // base's table, and must not be judged by the base's hooks.
    const std::type_info* cppType = nullptr;
    // The FrameHook bits the class (or a base) overrides.
    std::uint8_t frameHooks = 0;
    std::vector<FieldInfo> fields;   // own fields, declared order
    std::vector<MethodInfo> methods; // own methods

    bool IsA(const TypeInfo& other) const;
    const FieldInfo* FindField(const std::string& fieldName) const;
    const MethodInfo* FindMethod(std::string_view methodName) const;
    // Base fields first, then own, each in declared order.
    std::vector<const FieldInfo*> AllFields() const;
};

class TypeRegistry {
public:
    static const TypeInfo* Find(const std::string& name);
    static std::vector<const TypeInfo*> All();
    static void Add(const TypeInfo* type);
};

// ---- field traits: which C++ types a reflected field may have ----

namespace reflection_detail {
template <class T> FieldType MakePlain(FieldKind kind, const char* name) {
    FieldType t;
    t.kind = kind;
    t.typeName = name;
    return t;
}
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
template <class T> struct IsAssetRef : std::false_type {};
template <class T> struct IsAssetRef<std::shared_ptr<T>> : std::is_base_of<Asset, T> {
    using Target = T;
};
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type { using Element = T; };
} // namespace reflection_detail

#define CHECKPOINT_PLAIN_FIELD(CppType, Kind, Name)                                                \
    template <> struct FieldTraits<CppType> {                                                      \
        static const FieldType& Type() {                                                           \
            static const FieldType t =                                                             \
                reflection_detail::MakePlain<CppType>(FieldKind::Kind, Name);                      \
            return t;                                                                              \
        }                                                                                          \
    };
CHECKPOINT_PLAIN_FIELD(bool, Bool, "bool")
CHECKPOINT_PLAIN_FIELD(std::int32_t, Int, "int")
CHECKPOINT_PLAIN_FIELD(float, Float, "float")
CHECKPOINT_PLAIN_FIELD(std::string, String, "string")
CHECKPOINT_PLAIN_FIELD(glm::vec2, Vec2, "vector2")
CHECKPOINT_PLAIN_FIELD(glm::vec3, Vec3, "vector3")
CHECKPOINT_PLAIN_FIELD(glm::vec4, Vec4, "vector4")
CHECKPOINT_PLAIN_FIELD(glm::quat, Quat, "rotation")
#undef CHECKPOINT_PLAIN_FIELD

template <class E> struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const FieldType& Type() {
        static const FieldType t = [] {
            FieldType f;
            f.kind = FieldKind::Enum;
            f.typeName = "enum";
            f.enumNames = EnumNames<E>::Get();
            f.enumGet = [](const void* p) { return static_cast<int>(*static_cast<const E*>(p)); };
            f.enumSet = [](void* p, int v) { *static_cast<E*>(p) = static_cast<E>(v); };
            return f;
        }();
        return t;
    }
};

namespace reflection_detail {
template <class T> void SetRef(FieldType& f) {
    f.refSet = [](void* p, Object* target) {
        *static_cast<Ref<T>*>(p) = Ref<T>(static_cast<T*>(target));
    };
    f.refGet = [](const void* p) -> Object* { return static_cast<const Ref<T>*>(p)->get(); };
}
} // namespace reflection_detail

template <> struct FieldTraits<Ref<GameObject>> {
    static const FieldType& Type(); // in GameObject.cpp, where GameObject is complete
};

template <class C> struct FieldTraits<Ref<C>, std::enable_if_t<!std::is_same_v<C, GameObject>>> {
    static const FieldType& Type() {
        static const FieldType t = [] {
            FieldType f;
            f.kind = FieldKind::ComponentRef;
            f.typeName = "component";
            f.componentType = [] { return &C::StaticType(); };
            reflection_detail::SetRef<C>(f);
            return f;
        }();
        return t;
    }
};

template <class A>
struct FieldTraits<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static const FieldType& Type() {
        static const FieldType t = [] {
            FieldType f;
            f.kind = FieldKind::Asset;
            f.typeName = std::string("asset ") + A::kKind;
            f.assetKind = A::kKind;
            f.assetSet = [](void* p, const std::shared_ptr<Asset>& a) {
                auto typed = std::dynamic_pointer_cast<A>(a);
                *static_cast<std::shared_ptr<A>*>(p) = typed;
                return typed != nullptr || a == nullptr;
            };
            f.assetGet = [](const void* p) -> std::shared_ptr<Asset> {
                return *static_cast<const std::shared_ptr<A>*>(p);
            };
            return f;
        }();
        return t;
    }
};

template <class E> struct FieldTraits<std::vector<E>> {
    static const FieldType& Type() {
        static const FieldType t = [] {
            FieldType f;
            f.kind = FieldKind::List;
            f.element = &FieldTraits<E>::Type();
            f.typeName = "list of " + f.element->typeName;
            f.listSize = [](const void* p) {
                return static_cast<const std::vector<E>*>(p)->size();
            };
            f.listResize = [](void* p, std::size_t n) {
                static_cast<std::vector<E>*>(p)->resize(n);
            };
            f.listAt = [](void* p, std::size_t i) -> void* {
                return &(*static_cast<std::vector<E>*>(p))[i];
            };
            return f;
        }();
        return t;
    }
};

// Types that declare `static const FieldType& ReflectedFieldType()` (events, routine handles).
template <class T> struct FieldTraits<T, std::void_t<decltype(T::ReflectedFieldType())>> {
    static const FieldType& Type() { return T::ReflectedFieldType(); }
};

// ---- building a type's table ----

template <class C> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class F> TypeBuilder& Field(const char* name, F C::*member) {
        FieldInfo field;
        field.name = name;
        field.type = &FieldTraits<F>::Type();
        field.address = [member](Component* c) -> void* { return &(static_cast<C*>(c)->*member); };
        info_.fields.push_back(std::move(field));
        return *this;
    }

    // A computed plain value, e.g. a transform's world position.
    template <class V>
    TypeBuilder& Property(const char* name, V (C::*getter)() const, void (C::*setter)(V)) {
        FieldInfo field;
        field.name = name;
        field.type = &FieldTraits<std::decay_t<V>>::Type();
        field.get = [getter](Component* c) -> FieldValue {
            return (static_cast<C*>(c)->*getter)();
        };
        field.set = [setter](Component* c, const FieldValue& v) {
            (static_cast<C*>(c)->*setter)(std::get<std::decay_t<V>>(v));
        };
        info_.fields.push_back(std::move(field));
        return *this;
    }

    TypeBuilder& Method(const char* name, void (C::*method)()) {
        return Add(name, MethodArgument::Kind::None, [method](Component* c, const MethodArgument&) {
            (static_cast<C*>(c)->*method)();
        });
    }
    TypeBuilder& Method(const char* name, void (C::*method)(std::string)) {
        return Add(name, MethodArgument::Kind::Text,
                   [method](Component* c, const MethodArgument& a) {
                       (static_cast<C*>(c)->*method)(a.text);
                   });
    }
    TypeBuilder& Method(const char* name, void (C::*method)(const std::string&)) {
        return Add(name, MethodArgument::Kind::Text,
                   [method](Component* c, const MethodArgument& a) {
                       (static_cast<C*>(c)->*method)(a.text);
                   });
    }
    TypeBuilder& Method(const char* name, void (C::*method)(float)) {
        return Add(name, MethodArgument::Kind::Number,
                   [method](Component* c, const MethodArgument& a) {
                       (static_cast<C*>(c)->*method)(static_cast<float>(a.number));
                   });
    }
    TypeBuilder& Method(const char* name, void (C::*method)(int)) {
        return Add(name, MethodArgument::Kind::Number,
                   [method](Component* c, const MethodArgument& a) {
                       (static_cast<C*>(c)->*method)(static_cast<int>(a.number));
                   });
    }
    TypeBuilder& Method(const char* name, void (C::*method)(bool)) {
        return Add(name, MethodArgument::Kind::Bool,
                   [method](Component* c, const MethodArgument& a) {
                       (static_cast<C*>(c)->*method)(a.flag);
                   });
    }
    TypeBuilder& Method(const char* name, void (C::*method)(GameObject*)) {
        return Add(name, MethodArgument::Kind::Object,
                   [method](Component* c, const MethodArgument& a) {
                       (static_cast<C*>(c)->*method)(a.object.get());
                   });
    }

private:
    TypeBuilder& Add(const char* name, MethodArgument::Kind kind,
                     std::function<void(Component*, const MethodArgument&)> invoke) {
        info_.methods.push_back({name, kind, std::move(invoke)});
        return *this;
    }

    TypeInfo& info_;
};

namespace reflection_detail {
// A hook is overridden unless its name in C still means Component's own declaration. A name
// that cannot be taken there (private, overloaded) counts as overridden: walking a component
// without work costs a call, skipping one with work would be a fault.
template <class C> constexpr std::uint8_t OverriddenFrameHooks() {
    using Plain = void (Component::*)();
    std::uint8_t hooks = 0;
    if constexpr (!requires {
                      { &C::FixedUpdate } -> std::same_as<Plain>;
                  }) {
        hooks |= FrameHook::FixedUpdate;
    }
    if constexpr (!requires {
                      { &C::Update } -> std::same_as<Plain>;
                  }) {
        hooks |= FrameHook::Update;
    }
    if constexpr (!requires {
                      { &C::LateUpdate } -> std::same_as<Plain>;
                  }) {
        hooks |= FrameHook::LateUpdate;
    }
    if constexpr (!requires {
                      { &C::OnGUI } -> std::same_as<Plain>;
                  }) {
        hooks |= FrameHook::OnGUI;
    }
    return hooks;
}

template <class C, class Base> const TypeInfo& BuildType(const char* name) {
    static TypeInfo info = [name] {
        TypeInfo t;
        t.name = name;
        t.cppType = &typeid(C);
        t.frameHooks = OverriddenFrameHooks<C>();
        if constexpr (!std::is_same_v<Base, void>) {
            t.base = &Base::StaticType();
        }
        if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>) {
            t.create = []() -> std::unique_ptr<Component> { return std::make_unique<C>(); };
        }
        TypeBuilder<C> builder(t);
        C::Reflect(builder);
        return t;
    }();
    return info;
}
} // namespace reflection_detail

// In the source file: defines the table and registers it at start-up. The body that follows
// lists the fields and methods through `t`: { t.Field("speed", &Type::speed); }
#define REFLECT_BEGIN(Type, Base)                                                                  \
    const TypeInfo& Type::StaticType() {                                                           \
        return reflection_detail::BuildType<Type, Base>(#Type);                                    \
    }                                                                                              \
    namespace {                                                                                    \
    const bool kRegistered##Type = (TypeRegistry::Add(&Type::StaticType()), true);                 \
    }                                                                                              \
    void Type::Reflect([[maybe_unused]] TypeBuilder<Type>& t)
