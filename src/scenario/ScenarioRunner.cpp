#include "scenario/ScenarioRunner.h"
#include "platform/ui/PointerEventQueue.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Rotation.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"

#include <algorithm>
#include <cmath>

namespace {

std::string Quote(const std::string& text) {
    return "\"" + text + "\"";
}

std::string Show(const FieldValue& value) {
    struct Visitor {
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int32_t i) const { return FormatInt(i); }
        std::string operator()(float f) const { return FormatFloat(f); }
        std::string operator()(const std::string& s) const { return Quote(s); }
        std::string operator()(const glm::vec2& v) const {
            return FormatFloat(v.x) + " " + FormatFloat(v.y);
        }
        std::string operator()(const glm::vec3& v) const {
            return FormatFloat(v.x) + " " + FormatFloat(v.y) + " " + FormatFloat(v.z);
        }
        std::string operator()(const glm::vec4& v) const {
            return FormatFloat(v.x) + " " + FormatFloat(v.y) + " " + FormatFloat(v.z) + " " +
                   FormatFloat(v.w);
        }
        std::string operator()(const glm::quat& q) const { return (*this)(Rotation::ToEuler(q)); }
    };
    return std::visit(Visitor{}, value);
}

std::string Show(const ScriptValue& value) {
    switch (value.kind) {
    case ScriptValue::Kind::Bool:
        return value.boolean ? "true" : "false";
    case ScriptValue::Kind::Number:
        return FormatDouble(value.number);
    case ScriptValue::Kind::Text:
        return Quote(value.text);
    case ScriptValue::Kind::Numbers: {
        std::string text;
        for (double n : value.numbers) {
            text += (text.empty() ? "" : " ") + FormatDouble(n);
        }
        return text;
    }
    }
    return "?";
}

int MemberIndex(const std::string& member) {
    static const std::string xyzw = "xyzw";
    static const std::string rgba = "rgba";
    if (member.size() != 1) {
        return -1;
    }
    const std::size_t i = xyzw.find(member[0]);
    if (i != std::string::npos) {
        return static_cast<int>(i);
    }
    const std::size_t j = rgba.find(member[0]);
    return j == std::string::npos ? -1 : static_cast<int>(j);
}

int Dimension(FieldKind kind) {
    switch (kind) {
    case FieldKind::Vec2:
        return 2;
    case FieldKind::Vec3:
        return 3;
    case FieldKind::Vec4:
        return 4;
    default:
        return 0;
    }
}

float* Components(FieldValue& value) {
    if (auto* v2 = std::get_if<glm::vec2>(&value)) {
        return &v2->x;
    }
    if (auto* v3 = std::get_if<glm::vec3>(&value)) {
        return &v3->x;
    }
    if (auto* v4 = std::get_if<glm::vec4>(&value)) {
        return &v4->x;
    }
    return nullptr;
}

// A field's value (or one component of it) as a plain value, with a kind to compare against.
struct Target {
    const FieldInfo* field = nullptr;
    FieldValue whole;
    int member = -1; // component index inside a vector, or -1 for the whole value
};

} // namespace

std::uint64_t ScenarioRunner::FrameOf(const ScriptTime& time, double frameTime) {
    if (time.isFrame) {
        return static_cast<std::uint64_t>(time.frame);
    }
    // Run time of frame n is n * frameTime; a hair of tolerance keeps 1s at frame 60 exactly.
    const double frames = std::ceil(time.seconds / frameTime - 1e-9);
    return frames <= 0 ? 0 : static_cast<std::uint64_t>(frames);
}

ScenarioRunner::ScenarioRunner(ScenarioScript script, double frameTime)
    : script_(std::move(script)) {
    for (const ScriptLine& line : script_.lines) {
        timeline_.push_back({FrameOf(line.time, frameTime), &line});
    }
    std::stable_sort(timeline_.begin(), timeline_.end(),
                     [](const Timed& a, const Timed& b) { return a.frame < b.frame; });
    for (const Timed& t : timeline_) {
        lastFrame_ = std::max(lastFrame_, t.frame);
    }
}

