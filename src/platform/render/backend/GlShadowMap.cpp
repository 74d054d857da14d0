#include "platform/render/backend/GlShadowMap.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

GlShadowMap::GlShadowMap(int size) : size_(size) {
    if (size_ > 0) {
        Create();
    }
}

GlShadowMap::~GlShadowMap() {
    Destroy();
}

void GlShadowMap::Resize(int size) {
    if (size != size_) {
        size_ = size;
        Destroy();
        if (size_ > 0) {
            Create();
        }
    }
}

void GlShadowMap::Create() {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size_, size_, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Linear filtering of a compared depth texture gives each tap a 2 x 2 blend.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    const GLenum noColour = GL_NONE; // OpenGL ES has only the plural call
    glDrawBuffers(1, &noColour);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlShadowMap::Destroy() {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
    framebuffer_ = texture_ = 0;
}

glm::mat4 GlShadowMap::Fit(glm::vec3 lightDirection, glm::vec3 centre, float radius) {
    const glm::vec3 direction = glm::normalize(lightDirection);
    const glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // Look along the light from a fixed origin, then move the box in whole texels.
    glm::mat4 view = glm::lookAtLH(glm::vec3(0.0f), direction, up);
    const float texel = 2.0f * radius / static_cast<float>(size_);
    glm::vec3 centreInLight = glm::vec3(view * glm::vec4(centre, 1.0f));
    centreInLight.x = std::floor(centreInLight.x / texel) * texel;
    centreInLight.y = std::floor(centreInLight.y / texel) * texel;
    // Casters up to a few radii toward the light still throw their shadow into the box.
    const float depthReach = radius * 4.0f;
    direction_ = direction;
    texelWorld_ = texel;
    farAlongLight_ = centreInLight.z + radius;
    const glm::mat4 projection = glm::orthoLH_NO(
        centreInLight.x - radius, centreInLight.x + radius, centreInLight.y - radius,
        centreInLight.y + radius, centreInLight.z - depthReach, centreInLight.z + radius);
    const glm::mat4 viewProjection = projection * view;
    const glm::mat4 toTexture = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) *
                                glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    shadowMatrix_ = toTexture * viewProjection;
    return viewProjection;
}

float GlShadowMap::ReachFrom(glm::vec3 point) const {
    // The light's view looks along the light from the origin, so depth there is this dot.
    return std::max(farAlongLight_ - glm::dot(point, direction_), 0.0f);
}

void GlShadowMap::BeginDraw() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, size_, size_);
    glClear(GL_DEPTH_BUFFER_BIT);
}
