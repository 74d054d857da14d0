// Position, rotation and scale of an object, relative to its parent, and the hierarchy itself.
#pragma once

#include "platform/core/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

class Scene;

class Transform : public Component {
    REFLECT_COMPONENT(Transform)
public:
    glm::vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(glm::vec3 value) {
        localPosition_ = value;
        NoteChanged();
    }
    glm::quat localRotation() const { return localRotation_; }
    void setLocalRotation(glm::quat value) {
        localRotation_ = glm::normalize(value);
        NoteChanged();
    }
    glm::vec3 localScale() const { return localScale_; }
    void setLocalScale(glm::vec3 value) {
        localScale_ = value;
        NoteChanged();
    }
    // Each angle in [0, 360).
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(glm::vec3 degrees);

    glm::vec3 position() const;
    void setPosition(glm::vec3 world);
    glm::quat rotation() const;
    void setRotation(glm::quat world);
    glm::vec3 eulerAngles() const;
    void setEulerAngles(glm::vec3 degrees);
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;
    glm::vec3 TransformDirection(glm::vec3 local) const { return rotation() * local; }

    void Translate(glm::vec3 worldDelta) { setPosition(position() + worldDelta); }
    // Turns the forward axis toward a world point.
    void LookAt(glm::vec3 worldTarget, glm::vec3 worldUp = {0, 1, 0});

    Transform* parent() const { return parent_; }
    // Keeps the world pose when `worldPositionStays`, else keeps the local values.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // A descendant by a relative path of child names ("Body/Head").
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;
    Transform* root() const;

    // The current run's count of transform changes (Runtime::changes): it goes up by at least
    // one with every change to the local values or parent of a transform in the run's scene, so
    // that whoever caches poses can tell at once that none moved.
    static std::uint64_t changeCount();

    // Where what a change of the local pose touches begins, for a walk that fetches it early.
    const void* poseData() const { return &scene_; }

private:
    friend class GameObject;
    friend class Scene;

    // Counts the change on the runtime that runs this object's scene, whichever is current.
    void NoteChanged() const;

    // What a change to the local position touches comes first and together: the three fit one
    // cache line however the pool places the transform, and the object is not reached.
    // The scene of the object, kept here as well (GameObject::setScene keeps both).
    Scene* scene_ = nullptr;
    // The round of the run's list of changed transforms this one was last put on.
    mutable std::uint64_t loggedRound_ = 0;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};
