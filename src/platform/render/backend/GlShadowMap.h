// The sun's shadow map: a depth texture seen from the light, covering the part of the world
// near the camera, and the matrix that takes world points into it.
#pragma once

#include "platform/render/backend/GlApi.h"

#include <glm/glm.hpp>

class GlShadowMap {
public:
    // No texture until the first Resize to a size above 0: a quality without shadows keeps none.
    explicit GlShadowMap(int size = 0);
    ~GlShadowMap();
    GlShadowMap(const GlShadowMap&) = delete;
    GlShadowMap& operator=(const GlShadowMap&) = delete;

    // Aims the light's view at a sphere of `radius` around `centre`, snapped to whole texels so
    // that shadow edges do not crawl while the camera moves. Returns the light's view-projection.
    glm::mat4 Fit(glm::vec3 lightDirection, glm::vec3 centre, float radius);
    // Binds the map as the render target (cleared) and sets the viewport to it.
    void BeginDraw();
    // Makes the map `size` texels on a side, keeping it when it already is; 0 frees it.
    void Resize(int size);
    int size() const { return size_; }
    // World to shadow texture coordinates and depth, all in 0..1.
    const glm::mat4& shadowMatrix() const { return shadowMatrix_; }
    GLuint texture() const { return texture_; }
    float texelSize() const { return 1.0f / static_cast<float>(size_); }
    // How far along the light a shadow cast from `point` can reach before it leaves the box
    // fitted last (0 beyond the box's far side).
    float ReachFrom(glm::vec3 point) const;
    // The world width of a texel, as last fitted.
    float texelWorld() const { return texelWorld_; }
    // Where the light travels, normalised, as last fitted.
    glm::vec3 direction() const { return direction_; }

private:
    void Create();
    void Destroy();

    int size_;
    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
    glm::mat4 shadowMatrix_{1.0f};
    glm::vec3 direction_{0.0f, -1.0f, 0.0f};
    float farAlongLight_ = 0.0f;
    float texelWorld_ = 0.0f;
};
