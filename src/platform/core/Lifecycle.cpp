#include "platform/core/Lifecycle.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

#include <cstdio>
#include <cstdlib>

namespace {
bool parentActive(const GameObject& object) {
    const Transform* parent = object.transform()->parent();
    if (parent != nullptr) {
        return parent->gameObject()->activeInHierarchy();
    }
    return object.scene() != nullptr && object.scene()->isRunning();
}

// The runtime whose list of running components holds the components of `object`: the one that
// runs its scene, also when test code moves it while another runtime is current.
Runtime& RunnerOf(const GameObject& object) {
    const Scene* scene = object.scene();
    if (scene == nullptr || scene->runner() == nullptr) {
        std::fprintf(stderr, "fatal: '%s' wakes or sleeps outside a running scene\n",
                     object.name().c_str());
        std::abort();
    }
    return *scene->runner();
}
} // namespace

void Lifecycle::HierarchyChanged(GameObject& object) {
    if (object.scene() == nullptr || !object.scene()->isRunning()) {
        return; // still being built, or a template: hooks wait for the scene to start
    }
    SetHierarchyActive(object, parentActive(object));
}

void Lifecycle::SetHierarchyActive(GameObject& object, bool parentIsActive) {
    const bool nowActive = object.activeSelf_ && parentIsActive;
    if (nowActive == object.activeInHierarchy_) {
        return;
    }
    object.activeInHierarchy_ = nowActive;
    if (nowActive) {
        Wake(object);
    } else {
        Sleep(object);
    }
    // The hooks above may have switched this object again; children follow what it is now.
    const bool childrenParentActive = object.activeInHierarchy_;
    // The children as they are now: a hook may reparent one while the others are switched. They
    // wait on one stack shared by the whole walk (each level above its parent's), which grows
    // only when a walk goes wider or deeper than any before: switching an object off in play,
    // as a found mark is, allocates nothing.
    static std::vector<Transform*> waiting;
    const std::vector<Transform*>& children = object.transform()->children();
    const std::size_t first = waiting.size();
    waiting.insert(waiting.end(), children.begin(), children.end());
    const std::size_t last = waiting.size();
    for (std::size_t i = first; i < last; ++i) {
        SetHierarchyActive(*waiting[i]->gameObject(), childrenParentActive);
    }
    waiting.resize(first);
}

void Lifecycle::Wake(GameObject& object) {
    // Indices: an Awake may add components to its own object.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        if (!object.activeInHierarchy_) {
            return;
        }
        Component& c = *object.components_[i];
        if (!c.awoken_) {
            c.awoken_ = true;
            c.Awake();
        }
        if (object.activeInHierarchy_ && c.IsEnabledSelf() && !c.live_) {
            GoLive(c);
        }
    }
}

void Lifecycle::Sleep(GameObject& object) {
    Scheduler& scheduler = Runtime::Current().scheduler();
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.live_) {
            LeaveLive(c);
        }
        // Routines end with their object's deactivation.
        if (auto* behaviour = dynamic_cast<Behaviour*>(&c)) {
            scheduler.StopAllOwnedBy(*behaviour);
        }
    }
}

void Lifecycle::GoLive(Component& c) {
    c.live_ = true;
    RunnerOf(*c.gameObject_).AddLive(c);
    c.OnEnable();
}

void Lifecycle::LeaveLive(Component& c) {
    c.live_ = false;
    RunnerOf(*c.gameObject_).RemoveLive(c);
    c.OnDisable();
}

void Lifecycle::ComponentAdded(Component& c) {
    GameObject& object = *c.gameObject_;
    if (!object.activeInHierarchy_) {
        return;
    }
    c.awoken_ = true;
    c.Awake();
    if (object.activeInHierarchy_ && c.IsEnabledSelf() && !c.live_) {
        GoLive(c);
    }
}

void Lifecycle::EnabledChanged(Component& c) {
    if (!c.gameObject_->activeInHierarchy_) {
        return;
    }
    if (c.IsEnabledSelf() && !c.live_) {
        if (!c.awoken_) {
            c.awoken_ = true;
            c.Awake();
        }
        GoLive(c);
    } else if (!c.IsEnabledSelf() && c.live_) {
        LeaveLive(c);
    }
}

void Lifecycle::DestroyNow(Component& c) {
    GameObject& object = *c.gameObject_;
    if (&c == object.transform()) {
        return; // a transform lives and dies with its object
    }
    if (c.live_) {
        LeaveLive(c);
    }
    if (c.awoken_) {
        c.OnDestroy();
    }
    if (auto* behaviour = dynamic_cast<Behaviour*>(&c)) {
        Runtime::Current().scheduler().StopAllOwnedBy(*behaviour);
        Runtime::Current().scheduler().CancelInvokes(*behaviour, nullptr);
    }
    std::erase_if(object.components_, [&](const auto& owned) { return owned.get() == &c; });
}

void Lifecycle::DestroyNow(GameObject& object) {
    // Children go first, so no component outlives the object it sits under.
    const std::vector<Transform*> children = object.transform()->children();
    for (Transform* child : children) {
        DestroyNow(*child->gameObject());
    }
    const bool wasActive = object.activeInHierarchy_;
    if (wasActive) {
        object.activeInHierarchy_ = false;
        Sleep(object);
    }
    Scheduler& scheduler = Runtime::Current().scheduler();
    for (auto& c : object.components_) {
        if (c->awoken_) {
            c->OnDestroy();
        }
        if (auto* behaviour = dynamic_cast<Behaviour*>(c.get())) {
            scheduler.StopAllOwnedBy(*behaviour);
            scheduler.CancelInvokes(*behaviour, nullptr);
        }
    }
    if (Scene* scene = object.scene()) {
        std::unique_ptr<GameObject> owned = scene->Release(object);
        owned.reset();
    }
}

void Lifecycle::StartScene(Scene& scene, Runtime& runner) {
    scene.setRunner(&runner);
    // Roots in load order; each wakes its subtree (objects active in the hierarchy only).
    const std::vector<Transform*> roots = scene.roots();
    for (Transform* root : roots) {
        SetHierarchyActive(*root->gameObject(), true);
    }
}

void Lifecycle::TeardownScene(Scene& scene) {
    scene.BeginTeardown();
    const std::vector<Transform*> roots = scene.roots();
    for (Transform* root : roots) {
        DestroyNow(*root->gameObject());
    }
    scene.EndTeardown();
    scene.setRunner(nullptr);
}