void ScenarioRunner::Fail(const ScriptLine& line, const std::string& message) {
    if (failure_.empty()) {
        failure_ = "line " + std::to_string(line.lineNumber) + ", frame " + std::to_string(frame_) +
                   ": " + line.source + ": " + message;
    }
}

bool IsExpectation(ScriptAction action) {
    return action >= ScriptAction::ExpectActive;
}

void ScenarioRunner::BeforeFrame(std::uint64_t frame) {
    frame_ = frame;
    for (const Ref<GameObject>& dragged : pendingEndDrags_) {
        PointerEventQueue::Push(Runtime::Current(), {PointerEventKind::EndDrag, dragged, {}});
    }
    pendingEndDrags_.clear();
    for (std::size_t i = next_; i < timeline_.size() && timeline_[i].frame <= frame; ++i) {
        if (!failed() && !IsExpectation(timeline_[i].line->action)) {
            Apply(*timeline_[i].line);
        }
    }
}

void ScenarioRunner::AfterFrame(std::uint64_t frame) {
    frame_ = frame;
    while (next_ < timeline_.size() && timeline_[next_].frame <= frame) {
        const ScriptLine& line = *timeline_[next_].line;
        if (!failed() && IsExpectation(line.action)) {
            Check(line);
        }
        ++next_;
    }
}

GameObject* ScenarioRunner::Resolve(const ScriptLine& line, const Address& address) {
    Scene* scene = Runtime::Current().activeScene();
    if (scene == nullptr) {
        Fail(line, "no scene is loaded");
        return nullptr;
    }
    GameObject* object = nullptr;
    const TypeInfo* rootType = nullptr;
    if (address.byType) {
        rootType = TypeRegistry::Find(address.typeName);
        if (rootType == nullptr) {
            Fail(line, "unknown component type '" + address.typeName + "'");
            return nullptr;
        }
        for (const auto& candidate : scene->objects()) {
            if (candidate->GetComponent(*rootType) != nullptr) {
                object = candidate.get();
                break;
            }
        }
        if (object == nullptr) {
            Fail(line, "no object has a " + address.typeName);
            return nullptr;
        }
    } else {
        std::string path;
        for (const std::string& part : address.path) {
            path += (path.empty() ? "" : "/") + part;
        }
        object = scene->FindByPath(path);
        if (object == nullptr) {
            Fail(line, "address '" + address.text + "' does not resolve: no object '" + path + "'");
            return nullptr;
        }
    }

    // A list reached by a field step, waiting for its [i].
    const FieldType* listType = nullptr;
    void* listAddress = nullptr;
    auto isReference = [](const FieldType& type) {
        return type.kind == FieldKind::GameObjectRef || type.kind == FieldKind::ComponentRef;
    };

    for (const AddressStep& step : address.steps) {
        const std::string where = "address '" + address.text + "'";
        if (listType != nullptr && step.kind != AddressStep::Kind::Index) {
            Fail(line, where + ": a list needs [i] next");
            return nullptr;
        }
        switch (step.kind) {
        case AddressStep::Kind::Field: {
            const FieldInfo* field = nullptr;
            Component* owner = nullptr;
            // The @Type's own component is searched first, then the rest of the object.
            if (rootType != nullptr) {
                owner = object->GetComponent(*rootType);
                field = owner->GetType().FindField(step.name);
            }
            for (std::size_t i = 0; field == nullptr && i < object->components().size(); ++i) {
                owner = object->components()[i].get();
                field = owner->GetType().FindField(step.name);
            }
            rootType = nullptr;
            if (field == nullptr || !field->address) {
                Fail(line, where + ": no component on '" + object->name() +
                               "' has a reference field '" + step.name + "'");
                return nullptr;
            }
            void* storage = field->address(owner);
            if (field->type->kind == FieldKind::List && isReference(*field->type->element)) {
                listType = field->type;
                listAddress = storage;
                break;
            }
            if (!isReference(*field->type)) {
                Fail(line, where + ": field '" + step.name + "' is not a reference");
                return nullptr;
            }
            object = ReferencedObject(*field->type, storage);
            if (object == nullptr) {
                Fail(line, where + ": field '" + step.name + "' is empty");
                return nullptr;
            }
            break;
        }
        case AddressStep::Kind::Index: {
            if (listType == nullptr) {
                Fail(line, where + ": [" + std::to_string(step.index) + "] needs a list field");
                return nullptr;
            }
            const std::size_t size = listType->listSize(listAddress);
            if (static_cast<std::size_t>(step.index) >= size) {
                Fail(line, where + ": index " + std::to_string(step.index) +
                               " is outside the list of " + std::to_string(size));
                return nullptr;
            }
            object =
                ReferencedObject(*listType->element, listType->listAt(listAddress, step.index));
            listType = nullptr;
            if (object == nullptr) {
                Fail(line, where + ": element " + std::to_string(step.index) + " is empty");
                return nullptr;
            }
            break;
        }
        case AddressStep::Kind::ChildName: {
            Transform* child = object->transform()->Find(step.name);
            if (child == nullptr) {
                Fail(line, where + ": '" + object->name() + "' has no child '" + step.name + "'");
                return nullptr;
            }
            object = child->gameObject();
            rootType = nullptr;
            break;
        }
        case AddressStep::Kind::ChildIndex: {
            GameObject* child = object->child(step.index);
            if (child == nullptr) {
                Fail(line, where + ": '" + object->name() + "' has no child #" +
                               std::to_string(step.index));
                return nullptr;
            }
            object = child;
            rootType = nullptr;
            break;
        }
        }
    }
    if (listType != nullptr) {
        Fail(line, "address '" + address.text + "' ends at a list; add [i]");
        return nullptr;
    }
    return object;
}

