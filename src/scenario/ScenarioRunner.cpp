/*
 * Plays a parsed scenario script against the running game. The constructor puts the lines on a
 * timeline sorted by first frame; BeforeFrame then performs the acts that are due, and AfterFrame
 * takes the pictures and checks the expectations. Acts and checks look their objects up anew each
 * time they run and throw a Problem when they cannot go on, which is caught per line. The first
 * failure is kept and the lines after it are skipped. Frame numbers must rise from call to call,
 * since both methods move a cursor forward through the timeline and never back. CheckNow evaluates
 * one expectation without any timeline.
 */
#include "scenario/ScenarioRunner.h"

#include "platform/core/Debug.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/GameObject.h"
#include "platform/core/MethodBinder.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/PointerEventQueue.h"
#include "platform/ui/UiEventSystem.h"
#include "scenario/MessageText.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

namespace {

// ---- messages ----

std::string Quote(std::string_view text) {
    return Concat({"\"", text, "\""});
}

std::string Named(std::string_view name) {
    return Concat({"'", name, "'"});
}

std::string Mismatch(std::string_view expected, std::string_view found) {
    return Concat({"expected ", expected, ", found ", found});
}

// ---- problems ----

// Why a line could not do or check what it says. Thrown by the steps below and caught where a
// line is played. A lasting problem (an unknown type, a value a field cannot take) stays so;
// the rest (an object that is not there yet) may change from frame to frame.
struct Problem {
    std::string message;
    bool lasting = false;
};

// For conditions that a later frame may clear. Inside a window the check is tried again; an act,
// or a check at a single frame, fails all the same.
[[noreturn]] void NotThere(std::string message) {
    throw Problem{std::move(message), false};
}
// For conditions that waiting does not change, such as a misspelt type name. A window gives up at
// the first of these instead of running on to its last frame.
[[noreturn]] void Fault(std::string message) {
    throw Problem{std::move(message), true};
}

// ---- addresses ----

Scene& ActiveScene() {
    Scene* scene = Runtime::Current().activeScene();
    if (scene == nullptr) {
        // Not a lasting problem, so a window may span frames in which no scene is active.
        NotThere("no scene is loaded");
    }
    return *scene;
}

const TypeInfo& TypeNamed(const std::string& name) {
    const TypeInfo* type = TypeRegistry::Find(name);
    if (type == nullptr) {
        Fault(Concat({"unknown component type ", Named(name)}));
    }
    return *type;
}

bool IsReference(const FieldType& type) {
    return type.kind == FieldKind::GameObjectRef || type.kind == FieldKind::ComponentRef;
}

// Depth first, in child order, inactive objects included; no recursion, as scenes nest deep.
GameObject* FirstDescendant(const Transform& from, const std::string& name) {
    // A stack, filled in reverse so that the first child lies on top and comes off first. If
    // `from` has the children A and B, and A has the child C, the order is A, C, B. `from` itself
    // is never compared.
    std::vector<Transform*> pending(from.children().rbegin(), from.children().rend());
    while (!pending.empty()) {
        Transform* next = pending.back();
        pending.pop_back();
        if (next->gameObject()->name() == name) {
            return next->gameObject();
        }
        // Pushed above the siblings still waiting, so the whole subtree of `next` is searched
        // before them.
        pending.insert(pending.end(), next->children().rbegin(), next->children().rend());
    }
    return nullptr;
}

// Walks an address from its root through its steps to one object.
class AddressWalk {
public:
    explicit AddressWalk(const Address& address) : address_(address) {}

    GameObject& Resolve() {
        object_ = &Root();
        // step_ is a member because ListElement moves it on to use up the index step after a list
        // field. One round of this loop may therefore take two steps.
        for (step_ = 0; step_ < address_.steps.size(); ++step_) {
            Take(address_.steps[step_]);
        }
        return *object_;
    }

private:
    [[noreturn]] void Unresolved(std::string_view why) const {
        NotThere(Concat({"address ", Named(address_.text), ": ", why}));
    }

    GameObject& Root() {
        Scene& scene = ActiveScene();
        // The first match in the order of scene.objects() wins, for a type as for a name.
        // rootType_ remembers the type, so that a field step right after the root looks at that
        // component before the others on the object.
        if (address_.root == Address::Root::Type) {
            rootType_ = &TypeNamed(address_.typeName);
            for (const auto& candidate : scene.objects()) {
                if (candidate->GetComponent(*rootType_) != nullptr) {
                    return *candidate;
                }
            }
            NotThere(Concat({"no object has a ", address_.typeName}));
        }
        if (address_.root == Address::Root::Name) {
            for (const auto& candidate : scene.objects()) {
                if (candidate->name() == address_.name) {
                    return *candidate;
                }
            }
            Unresolved(Concat({"no object is called ", Named(address_.name)}));
        }
        // Joins the parts with slashes and puts none in front: the parts A, B and C give A/B/C.
        std::string path;
        for (const std::string& part : address_.path) {
            path += path.empty() ? "" : "/";
            path += part;
        }
        GameObject* object = scene.FindByPath(path);
        if (object == nullptr) {
            NotThere(Concat(
                {"address ", Named(address_.text), " does not resolve: no object ", Named(path)}));
        }
        return *object;
    }

