/*
 * Keeps each transform's pose as local position, rotation and scale, and derives world values on
 * demand by walking up the parent chain, so nothing is cached and moving a parent needs no update
 * of its children. World setters convert back to local values through the parent. Changes to the
 * pose or parent are reported through NoteChanged to the runtime of the object's scene, while
 * SetParent also keeps child lists and scene roots in step.
 */
#include "platform/core/Transform.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Reflection.h"
#include "platform/core/Rotation.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

// Local and world properties are views of the same three fields, so writing both position and
// localPosition leaves the later one in force.
REFLECT_BEGIN(Transform, Component) {
    t.Property("localPosition", &Transform::localPosition, &Transform::setLocalPosition);
    t.Property("localRotation", &Transform::localRotation, &Transform::setLocalRotation);
    t.Property("localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles);
    t.Property("localScale", &Transform::localScale, &Transform::setLocalScale);
    t.Property("position", &Transform::position, &Transform::setPosition);
    t.Property("rotation", &Transform::rotation, &Transform::setRotation);
    t.Property("eulerAngles", &Transform::eulerAngles, &Transform::setEulerAngles);
}

// Every call raises the count, but a transform joins the moved list at most once a round: two
// moves in one round add 2 to the count and one list entry. Descendants are not listed, though
// their world pose shifts too.
void Transform::NoteChanged() const {
    // Objects outside a running scene are in no world that anyone mirrors.
    const Scene* scene = scene_;
    if (scene != nullptr && scene->runner() != nullptr) {
        ChangeCounters& changes = scene->runner()->changes();
        ++changes.transforms;
        if (changes.logMoves && loggedRound_ != changes.movedRound) {
            loggedRound_ = changes.movedRound;
            changes.moved.push_back(this);
        }
    }
}

// Reads the current runtime, whereas NoteChanged counts on the one that runs the transform's
// scene.
std::uint64_t Transform::changeCount() {
    return Runtime::Current().changes().transforms;
}

// Only the quaternion is stored, so angles may read back in another form than they were set: 370
// degrees comes back as about 10.
glm::vec3 Transform::localEulerAngles() const {
    return Rotation::ToEuler(localRotation_);
}
void Transform::setLocalEulerAngles(glm::vec3 degrees) {
    localRotation_ = Rotation::FromEuler(degrees);
    NoteChanged();
}

glm::vec3 Transform::position() const {
    return parent_ != nullptr ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(glm::vec3 world) {
    localPosition_ = parent_ != nullptr ? parent_->InverseTransformPoint(world) : world;
    NoteChanged();
}

glm::quat Transform::rotation() const {
    return parent_ != nullptr ? glm::normalize(parent_->rotation() * localRotation_)
                              : localRotation_;
}

void Transform::setRotation(glm::quat world) {
    world = glm::normalize(world);
    // Solves world = parent * local for local: under a parent turned 90 degrees about Y, a world
    // turn of 120 about Y is stored as 30.
    localRotation_ =
        parent_ != nullptr ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
    NoteChanged();
}

glm::vec3 Transform::eulerAngles() const {
    return Rotation::ToEuler(rotation());
}
void Transform::setEulerAngles(glm::vec3 degrees) {
    setRotation(Rotation::FromEuler(degrees));
}

// A per-axis product up the chain that ignores rotation, so it is exact only where no turned
// parent scales unevenly.
glm::vec3 Transform::lossyScale() const {
    return parent_ != nullptr ? parent_->lossyScale() * localScale_ : localScale_;
}

glm::mat4 Transform::localToWorldMatrix() const {
    // Scale applies first, then rotation, then translation: with scale 2, no turn and position (5,
    // 0, 0), the local point (1, 0, 0) lands at (7, 0, 0).
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                      glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.0f), localScale_);
    return parent_ != nullptr ? parent_->localToWorldMatrix() * local : local;
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

void Transform::LookAt(glm::vec3 worldTarget, glm::vec3 worldUp) {
    setRotation(Rotation::LookRotation(worldTarget - position(), worldUp));
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    return children_[static_cast<std::size_t>(index)];
}

// Takes the first child that matches each name and never backtracks: with two children named
// "Body", "Body/Head" fails if only the second has a "Head". An empty path gives nullptr.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty() && current != nullptr) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* child : current->children_) {
            if (child->gameObject()->name() == part) {
                next = child;
                break;
            }
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current == this ? nullptr : current);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == ancestor) {
            return true;
        }
    }
    return false;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_ != nullptr) {
        t = t->parent_;
    }
    return const_cast<Transform*>(t);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) {
        return;
    }
    // Also refuses the transform itself as parent. A cycle would keep root() and the world getters
    // from ever ending.
    if (newParent != nullptr && newParent->IsChildOf(this)) {
        Debug::LogWarning("Transform.SetParent: '" + gameObject()->name() +
                          "' cannot become a child of its own descendant");
        return;
    }
    // The world pose must be read before parent_ changes, since these getters go through the old
    // parent.
    const glm::vec3 worldPosition = position();
    const glm::quat worldRotation = rotation();
    const glm::vec3 worldScale = lossyScale();

    Scene* scene = gameObject()->scene();
    if (parent_ != nullptr) {
        std::erase(parent_->children_, this);
    } else if (scene != nullptr) {
        scene->RemoveRoot(this);
    }
    parent_ = newParent;
    NoteChanged();
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
    } else if (scene != nullptr) {
        scene->AddRoot(this);
    }

    if (worldPositionStays) {
        setPosition(worldPosition);
        setRotation(worldRotation);
        const glm::vec3 parentScale = parent_ != nullptr ? parent_->lossyScale() : glm::vec3(1.0f);
        // Divides out the new parent's scale: world scale 2 under a parent of scale 4 gives 0.5.
        // An axis the parent flattens to 0 gets 0 instead of a division by zero.
        localScale_ = glm::vec3(parentScale.x != 0.0f ? worldScale.x / parentScale.x : 0.0f,
                                parentScale.y != 0.0f ? worldScale.y / parentScale.y : 0.0f,
                                parentScale.z != 0.0f ? worldScale.z / parentScale.z : 0.0f);
    }
    // Comes last, so that the lifecycle sees the final links and pose.
    Lifecycle::HierarchyChanged(*gameObject());
}