Component* ScenarioRunner::ComponentOf(const ScriptLine& line, GameObject& object,
                                       const std::string& typeName) {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (type == nullptr) {
        Fail(line, "unknown component type '" + typeName + "'");
        return nullptr;
    }
    Component* component = object.GetComponent(*type);
    if (component == nullptr) {
        Fail(line, "'" + object.name() + "' has no " + typeName);
    }
    return component;
}

Component* ScenarioRunner::WithField(GameObject& object, const std::string& name, int kind,
                                     const FieldInfo** field) {
    for (const auto& c : object.components()) {
        const FieldInfo* f = c->GetType().FindField(name);
        if (f != nullptr && static_cast<int>(f->type->kind) == kind) {
            *field = f;
            return c.get();
        }
    }
    return nullptr;
}

namespace {

// Reads `member` of a field; false with a message when the field has no such member.
bool ReadTarget(Component& c, const FieldInfo& field, const MemberPath& path, Target& out,
                std::string& message) {
    if (!field.type->IsPlain() && field.type->kind != FieldKind::Enum) {
        message = "field '" + field.name + "' (" + field.type->typeName +
                  ") cannot be read or written by a script";
        return false;
    }
    out.field = &field;
    out.whole = field.Get(&c);
    if (path.members.empty()) {
        return true;
    }
    if (path.members.size() == 1 && Dimension(field.type->kind) > 0) {
        const int index = MemberIndex(path.members[0]);
        if (index >= 0 && index < Dimension(field.type->kind)) {
            out.member = index;
            return true;
        }
    }
    message = "field '" + field.name + "' has no member '" + path.members[0] + "'";
    return false;
}

// Converts a script value to the field's kind (or to one float for a member).
bool Convert(const ScriptValue& value, const Target& target, FieldValue& out,
             std::string& message) {
    const FieldKind kind = target.field->type->kind;
    const bool number = value.kind == ScriptValue::Kind::Number;
    if (target.member >= 0) {
        if (!number) {
            message = "expected a number";
            return false;
        }
        out = target.whole;
        Components(out)[target.member] = static_cast<float>(value.number);
        return true;
    }
    switch (kind) {
    case FieldKind::Bool:
        if (value.kind == ScriptValue::Kind::Bool) {
            out = value.boolean;
            return true;
        }
        break;
    case FieldKind::Int:
    case FieldKind::Enum:
        if (number && value.isInteger) {
            out = static_cast<std::int32_t>(value.number);
            return true;
        }
        if (kind == FieldKind::Enum && value.kind == ScriptValue::Kind::Text) {
            for (const auto& [name, v] : target.field->type->enumNames) {
                if (name == value.text) {
                    out = static_cast<std::int32_t>(v);
                    return true;
                }
            }
        }
        break;
    case FieldKind::Float:
        if (number) {
            out = static_cast<float>(value.number);
            return true;
        }
        break;
    case FieldKind::String:
        if (value.kind == ScriptValue::Kind::Text) {
            out = value.text;
            return true;
        }
        break;
    case FieldKind::Vec2:
    case FieldKind::Vec3:
    case FieldKind::Vec4:
        if (value.kind == ScriptValue::Kind::Numbers &&
            static_cast<int>(value.numbers.size()) == Dimension(kind)) {
            out = target.whole;
            for (int i = 0; i < Dimension(kind); ++i) {
                Components(out)[i] = static_cast<float>(value.numbers[static_cast<std::size_t>(i)]);
            }
            return true;
        }
        break;
    case FieldKind::Quat:
        if (value.kind == ScriptValue::Kind::Numbers && value.numbers.size() == 3) {
            out = Rotation::FromEuler(
                glm::vec3(value.numbers[0], value.numbers[1], value.numbers[2]));
            return true;
        }
        break;
    default:
        break;
    }
    message = "a " + target.field->type->typeName + " field cannot take " + Show(value);
    return false;
}

bool Near(float a, float b, double tolerance) {
    return std::abs(a - b) <= tolerance;
}

// The member or whole value compared with tolerance for numbers.
bool Matches(const Target& target, const FieldValue& expected, double tolerance) {
    if (target.member >= 0) {
        FieldValue found = target.whole;
        FieldValue want = expected;
        return Near(Components(found)[target.member], Components(want)[target.member], tolerance);
    }
    if (const auto* f = std::get_if<float>(&target.whole)) {
        return Near(*f, std::get<float>(expected), tolerance);
    }
    FieldValue found = target.whole;
    FieldValue want = expected;
    if (float* a = Components(found)) {
        const float* b = Components(want);
        for (int i = 0; i < Dimension(target.field->type->kind); ++i) {
            if (!Near(a[i], b[i], tolerance)) {
                return false;
            }
        }
        return true;
    }
    if (const auto* q = std::get_if<glm::quat>(&found)) {
        // Rotations match when they turn things the same way (q and -q are one rotation).
        return std::abs(glm::dot(*q, std::get<glm::quat>(want))) >= 1.0 - tolerance;
    }
    return found == want;
}

std::string ShowTarget(const Target& target) {
    if (target.member >= 0) {
        FieldValue copy = target.whole;
        return FormatFloat(Components(copy)[target.member]);
    }
    return Show(target.whole);
}

} // namespace

