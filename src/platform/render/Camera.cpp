/*
 * Cameras put themselves in the current RenderRegistry while enabled, and the static lookups
 * search that list in the order they were enabled. The conversions share one chain: the
 * transform's pose gives the view matrix, the lens fields give the projection, and the target's
 * pixel size gives the aspect. Screen functions only scale by that size and leave the rest to
 * their viewport counterparts.
 */
#include "platform/render/Camera.h"

#include "platform/core/Reflection.h"
#include "platform/core/Screen.h"
#include "platform/render/RenderRegistry.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace {
// The camera's pose without its scale: a scaled parent must not stretch the view.
glm::mat4 CameraToWorld(const Transform& transform) {
    // A rotation fills the upper 3x3 and the position the last column, so the matrix is rigid and
    // its inverse keeps distances: view z stays in world units.
    glm::mat4 pose = glm::mat4_cast(transform.rotation());
    pose[3] = glm::vec4(transform.position(), 1.0f);
    return pose;
}
} // namespace

REFLECT_BEGIN(Camera, Behaviour) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("nearClipPlane", &Camera::nearClipPlane);
    t.Field("farClipPlane", &Camera::farClipPlane);
    t.Field("depth", &Camera::depth);
    t.Field("backgroundColor", &Camera::backgroundColor);
    t.Field("cullingMask", &Camera::cullingMask);
    t.Field("targetTexture", &Camera::targetTexture);
}

Camera* Camera::main() {
    for (Camera* camera : RenderRegistry::Current().cameras) {
        if (camera->CompareTag("MainCamera")) {
            return camera;
        }
    }
    return nullptr;
}

Camera* Camera::Rendering() {
    Camera* best = nullptr;
    for (Camera* camera : RenderRegistry::Current().cameras) {
        if (camera->targetTexture) {
            continue;
        }
        // The strict comparison keeps the earlier camera on a tie: depths 0, 2, 2 pick the second
        // camera.
        if (best == nullptr || camera->depth > best->depth) {
            best = camera;
        }
    }
    return best;
}

const std::vector<Camera*>& Camera::allCameras() {
    // This is the live list, not a copy: enabling or disabling a camera while looping over it
    // changes the list under the loop.
    return RenderRegistry::Current().cameras;
}

void Camera::OnEnable() {
    RenderRegistry::Current().cameras.push_back(this);
}

void Camera::OnDisable() {
    std::erase(RenderRegistry::Current().cameras, this);
}

int Camera::pixelWidth() const {
    return targetTexture ? targetTexture->width() : Screen::width();
}
int Camera::pixelHeight() const {
    return targetTexture ? targetTexture->height() : Screen::height();
}
float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

glm::mat4 Camera::worldToCameraMatrix() const {
    return glm::inverse(CameraToWorld(*transform()));
}

glm::mat4 Camera::projectionMatrix() const {
    // Left-handed: camera space looks along +z, which is also where GL's clip space looks.
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToViewportPoint(glm::vec3 world) const {
    const glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projectionMatrix() * view;
    // clip.w is the view depth; dividing by its size keeps points behind the camera finite.
    const float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
    // Clip x / w runs from -1 to 1 across the picture, so -1 becomes 0, 0 becomes 0.5 and 1
    // becomes 1.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    const glm::vec3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

glm::vec3 Camera::ViewportToWorldPoint(glm::vec3 viewport) const {
    // At view depth z the visible half height is z * tan(fov / 2).
    const float halfHeight = viewport.z * std::tan(glm::radians(fieldOfView) * 0.5f);
    // With a 60 degree view, z = 10 and aspect 2, the half height is about 5.77, so viewport (1,
    // 0.5) becomes view point (11.55, 0, 10).
    const glm::vec3 view((viewport.x * 2.0f - 1.0f) * halfHeight * aspect(),
                         (viewport.y * 2.0f - 1.0f) * halfHeight, viewport.z);
    return glm::vec3(CameraToWorld(*transform()) * glm::vec4(view, 1.0f));
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    return ViewportToWorldPoint({screen.x / static_cast<float>(pixelWidth()),
                                 screen.y / static_cast<float>(pixelHeight()), screen.z});
}

Ray Camera::ViewportPointToRay(glm::vec3 viewport) const {
    const glm::vec3 eye = transform()->position();
    // The near distance replaces the caller's z. It must not be 0, or this point would coincide
    // with the eye and leave no direction to normalize.
    const glm::vec3 onNearPlane = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    return {onNearPlane, glm::normalize(onNearPlane - eye)};
}

Ray Camera::ScreenPointToRay(glm::vec3 screen) const {
    return ViewportPointToRay({screen.x / static_cast<float>(pixelWidth()),
                               screen.y / static_cast<float>(pixelHeight()), 0.0f});
}