    void Take(const AddressStep& step) {
        switch (step.kind) {
        case AddressStep::Kind::Field:
            ThroughField(step.name);
            break;
        case AddressStep::Kind::Index:
            // Reached when an index step does not directly follow a list of references, since
            // ListElement uses up those that do. Unresolved never returns, so control cannot run
            // into the next case.
            Unresolved(Concat({"[", std::to_string(step.index), "] needs a list field"}));
        case AddressStep::Kind::ChildName:
            ToChild(object_->transform()->Find(step.name), Named(step.name));
            break;
        case AddressStep::Kind::ChildIndex: {
            GameObject* child = object_->child(step.index);
            ToChild(child ? child->transform() : nullptr,
                    Concat({"#", std::to_string(step.index)}));
            break;
        }
        case AddressStep::Kind::Descendant:
            object_ = FirstDescendant(*object_->transform(), step.name);
            if (object_ == nullptr) {
                Unresolved(Concat({"no descendant is called ", Named(step.name)}));
            }
            // The walk has left the root object, so the root's type no longer says which component
            // to prefer.
            rootType_ = nullptr;
            break;
        }
    }

    void ToChild(Transform* child, const std::string& which) {
        if (child == nullptr) {
            Unresolved(Concat({Named(object_->name()), " has no child ", which}));
        }
        object_ = child->gameObject();
        // Has to be cleared with every change of object: ReferenceField would otherwise ask the
        // child for the root's component, which the child need not have.
        rootType_ = nullptr;
    }

    // The first component with a reference field of that name; the @Type's own one first.
    std::pair<Component*, const FieldInfo*> ReferenceField(const std::string& name) const {
        if (rootType_ != nullptr) {
            // Not null here: Root sets rootType_ only after finding this component on the object,
            // and each kind of step that leads to another object clears it.
            Component* own = object_->GetComponent(*rootType_);
            if (const FieldInfo* field = own->GetType().FindField(name)) {
                return {own, field};
            }
        }
        for (const auto& component : object_->components()) {
            if (const FieldInfo* field = component->GetType().FindField(name)) {
                return {component.get(), field};
            }
        }
        return {nullptr, nullptr};
    }

    // Follows a reference field to the object it points to. A list of references goes to
    // ListElement, which needs the index step that comes next. An empty reference is not a lasting
    // problem, so a window can wait until the game fills it.
    void ThroughField(const std::string& name) {
        auto [owner, field] = ReferenceField(name);
        // Cleared only after the lookup above, which is the last to need it; object_ changes
        // below.
        rootType_ = nullptr;
        if (field == nullptr || !field->address) {
            Unresolved(Concat({"no component on ", Named(object_->name()),
                               " has a reference field ", Named(name)}));
        }
        void* storage = field->address(owner);
        if (field->type->kind == FieldKind::List && IsReference(*field->type->element)) {
            object_ = &ListElement(*field->type, storage);
            return;
        }
        if (!IsReference(*field->type)) {
            Unresolved(Concat({"field ", Named(name), " is not a reference"}));
        }
        object_ = ReferencedObject(*field->type, storage);
        if (object_ == nullptr) {
            Unresolved(Concat({"field ", Named(name), " is empty"}));
        }
    }

    // A list field takes the [i] step that follows it.
    GameObject& ListElement(const FieldType& list, void* storage) {
        // Looks one step ahead without taking it, so that the two messages below can tell an
        // address that ends at the list from one that goes on with another kind of step.
        const bool indexed = step_ + 1 < address_.steps.size() &&
                             address_.steps[step_ + 1].kind == AddressStep::Kind::Index;
        if (!indexed) {
            if (step_ + 1 == address_.steps.size()) {
                NotThere(Concat({"address ", Named(address_.text), " ends at a list; add [i]"}));
            }
            Unresolved("a list needs [i] next");
        }
        // Takes the index step, so the loop in Resolve goes on behind it. For the steps field,
        // [2], child, step_ goes from 0 to 1 here and the loop continues with 2.
        const int index = address_.steps[++step_].index;
        const std::size_t size = list.listSize(storage);
        // The cast turns a negative index into a huge unsigned number, so this one comparison
        // refuses it as well. For a list of 3, the indices 0 to 2 pass.
        if (static_cast<std::size_t>(index) >= size) {
            Unresolved(Concat({"index ", std::to_string(index), " is outside the list of ",
                               std::to_string(size)}));
        }
        GameObject* element =
            ReferencedObject(*list.element, list.listAt(storage, static_cast<std::size_t>(index)));
        if (element == nullptr) {
            Unresolved(Concat({"element ", std::to_string(index), " is empty"}));
        }
        return *element;
    }

