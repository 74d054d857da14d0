// A view of the scene: a perspective projection from its transform, and the conversions between
// world, viewport (0..1 from the bottom left) and screen (pixels from the bottom left) points.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ray.h"
#include "platform/render/RenderTexture.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

class Camera : public Behaviour {
    REFLECT_COMPONENT(Camera)
public:
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // Of the enabled cameras without a target texture, the one with the highest depth draws the
    // frame.
    float depth = 0.0f;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    // Layers this camera draws, one bit each.
    std::int32_t cullingMask = -1;
    // When set, the camera draws into this picture (before the frame, each rendered frame) and
    // never draws the frame itself; its size and aspect are the picture's.
    AssetRef<RenderTexture> targetTexture;

    // The first enabled camera on an active object tagged "MainCamera", or nullptr.
    static Camera* main();
    // The enabled camera without a target texture with the highest depth (the first of
    // equals), or nullptr.
    static Camera* Rendering();
    static const std::vector<Camera*>& allCameras();

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // Camera space keeps our axes: +x right, +y up, +z along the view.
    glm::mat4 worldToCameraMatrix() const;
    // Camera space to GL clip space (depth -1 at the near plane, 1 at the far plane).
    glm::mat4 projectionMatrix() const;

    // x, y in viewport units; z is the distance in front of the camera in world units
    // (negative behind it, where x and y come out mirrored).
    glm::vec3 WorldToViewportPoint(glm::vec3 world) const;
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    // The world point at viewport (x, y) that lies z units in front of the camera.
    glm::vec3 ViewportToWorldPoint(glm::vec3 viewport) const;
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    // A ray from the near plane through the viewport point (z is ignored).
    Ray ViewportPointToRay(glm::vec3 viewport) const;
    Ray ScreenPointToRay(glm::vec3 screen) const;

    void OnEnable() override;
    void OnDisable() override;
};
