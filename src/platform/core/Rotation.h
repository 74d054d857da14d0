// Rotation maths in the game's conventions: degrees, +z forward, positive yaw turns +z to +x.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Rotation {

// Euler angles in degrees, applied z (roll), then x (pitch), then y (yaw).
glm::quat FromEuler(const glm::vec3& degrees);
// The same angles read back, each in [0, 360).
glm::vec3 ToEuler(const glm::quat& rotation);
// The rotation whose forward (+z) is `forward` and whose up leans toward `up`. A zero forward
// gives the identity; a forward along `up` picks another up.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});
// Spherical interpolation the short way, with t clamped to [0, 1].
glm::quat Slerp(const glm::quat& from, const glm::quat& to, float t);
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
// An angle in degrees brought into [0, 360).
float Normalize360(float degrees);

} // namespace Rotation