    // Held by reference, so the address must outlive the walk. The free function Resolve below
    // creates a walk and uses it up within one expression.
    const Address& address_;
    GameObject* object_ = nullptr;
    const TypeInfo* rootType_ = nullptr; // the @Type root's own type, until the first step
    std::size_t step_ = 0;
};

GameObject& Resolve(const Address& address) {
    return AddressWalk(address).Resolve();
}

// An unknown type name is a lasting problem, while a known type that this object lacks is not, as
// a component may still be added.
Component& ComponentOf(GameObject& object, const std::string& typeName) {
    const TypeInfo& type = TypeNamed(typeName);
    Component* component = object.GetComponent(type);
    if (component == nullptr) {
        NotThere(Concat({Named(object.name()), " has no ", typeName}));
    }
    return *component;
}

// The first component on `object` with a field `name` of the given kind (labels, images).
std::pair<Component*, const FieldInfo*> FieldByKind(GameObject& object, const std::string& name,
                                                    FieldKind kind) {
    for (const auto& component : object.components()) {
        const FieldInfo* field = component->GetType().FindField(name);
        // A component whose field has the right name but another kind is passed over, and the
        // search goes on with the next one.
        if (field != nullptr && field->type->kind == kind) {
            return {component.get(), field};
        }
    }
    NotThere(Concat({Named(object.name()), " has no component with a field ", Named(name)}));
}

// ---- field values ----

// A field's value, or one member of it, as a script names it (`Type.field[.member]`).
struct FieldTarget {
    Component* owner = nullptr;
    const FieldInfo* field = nullptr;
    FieldPart part;
};

// Finds the component, then its field, then the member named in the path. Misses in the last two
// steps are lasting, because the fields belong to the type and not to the moment. The result
// points to a live component, so it is made and used within one act or check and is not kept
// across frames.
FieldTarget TargetOf(const Address& address, const MemberPath& path) {
    FieldTarget target;
    target.owner = &ComponentOf(Resolve(address), path.typeName);
    target.field = target.owner->GetType().FindField(path.name);
    if (target.field == nullptr) {
        Fault(Concat({path.typeName, " has no field ", Named(path.name)}));
    }
    std::string error;
    if (!FieldCodec::Part(*target.field->type, path.members, target.part, error)) {
        Fault(Concat({"field ", Named(path.name), ": ", error}));
    }
    return target;
}

// The field's current value with the script's words in the part they name. Numbers the field
// cannot hold are errors, never wrapped or saturated.
FieldValue ValueFor(const FieldTarget& target, const ScriptValue& value) {
    // Starting from the current value leaves the members that the script does not name as they
    // are. If a field holds (1, 2, 3) and the script gives 5 for y alone, the result is (1, 5, 3).
    FieldValue result = target.field->Get(target.owner);
    std::string error;
    if (!FieldCodec::FromScript(target.part, value.words, result, error)) {
        Fault(error);
    }
    return result;
}

// Floats that are not fields (a preference, the time scale) compare as a float field does.
bool NearFloat(float found, double expected, double tolerance) {
    // The expected number is narrowed to float first, because a stored 0.1f is not equal to the
    // double 0.1. Wrapping both as a float field sends them through the same comparison as real
    // fields.
    return FieldCodec::Near(FieldPart{&FieldTraits<float>::Type()}, found, NarrowToFloat(expected),
                            tolerance);
}

// ---- acts: at the start of their frame ----

// What acts reach beyond the runtime.
struct Stage {
    // The runner's own list: what a drag adds here is ended by the runner's next BeforeFrame. The
    // Stage holds references and lives for one RunAct call only.
    std::vector<Ref<GameObject>>& pendingEndDrags;
    bool playerOnly = false;
    // May be empty, so it is tested before it is called.
    const std::function<void()>& preferenceListener;
};

InputState& InputQueue() {
    return Runtime::Current().Get<InputState>();
}

// ---- what a player's pointer reaches ----

// The one place that decides whether the window holds the mouse (for looking, so no cursor
// can press anything). A headless run has no window: what the game asks of it stands in.
bool WindowHoldsTheMouse() {
    return InputQueue().mouseHeld();
}

std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    // Puts each ancestor's name in front, from the parent up to the root: C under B under A gives
    // A/B/C.
    for (const GameObject* o = object.parentObject(); o != nullptr; o = o->parentObject()) {
        path = Concat({o->name(), "/", path});
    }
    return path;
}

// Empty for Reached, which is how RequireReach tells a pass from a refusal.
std::string WhyOutOfReach(const PointerReach& reach) {
    using Verdict = PointerReach::Verdict;
    switch (reach.verdict) {
    case Verdict::Reached:
        break;
    case Verdict::NotActive:
        return "not active";
    case Verdict::NotOnCanvas:
        return "not on a canvas that is drawn";
    case Verdict::OffScreen:
        return Concat({"off screen (its middle is at ", FormatFloat(reach.point.x), ", ",
                       FormatFloat(reach.point.y), ")"});
    case Verdict::OutOfView:
        return "scrolled out of its view";
    case Verdict::Covered:
        // topmost is null when nothing at that point takes a pointer, so it is tested before its
        // path is built.
        return reach.topmost != nullptr ? Concat({"covered by ", PathOf(*reach.topmost)})
                                        : "nothing at its middle takes a pointer";
    }
    return {};
}

