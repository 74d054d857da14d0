// What a component's class body needs of the reflection tables: the names, and REFLECT_COMPONENT.
// The tables themselves and the builders that fill them are in Reflection.h, which only the
// files that define or read a table include.
#pragma once

#include "platform/core/Object.h"

#include <string>
#include <utility>
#include <vector>

class GameObject;
struct TypeInfo;
struct FieldType;
struct MethodInfo;
template <class C> class TypeBuilder;
// Which C++ types a reflected field may have; specialised in Reflection.h and beside odd types.
template <class T, class = void> struct FieldTraits;

// The one argument a method called by name may take.
struct MethodArgument {
    enum class Kind { None, Text, Number, Bool, Object } kind = Kind::None;
    std::string text;
    double number = 0.0;
    bool flag = false;
    Ref<GameObject> object;
};

// The names of an enum's values for reflected fields; specialised beside the enum.
template <class T> struct EnumNames {
    static std::vector<std::pair<std::string, int>> Get() { return {}; }
};

// In the class body: declares the type's table. Follow it with an access specifier.
#define REFLECT_COMPONENT(Type)                                                                    \
public:                                                                                            \
    static const TypeInfo& StaticType();                                                           \
    const TypeInfo& GetType() const override {                                                     \
        return StaticType();                                                                       \
    }                                                                                              \
    static void Reflect(TypeBuilder<Type>& t);