void ScenarioRunner::Apply(const ScriptLine& line) {
    Runtime& runtime = Runtime::Current();
    switch (line.action) {
    case ScriptAction::Click:
    case ScriptAction::Drag: {
        GameObject* object = Resolve(line, line.address);
        if (object == nullptr) {
            return;
        }
        if (line.action == ScriptAction::Click) {
            // A tap: press, release, click, as a finger on the screen gives them.
            for (PointerEventKind kind :
                 {PointerEventKind::Down, PointerEventKind::Up, PointerEventKind::Click}) {
                PointerEventQueue::Push(runtime, {kind, object, {}});
            }
        } else {
            PointerEventData data;
            data.delta = glm::vec2(static_cast<float>(line.amount), 0.0f);
            PointerEventQueue::Push(runtime, {PointerEventKind::Drag, object, data});
            // A finger lifts after it has moved: the end of the drag comes with the next frame,
            // so whatever follows the handle in this frame's update has seen the movement.
            pendingEndDrags_.push_back(object);
        }
        return;
    }
    case ScriptAction::Key: {
        const KeyCode key = KeyCodeFromName(line.name);
        if (key == KeyCode::None) {
            Fail(line, "unknown key '" + line.name + "'");
            return;
        }
        runtime.Get<InputState>().QueueEvent(
            {line.down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, key, "", 0.0f});
        return;
    }
    case ScriptAction::Button:
        runtime.Get<InputState>().QueueEvent(
            {line.down ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp, KeyCode::None,
             line.name, 0.0f});
        return;
    case ScriptAction::Axis:
        runtime.Get<InputState>().QueueEvent(
            {InputEvent::Kind::Axis, KeyCode::None, line.name, static_cast<float>(line.amount)});
        return;
    case ScriptAction::Scroll:
        runtime.Get<InputState>().QueueEvent(
            {InputEvent::Kind::Scroll, KeyCode::None, "", static_cast<float>(line.amount)});
        return;
    case ScriptAction::Call: {
        GameObject* object = Resolve(line, line.address);
        Component* c = object ? ComponentOf(line, *object, line.member.typeName) : nullptr;
        if (c == nullptr) {
            return;
        }
        const MethodInfo* method = c->GetType().FindMethod(line.member.name);
        if (method == nullptr) {
            Fail(line, line.member.typeName + " has no method '" + line.member.name + "'");
            return;
        }
        MethodArgument arg;
        arg.kind = method->argument;
        using Kind = MethodArgument::Kind;
        const auto& given = line.argument;
        bool ok = true;
        switch (method->argument) {
        case Kind::None:
            ok = !given;
            break;
        case Kind::Text:
            ok = given && given->kind == CallArgument::Kind::Text;
            arg.text = ok ? given->value.text : "";
            break;
        case Kind::Number:
            ok = given && given->kind == CallArgument::Kind::Number;
            arg.number = ok ? given->value.number : 0.0;
            break;
        case Kind::Bool:
            ok = given && given->kind == CallArgument::Kind::Bool;
            arg.flag = ok && given->value.boolean;
            break;
        case Kind::Object:
            ok = given && given->kind == CallArgument::Kind::Object;
            if (ok) {
                GameObject* target = Resolve(line, given->object);
                if (target == nullptr) {
                    return;
                }
                arg.object = target;
            }
            break;
        }
        if (!ok) {
            Fail(line,
                 "the argument does not fit " + line.member.typeName + "." + line.member.name);
            return;
        }
        method->invoke(c, arg);
        return;
    }
    case ScriptAction::SetField: {
        GameObject* object = Resolve(line, line.address);
        Component* c = object ? ComponentOf(line, *object, line.member.typeName) : nullptr;
        if (c == nullptr) {
            return;
        }
        const FieldInfo* field = c->GetType().FindField(line.member.name);
        if (field == nullptr) {
            Fail(line, line.member.typeName + " has no field '" + line.member.name + "'");
            return;
        }
        Target target;
        FieldValue value;
        std::string message;
        if (!ReadTarget(*c, *field, line.member, target, message) ||
            !Convert(line.value, target, value, message)) {
            Fail(line, message);
            return;
        }
        field->Set(c, value);
        return;
    }
    case ScriptAction::SetPref:
        if (line.prefType == PrefType::Int) {
            PlayerPrefs::SetInt(line.name, static_cast<std::int32_t>(line.value.number));
        } else {
            PlayerPrefs::SetFloat(line.name, static_cast<float>(line.value.number));
        }
        return;
    default:
        return;
    }
}