// In a player-only script a click or a drag acts only on what a pointer could press now.
void RequireReach(const Stage& stage, const GameObject& object) {
    if (!stage.playerOnly) {
        return;
    }
    // The object's own verdict comes first. Whether the mouse is held is asked only when the
    // object is otherwise in reach, so the message names the object's own obstacle when there is
    // one.
    std::string why = WhyOutOfReach(UiEventSystem::Reach(object));
    // Fingers are not the mouse: the window holding it leaves the touch controls in reach.
    if (why.empty() && WindowHoldsTheMouse() && !IsTouchControl(&object)) {
        why = "the window holds the mouse";
    }
    if (!why.empty()) {
        NotThere(Concat({"a pointer cannot reach ", Named(PathOf(object)), ": ", why}));
    }
}

// A press on a touch control is a finger's, whatever hides the touch controls now: the run
// turns to touch before the press looks for its target, as a real touch does.
void TouchIfTouchControl(const GameObject& object) {
    if (!IsTouchControl(&object)) {
        return;
    }
    InputQueue().NoteDevice(InputDevice::Touch);
    InputEvent touched;
    touched.kind = InputEvent::Kind::Touch;
    InputQueue().QueueEvent(std::move(touched));
}

// Act is a set of overloads from which RunAct picks by the type of the action, so a new kind of
// act needs its own overload here. The events go straight to the resolved object and not through a
// raycast; only RequireReach, in a player-only script, asks whether a pointer would land on it.
void Act(Stage& stage, const script::Click& click) {
    GameObject& object = Resolve(click.target);
    TouchIfTouchControl(object);
    RequireReach(stage, object);
    // A tap: press, release, click, as a finger on the screen gives them.
    for (PointerEventKind kind :
         {PointerEventKind::Down, PointerEventKind::Up, PointerEventKind::Click}) {
        PointerEventQueue::Push(Runtime::Current(), {kind, &object, {}});
    }
}

void Act(Stage& stage, const script::Drag& drag) {
    GameObject& object = Resolve(drag.target);
    TouchIfTouchControl(object);
    RequireReach(stage, object);
    PointerEventData data;
    // The movement is sideways only: y stays 0 whatever the script says about the target.
    data.delta = glm::vec2(NarrowToFloat(drag.dx), 0.0f);
    PointerEventQueue::Push(Runtime::Current(), {PointerEventKind::Drag, &object, data});
    // A finger lifts after it has moved: the end of the drag comes with the next frame, so
    // whatever follows the handle in this frame's update has seen the movement.
    stage.pendingEndDrags.push_back(&object);
}

void Act(Stage&, const script::Key& key) {
    const KeyCode code = KeyCodeFromName(key.key);
    // None is also the answer for a name that is not known, so it is turned into a lasting problem
    // before anything is queued.
    if (code == KeyCode::None) {
        Fault(Concat({"unknown key ", Named(key.key)}));
    }
    InputQueue().QueueEvent(
        {key.down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, code, "", 0.0f});
}

void Act(Stage&, const script::Button& button) {
    InputQueue().QueueEvent(
        {button.down ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp, KeyCode::None,
         button.button, 0.0f});
}

void Act(Stage&, const script::Axis& axis) {
    InputQueue().QueueEvent(
        {InputEvent::Kind::Axis, KeyCode::None, axis.axis, NarrowToFloat(axis.value)});
}

void Act(Stage&, const script::Pad& pad) {
    // The control's name is looked up before the event is queued, so a misspelt one fails the line
    // and leaves the queue as it was. The lookups answer an unknown name with Count.
    InputEvent event{};
    if (pad.isButton) {
        event.kind = pad.down ? InputEvent::Kind::PadButtonDown : InputEvent::Kind::PadButtonUp;
        event.padButton = PadButtonFromName(pad.control);
        if (event.padButton == PadButton::Count) {
            Fault(Concat({"unknown pad button ", Named(pad.control)}));
        }
    } else {
        event.kind = InputEvent::Kind::PadAxis;
        event.padAxis = PadAxisFromName(pad.control);
        if (event.padAxis == PadAxis::Count) {
            Fault(Concat({"unknown pad axis ", Named(pad.control)}));
        }
        event.value = NarrowToFloat(pad.value);
    }
    InputQueue().QueueEvent(std::move(event));
}

void Act(Stage&, const script::Tap& tap) {
    // The script gives fractions of the screen, not pixels: on a screen of 1280 by 720, a tap at
    // 0.5, 0.25 lands at 640, 180.
    const glm::vec2 point(NarrowToFloat(tap.x) * static_cast<float>(Screen::width()),
                          NarrowToFloat(tap.y) * static_cast<float>(Screen::height()));
    // A finger, wherever it lands: the run turns to touch first, so the touch controls that
    // keys or a pad had hidden are there for this very press.
    InputQueue().NoteDevice(InputDevice::Touch);
    InputEvent touched;
    touched.kind = InputEvent::Kind::Touch;
    touched.position = point;
    InputQueue().QueueEvent(std::move(touched));
    GameObject* target = UiEventSystem::Raycast(point);
    // A tap on an empty spot is no failure: the touch has been queued already, and there is just
    // no object to press. There is no RequireReach here, since the raycast itself picks what lies
    // under the finger.
    if (target == nullptr) {
        return;
    }
    PointerEventData data;
    data.position = point;
    for (PointerEventKind kind :
         {PointerEventKind::Down, PointerEventKind::Up, PointerEventKind::Click}) {
        PointerEventQueue::Push(Runtime::Current(), {kind, target, data});
    }
}

