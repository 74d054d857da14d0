// Walks its object through the world by collide-and-slide: an upright capsule that stops at what
// it meets, slides along walls, climbs steps up to `stepOffset` and slopes up to `slopeLimit`.
// It has no gravity of its own (the caller adds it to the motion) and pushes nothing; triggers
// do not stop it. Other queries and triggers see it as a capsule collider. The capsule stays
// upright whatever its object's rotation, and isTrigger does not apply to it.
#pragma once

#include "platform/physics/Collider.h"

#include <glm/glm.hpp>

#include <cstdint>

// Where the last Move touched something; bits, combined with |.
enum class CollisionFlags : std::int32_t { None = 0, Sides = 1, Above = 2, Below = 4 };
inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
inline bool HasFlag(CollisionFlags flags, CollisionFlags flag) {
    return (static_cast<std::int32_t>(flags) & static_cast<std::int32_t>(flag)) != 0;
}

class CharacterController : public Collider {
    REFLECT_COMPONENT(CharacterController)
public:
    float height() const { return height_; }
    void setHeight(float value) {
        height_ = value;
        ShapeChanged();
    }
    float radius() const { return radius_; }
    void setRadius(float value) {
        radius_ = value;
        ShapeChanged();
    }
    glm::vec3 center() const { return center_; }
    void setCenter(glm::vec3 value) {
        center_ = value;
        ShapeChanged();
    }
    float stepOffset() const { return stepOffset_; }
    void setStepOffset(float value) { stepOffset_ = value; }
    // Degrees.
    float slopeLimit() const { return slopeLimit_; }
    void setSlopeLimit(float value) { slopeLimit_ = value; }
    // The gap it keeps from what it touches.
    float skinWidth() const { return skinWidth_; }
    void setSkinWidth(float value) { skinWidth_ = value; }

    // Moves by `motion` (world units, this frame's share) as far as the world lets it.
    CollisionFlags Move(glm::vec3 motion);
    // Whether the last Move's downward part was stopped by ground no steeper than slopeLimit.
    bool isGrounded() const { return grounded_; }
    // How fast the last Move went, in units per second of the frame (or fixed step) it ran in.
    glm::vec3 velocity() const { return velocity_; }
    CollisionFlags collisionFlags() const { return flags_; }

    ColliderShape Shape() const override;

private:
    float height_ = 2.0f;
    float radius_ = 0.5f;
    glm::vec3 center_{0.0f};
    float stepOffset_ = 0.3f;
    float slopeLimit_ = 45.0f;
    float skinWidth_ = 0.08f;
    bool grounded_ = false;
    glm::vec3 velocity_{0.0f};
    CollisionFlags flags_ = CollisionFlags::None;
};