void ScenarioRunner::Check(const ScriptLine& line) {
    switch (line.action) {
    case ScriptAction::ExpectActive: {
        GameObject* object = Resolve(line, line.address);
        if (object != nullptr && object->activeSelf() != line.active) {
            Fail(line, std::string("expected active ") + (line.active ? "true" : "false") +
                           ", found " + (object->activeSelf() ? "true" : "false"));
        }
        return;
    }
    case ScriptAction::ExpectText:
    case ScriptAction::ExpectFill:
    case ScriptAction::ExpectColor: {
        GameObject* object = Resolve(line, line.address);
        if (object == nullptr) {
            return;
        }
        const FieldInfo* field = nullptr;
        const char* name = line.action == ScriptAction::ExpectText   ? "text"
                           : line.action == ScriptAction::ExpectFill ? "fillAmount"
                                                                     : "color";
        const FieldKind kind = line.action == ScriptAction::ExpectText   ? FieldKind::String
                               : line.action == ScriptAction::ExpectFill ? FieldKind::Float
                                                                         : FieldKind::Vec4;
        Component* c = WithField(*object, name, static_cast<int>(kind), &field);
        if (c == nullptr) {
            Fail(line, "'" + object->name() + "' has no component with a field '" + name + "'");
            return;
        }
        const FieldValue found = field->Get(c);
        if (line.action == ScriptAction::ExpectText) {
            if (std::get<std::string>(found) != line.text) {
                Fail(line, "expected " + Quote(line.text) + ", found " + Show(found));
            }
        } else if (line.action == ScriptAction::ExpectFill) {
            if (!Near(std::get<float>(found), static_cast<float>(line.amount),
                      kScenarioFieldTolerance)) {
                Fail(line, "expected " + FormatDouble(line.amount) + ", found " + Show(found));
            }
        } else {
            const glm::vec4 colour = std::get<glm::vec4>(found);
            for (int i = 0; i < 4; ++i) {
                if (!Near(colour[i], static_cast<float>(line.color[static_cast<std::size_t>(i)]),
                          kScenarioColorTolerance)) {
                    Fail(line, "expected " + FormatDouble(line.color[0]) + " " +
                                   FormatDouble(line.color[1]) + " " + FormatDouble(line.color[2]) +
                                   " " + FormatDouble(line.color[3]) + ", found " + Show(found));
                    return;
                }
            }
        }
        return;
    }
    case ScriptAction::ExpectField: {
        GameObject* object = Resolve(line, line.address);
        Component* c = object ? ComponentOf(line, *object, line.member.typeName) : nullptr;
        if (c == nullptr) {
            return;
        }
        const FieldInfo* field = c->GetType().FindField(line.member.name);
        if (field == nullptr) {
            Fail(line, line.member.typeName + " has no field '" + line.member.name + "'");
            return;
        }
        Target target;
        FieldValue expected;
        std::string message;
        if (!ReadTarget(*c, *field, line.member, target, message) ||
            !Convert(line.value, target, expected, message)) {
            Fail(line, message);
            return;
        }
        if (!Matches(target, expected, kScenarioFieldTolerance)) {
            Fail(line, "expected " + Show(line.value) + ", found " + ShowTarget(target));
        }
        return;
    }
    case ScriptAction::ExpectPref: {
        PreferenceStore& store = *PlayerPrefs::Store();
        const auto entries = store.Entries();
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const auto& e) { return e.key == line.name; });
        if (it == entries.end()) {
            Fail(line, "expected " + Show(line.value) + ", found no key \"" + line.name + "\"");
            return;
        }
        const double found = it->isFloat ? it->floatValue : it->intValue;
        const bool same = it->isFloat ? Near(it->floatValue, static_cast<float>(line.value.number),
                                             kScenarioFieldTolerance)
                                      : found == line.value.number;
        if (!same) {
            Fail(line, "expected " + Show(line.value) + ", found " +
                           (it->isFloat ? FormatFloat(it->floatValue) : FormatInt(it->intValue)));
        }
        return;
    }
    case ScriptAction::ExpectNoPref:
        if (PlayerPrefs::HasKey(line.name)) {
            Fail(line, "expected no key \"" + line.name + "\", found one");
        }
        return;
    case ScriptAction::ExpectScene: {
        Scene* scene = Runtime::Current().activeScene();
        const std::string found =
            scene ? "'" + scene->name() + "' (index " + std::to_string(scene->buildIndex()) + ")"
                  : "no scene";
        const bool same =
            scene != nullptr && (line.sceneIndex ? scene->buildIndex() == *line.sceneIndex
                                                 : scene->name() == line.name);
        if (!same) {
            Fail(line, "expected scene " +
                           (line.sceneIndex ? std::to_string(*line.sceneIndex) : line.name) +
                           ", found " + found);
        }
        return;
    }
    case ScriptAction::ExpectLog:
        if (!Debug::CaptureContains(line.text)) {
            Fail(line, "expected a log line containing " + Quote(line.text) + ", found none");
        }
        return;
    case ScriptAction::ExpectNoLog:
        if (Debug::CaptureContains(line.text)) {
            for (const LogEntry& e : Debug::Captured()) {
                if (e.text.find(line.text) != std::string::npos) {
                    Fail(line, "expected no log line containing " + Quote(line.text) + ", found " +
                                   Quote(e.text));
                    break;
                }
            }
        }
        return;
    default:
        return;
    }
}