void Act(Stage&, const script::Scroll& scroll) {
    InputQueue().QueueEvent(
        {InputEvent::Kind::Scroll, KeyCode::None, "", NarrowToFloat(scroll.dy)});
}

void Act(Stage&, const script::Call& call) {
    Component& component = ComponentOf(Resolve(call.target), call.method.typeName);
    const MethodInfo* method = component.GetType().FindMethod(call.method.name);
    if (method == nullptr) {
        Fault(Concat({call.method.typeName, " has no method ", Named(call.method.name)}));
    }
    const std::optional<CallArgument>& given = call.argument;
    // The binder asks for an object only for a word the parser read as an address.
    const ObjectResolver resolve = [&](const std::string&, std::string&) -> GameObject* {
        // Both parameters are ignored, as the parser has already read the address. Being asked
        // only for such a word also means that `given` holds a value here. A failed lookup leaves
        // as a thrown Problem, not as a null return.
        return &Resolve(given->object);
    };
    MethodArgument argument;
    std::string error;
    // A call without an argument passes a null word, and the binder decides whether the method can
    // take that.
    if (!MethodBinder::FromScript(*method, given ? &given->word : nullptr, resolve, argument,
                                  error)) {
        Fault(Concat({"the argument does not fit ", call.method.typeName, ".", call.method.name,
                      ": ", error}));
    }
    MethodBinder::Invoke(*method, component, argument);
}

void Act(Stage&, const script::SetField& set) {
    const FieldTarget target = TargetOf(set.target, set.field);
    // ValueFor runs to its end before Set is called, so a value that does not fit throws and
    // leaves the field unchanged. Set receives the whole field, even when the script names one
    // member.
    target.field->Set(target.owner, ValueFor(target, set.value));
}

void Act(Stage& stage, const script::SetPref& set) {
    if (set.type == PrefType::Int) {
        PlayerPrefs::SetInt(set.key, static_cast<std::int32_t>(set.value.number));
    } else {
        PlayerPrefs::SetFloat(set.key, NarrowToFloat(set.value.number));
    }
    // Told after the store has changed, so a listener that reads the preference finds the new
    // value.
    if (stage.preferenceListener) {
        stage.preferenceListener();
    }
}

void Act(Stage&, const script::SetTimeScale& set) {
    Time::setTimeScale(NarrowToFloat(set.scale));
}

// The target's world position plus an offset in its local axes, turned but not scaled.
glm::vec3 AimPoint(const Address& target, const std::array<double, 3>& offset) {
    const Transform& transform = *Resolve(target).transform();
    const glm::vec3 local(NarrowToFloat(offset[0]), NarrowToFloat(offset[1]),
                          NarrowToFloat(offset[2]));
    // For a target at (1, 0, 0) that is turned 90 degrees about the y axis, the offset (0, 0, 2)
    // becomes (2, 0, 0), and the point is (3, 0, 0). A scale on the target does not change that
    // distance.
    return transform.position() + transform.rotation() * local;
}

void Act(Stage&, const script::LookAt& look) {
    Transform& subject = *Resolve(look.subject).transform();
    subject.LookAt(AimPoint(look.target, look.offset), glm::vec3(0, 1, 0));
}

void Act(Stage&, const script::Place& place) {
    Transform& subject = *Resolve(place.subject).transform();
    // The point is worked out in full before the subject moves, so an object placed relative to
    // itself moves once, by the offset.
    subject.setPosition(AimPoint(place.target, place.offset));
}

// ---- expectations: at the end of their frame ----

// Each check returns nullopt when it holds, else what it found ("expected ..., found ...").
using Finding = std::optional<std::string>;

// Check is a set of overloads too, picked by Evaluate. A returned finding never counts as lasting,
// only a thrown Problem can, so a plain mismatch lets a window go on waiting.
Finding Check(const script::ExpectActive& expect) {
    const bool found = Resolve(expect.target).activeSelf();
    if (found == expect.active) {
        return std::nullopt;
    }
    return Concat({"expected active ", expect.active ? "true" : "false", ", found ",
                   found ? "true" : "false"});
}

Finding Check(const script::ExpectText& expect) {
    auto [component, field] = FieldByKind(Resolve(expect.target), "text", FieldKind::String);
    const FieldValue found = field->Get(component);
    // FieldByKind accepts only a String field, so the value holds a string; std::get would throw
    // for any other kind.
    if (std::get<std::string>(found) == expect.text) {
        return std::nullopt;
    }
    return Mismatch(Quote(expect.text), FieldCodec::ToText(*field->type, found));
}

