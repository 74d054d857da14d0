/*
 * Connects components to the systems that run them: names and tags come from the GameObject,
 * switch changes go to Lifecycle, and routines and delayed calls go to the current Runtime's
 * scheduler. The scheduler gets the behaviour itself with each request, which lets it stop or
 * cancel by owner later.
 */
#include "platform/core/Component.h"

#include "platform/core/Debug.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"

const TypeInfo& Component::StaticType() {
    return reflection_detail::BuildType<Component, void>("Component");
}
namespace {
// The comma expression registers the type as a side effect of initialising this constant.
const bool kRegisteredComponent = (TypeRegistry::Add(&Component::StaticType()), true);
}
void Component::Reflect(TypeBuilder<Component>&) {}

// Needs an attached component: gameObject_ starts out null and is not checked here.
const std::string& Component::name() const {
    return gameObject_->name();
}
bool Component::CompareTag(std::string_view tag) const {
    return gameObject_->CompareTag(tag);
}

REFLECT_BEGIN(Behaviour, Component) {
    t.Property("enabled", &Behaviour::enabled, &Behaviour::setEnabled);
}

void Behaviour::setEnabled(bool value) {
    if (enabled_ == value) {
        return;
    }
    // Stored before the notice, so that IsEnabledSelf already gives the new value while Lifecycle
    // handles the change.
    enabled_ = value;
    Lifecycle::EnabledChanged(*this);
}

Coroutine Behaviour::StartCoroutine(Routine routine) {
    if (gameObject() == nullptr || !gameObject()->activeInHierarchy()) {
        Debug::LogWarning("Coroutine couldn't be started because the game object '" +
                          (gameObject() ? gameObject()->name() : std::string("?")) +
                          "' is inactive!");
        return {};
    }
    return Runtime::Current().scheduler().Start(*this, std::move(routine));
}

void Behaviour::StopCoroutine(const Coroutine& handle) {
    if (handle) {
        Runtime::Current().scheduler().Stop(handle.id());
    }
}

void Behaviour::StopAllCoroutines() {
    Runtime::Current().scheduler().StopAllOwnedBy(*this);
}

void Behaviour::Invoke(std::string_view method, float delay) {
    // A rate of 0 marks a call that does not repeat.
    InvokeRepeating(method, delay, 0.0f);
}

void Behaviour::InvokeRepeating(std::string_view method, float delay, float rate) {
    // GetType is virtual, so the search starts from the derived component's own type. An unknown
    // name or a method that takes an argument is logged and nothing is scheduled.
    const MethodInfo* info = GetType().FindMethod(method);
    if (info == nullptr || info->argument != MethodArgument::Kind::None) {
        Debug::LogError("Trying to Invoke method: " + GetType().name + "." + std::string(method) +
                        " couldn't be called.");
        return;
    }
    Runtime::Current().scheduler().Invoke(*this, *info, delay, rate);
}

void Behaviour::CancelInvoke() {
    // A null name stands for every delayed call of this behaviour; the overload below passes a
    // name to narrow it.
    Runtime::Current().scheduler().CancelInvokes(*this, nullptr);
}

void Behaviour::CancelInvoke(const std::string& method) {
    Runtime::Current().scheduler().CancelInvokes(*this, &method);
}

bool Behaviour::IsInvoking(const std::string& method) const {
    return Runtime::Current().scheduler().IsInvoking(*this, method);
}