Finding Check(const script::ExpectFill& expect) {
    auto [component, field] = FieldByKind(Resolve(expect.target), "fillAmount", FieldKind::Float);
    const FieldValue found = field->Get(component);
    // Made a FieldValue, as the found one is, so that the comparison and both halves of the
    // message treat the two alike.
    const FieldValue expected = NarrowToFloat(expect.amount);
    if (FieldCodec::Near(FieldPart{field->type}, found, expected, kScenarioFieldTolerance)) {
        return std::nullopt;
    }
    return Mismatch(FieldCodec::ToText(*field->type, expected),
                    FieldCodec::ToText(*field->type, found));
}

Finding Check(const script::ExpectColor& expect) {
    auto [component, field] = FieldByKind(Resolve(expect.target), "color", FieldKind::Vec4);
    const FieldValue found = field->Get(component);
    const FieldValue expected =
        glm::vec4(NarrowToFloat(expect.rgba[0]), NarrowToFloat(expect.rgba[1]),
                  NarrowToFloat(expect.rgba[2]), NarrowToFloat(expect.rgba[3]));
    if (FieldCodec::Near(FieldPart{field->type}, found, expected, kScenarioColorTolerance)) {
        return std::nullopt;
    }
    return Mismatch(FieldCodec::ToText(*field->type, expected),
                    FieldCodec::ToText(*field->type, found));
}

Finding Check(const script::ExpectField& expect) {
    const FieldTarget target = TargetOf(expect.target, expect.field);
    const FieldValue found = target.field->Get(target.owner);
    // ValueFor fills the unnamed members from the field itself, and only target.part is compared,
    // so a check of one member does not depend on the others.
    if (FieldCodec::Near(target.part, found, ValueFor(target, expect.value), expect.tolerance)) {
        return std::nullopt;
    }
    std::string expected = FieldCodec::WordsText(expect.value.words);
    // A tolerance other than the default is shown in the message: 5 with a tolerance of 0.5 reads
    // `5 ~0.5`.
    if (expect.tolerance != kScenarioFieldTolerance) {
        expected += " ~";
        expected += FormatDouble(expect.tolerance);
    }
    return Mismatch(expected, FieldCodec::ToText(target.part, found));
}

Finding Check(const script::ExpectPref& expect) {
    // Looks through the entries because an entry also tells whether it was stored as an int or a
    // float, and that decides the comparison below. As floats, 16777217 and 16777216 would be the
    // same number.
    const auto entries = PlayerPrefs::Store()->Entries();
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const auto& e) { return e.key == expect.key; });
    const std::string expected = FieldCodec::WordsText(expect.value.words);
    if (it == entries.end()) {
        return Mismatch(expected, Concat({"no key ", Quote(expect.key)}));
    }
    // An int compares as an int: every 32-bit int is exact as a double, not as a float.
    const bool same = it->isFloat
                          ? NearFloat(it->floatValue, expect.value.number, kScenarioFieldTolerance)
                          : expect.value.number == static_cast<double>(it->intValue);
    if (same) {
        return std::nullopt;
    }
    return Mismatch(expected, it->isFloat ? FormatFloat(it->floatValue) : FormatInt(it->intValue));
}

Finding Check(const script::ExpectNoPref& expect) {
    if (!PlayerPrefs::HasKey(expect.key)) {
        return std::nullopt;
    }
    return Mismatch(Concat({"no key ", Quote(expect.key)}), "one");
}

Finding Check(const script::ExpectScene& expect) {
    const Scene* scene = Runtime::Current().activeScene();
    // The index decides when the script gives one, else the name. Having no scene is an ordinary
    // mismatch here and not a thrown Problem, so the message can still say which scene was
    // expected.
    const bool same = scene != nullptr && (expect.index ? scene->buildIndex() == *expect.index
                                                        : scene->name() == expect.name);
    if (same) {
        return std::nullopt;
    }
    const std::string found =
        scene ? Concat({Named(scene->name()), " (index ", std::to_string(scene->buildIndex()), ")"})
              : "no scene";
    return Mismatch(Concat({"scene ", expect.index ? std::to_string(*expect.index) : expect.name}),
                    found);
}

// What a search of the log that found nothing can say: the log keeps only so much.
std::string NoneFound() {
    return Debug::CaptureComplete() ? "none" : "none among the lines kept (the log outgrew them)";
}

Finding Check(const script::ExpectLog& expect) {
    if (Debug::CaptureContains(expect.text)) {
        return std::nullopt;
    }
    return Mismatch(Concat({"a log line containing ", Quote(expect.text)}), NoneFound());
}

Finding Check(const script::ExpectNoLog& expect) {
    const std::optional<std::string_view> line = Debug::FindInCapture(expect.text);
    // Finding nothing proves absence only while the log still holds every line. Once lines have
    // been dropped the check fails instead of passing on a guess.
    if (!line && Debug::CaptureComplete()) {
        return std::nullopt;
    }
    return Mismatch(Concat({"no log line containing ", Quote(expect.text)}),
                    line ? Quote(*line) : NoneFound() + ", so it cannot tell");
}

Finding Check(const script::ExpectTimeScale& expect) {
    const float found = Time::timeScale();
    if (NearFloat(found, expect.scale, kScenarioFieldTolerance)) {
        return std::nullopt;
    }
    return Mismatch(Concat({"time scale ", FormatDouble(expect.scale)}), FormatFloat(found));
}

// ---- pictures: at the end of their frame, after it is drawn ----

void Capture(const script::Screenshot& shot, const ScenarioRunner::PictureTaker& take,
             std::uint64_t frame) {
    std::string error;
    // An empty function means that the run was set up without pictures, so a script that asks for
    // one fails at that line.
    if (!take) {
        Fault("this run cannot take pictures");
    }
    if (!take(shot.file, error)) {
        Fault(error);
    }
    Debug::Log(Concat({"Screenshot of frame ", std::to_string(frame), " written to ", shot.file}));
}

// ---- playing one line ----

template <class A> constexpr ActionKind kKindOf = std::decay_t<A>::kKind;

// nullopt when the expectation holds.
std::optional<Problem> Evaluate(const ScriptLine& line) {
    try {
        const Finding found = std::visit(
            [](const auto& action) -> Finding {
                // Must be decided at compile time, because Check has no overload for acts and
                // captures. RunAct and RunCapture depend on the same form for theirs.
                if constexpr (kKindOf<decltype(action)> == ActionKind::Expect) {
                    return Check(action);
                } else {
                    // An act or a capture would count as holding, so callers sort the kinds out
                    // before they come here.
                    return std::nullopt;
                }
            },
            line.action);
        if (found) {
            return Problem{*found, false};
        }
        return std::nullopt;
    } catch (const Problem& problem) {
        return problem;
    }
}

} // namespace

// ---- the timeline ----

std::optional<std::uint64_t> ScenarioRunner::FrameOf(const ScriptTime& time, double frameTime) {
    // Gives the first frame whose run time reaches the given time. With a frame time of 0.02,
    // 0.05s is 2.5 frames and becomes frame 3. A time given as a frame is taken as it stands.
    if (time.isFrame) {
        return static_cast<std::uint64_t>(time.frame);
    }
    // Run time of frame n is n * frameTime; a hair of tolerance keeps 1s at frame 60 exactly.
    const double frames = std::ceil(time.seconds / frameTime - 1e-9);
    // Beyond 2^63 frames no run gets, and the conversion to a count would not be defined.
    constexpr double kUncountable = 0x1p63;
    // Written as a negated less-than so that NaN is refused too, as a less-than with NaN is false.
    // Zero seconds over a frame time of zero would give one.
    if (!(frames < kUncountable)) {
        return std::nullopt;
    }
    // Time 0 comes out of the tolerance slightly below zero and is rounded up to zero, which this
    // maps to frame 0.
    return frames <= 0 ? 0 : static_cast<std::uint64_t>(frames);
}

std::string ScenarioRunner::CheckNow(std::string_view expectation) {
    ScenarioScript script;
    try {
        // The prefix makes the bare expectation a complete script line for the parser. Its frame
        // plays no part, as nothing is scheduled here.
        script = ScenarioScript::Parse("at f0 " + std::string(expectation));
    } catch (const ScenarioParseError& e) {
        return e.what();
    }
    // The count is tested first, so that lines[0] exists for the other two tests. A window is
    // refused because there are no later frames in which to wait.
    if (script.lines.size() != 1 || KindOf(script.lines[0].action) != ActionKind::Expect ||
        script.lines[0].until) {
        return "not one expectation: " + std::string(expectation);
    }
    const std::optional<Problem> problem = Evaluate(script.lines[0]);
    // An empty string means that the expectation holds.
    return problem ? problem->message : std::string();
}

ScenarioRunner::Scheduled ScenarioRunner::Schedule(const ScriptLine& line, double frameTime) {
    const std::optional<std::uint64_t> first = FrameOf(line.time, frameTime);
    // Without an `until`, the first and the last frame are the same.
    const std::optional<std::uint64_t> last = line.until ? FrameOf(*line.until, frameTime) : first;
    if (!first || !last) {
        throw ScenarioParseError(line.lineNumber,
                                 "the time lies beyond the frames a run can count");
    }
    if (*last < *first) {
        throw ScenarioParseError(line.lineNumber,
                                 Concat({"the window ends at frame ", std::to_string(*last),
                                         ", before it starts at frame ", std::to_string(*first)}));
    }
    // Keeps a pointer to the line, so the lines must stay where they are for as long as the
    // timeline is used. The constructor passes lines of script_, after the script has been moved
    // there.
    return {&line, *first, *last};
}

ScenarioRunner::ScenarioRunner(ScenarioScript script, double frameTime, PictureTaker takePicture)
    : script_(std::move(script)), takePicture_(std::move(takePicture)) {
    for (const ScriptLine& line : script_.lines) {
        timeline_.push_back(Schedule(line, frameTime));
        // Windows count to their last frame, so a line `from` frame 10 `until` frame 50 raises
        // this to at least 50.
        lastFrame_ = std::max(lastFrame_, timeline_.back().last);
        if (KindOf(line.action) == ActionKind::Capture) {
            pictureFrames_.push_back(timeline_.back().first);
        }
    }
    // Stable, so lines that start at the same frame are played in the order of the script. Both
    // cursors rely on the timeline being sorted by first frame.
    std::stable_sort(timeline_.begin(), timeline_.end(),
                     [](const Scheduled& a, const Scheduled& b) { return a.first < b.first; });
    std::sort(pictureFrames_.begin(), pictureFrames_.end());
}

bool ScenarioRunner::needsPicture(std::uint64_t frame) const {
    // Works only because the constructor has sorted the frames.
    return std::binary_search(pictureFrames_.begin(), pictureFrames_.end(), frame);
}

void ScenarioRunner::Fail(const ScriptLine& line, const std::string& message) {
    // The first failure stays and later ones are dropped. The text names the script line, the
    // frame set by BeforeFrame or AfterFrame, the line's source and the message.
    if (failure_.empty()) {
        failure_ = Concat({"line ", std::to_string(line.lineNumber), ", frame ",
                           std::to_string(frame_), ": ", line.source, ": ", message});
    }
}

void ScenarioRunner::BeforeFrame(std::uint64_t frame) {
    frame_ = frame;
    // Drags of an earlier frame end before this frame's acts run, so a new drag on the same object
    // follows the end of the old one. This happens after a failure too, and clearing the list
    // makes each drag end once.
    for (const Ref<GameObject>& dragged : pendingEndDrags_) {
        PointerEventQueue::Push(Runtime::Current(), {PointerEventKind::EndDrag, dragged, {}});
    }
    pendingEndDrags_.clear();
    // Steps over lines of every kind, since AfterFrame visits the same timeline with a cursor of
    // its own. The comparison with `<=` also picks up lines whose frame number was jumped over.
    for (; nextStart_ < timeline_.size() && timeline_[nextStart_].first <= frame; ++nextStart_) {
        const ScriptLine& line = *timeline_[nextStart_].line;
        if (!failed() && KindOf(line.action) == ActionKind::Act) {
            RunAct(line);
        }
    }
}

void ScenarioRunner::AfterFrame(std::uint64_t frame) {
    frame_ = frame;
    for (; nextEnd_ < timeline_.size() && timeline_[nextEnd_].first <= frame; ++nextEnd_) {
        const Scheduled& entry = timeline_[nextEnd_];
        const ActionKind kind = KindOf(entry.line->action);
        if (failed() || kind == ActionKind::Act) {
            continue;
        }
        if (kind == ActionKind::Capture) {
            RunCapture(*entry.line);
        } else if (entry.line->until) {
            // The timeline does not change after the constructor, so pointers to its entries stay
            // valid while a window is open.
            windows_.push_back(&entry);
        } else {
            RunCheck(*entry.line);
        }
    }
    // Comes after the loop, so a window that opens in this frame is tried in this frame as well. A
    // window of a single frame depends on that.
    WatchWindows(frame);
}

void ScenarioRunner::RunAct(const ScriptLine& line) {
    Stage stage{pendingEndDrags_, script_.playerOnly, preferenceListener_};
    try {
        std::visit(
            [&](const auto& action) {
                if constexpr (kKindOf<decltype(action)> == ActionKind::Act) {
                    Act(stage, action);
                }
            },
            line.action);
    } catch (const Problem& problem) {
        // An act is tried once, so it makes no difference here whether the problem is lasting.
        Fail(line, problem.message);
    }
}

void ScenarioRunner::RunCapture(const ScriptLine& line) {
    try {
        std::visit(
            [&](const auto& action) {
                if constexpr (kKindOf<decltype(action)> == ActionKind::Capture) {
                    Capture(action, takePicture_, frame_);
                }
            },
            line.action);
    } catch (const Problem& problem) {
        Fail(line, problem.message);
    }
}

void ScenarioRunner::RunCheck(const ScriptLine& line) {
    // A check at a single frame has no second try either: a mismatch and a thrown Problem both
    // fail the line.
    if (const std::optional<Problem> problem = Evaluate(line)) {
        Fail(line, problem->message);
    }
}

// A window passes at the first frame where it holds, and fails at its last frame with what it
// found then. A lasting problem fails it at once: waiting cannot mend it.
void ScenarioRunner::WatchWindows(std::uint64_t frame) {
    std::erase_if(windows_, [&](const Scheduled* window) {
        // After a failure the windows stay in the list but are not evaluated again, which also
        // holds for those left in this same pass.
        if (failed()) {
            return false;
        }
        const std::optional<Problem> problem = Evaluate(*window->line);
        if (!problem) {
            // Holding once is enough, and the window is dropped for good. An expectation that
            // something is absent therefore passes at the first frame without it, even if it turns
            // up later in the window.
            return true;
        }
        if (problem->lasting) {
            Fail(*window->line, problem->message);
        } else if (frame >= window->last) {
            Fail(*window->line,
                 Concat({problem->message, " (never held in frames ", std::to_string(window->first),
                         "..", std::to_string(window->last), ")"}));
        }
        return false;
    });
}
