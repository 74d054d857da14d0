#include "platform/render/backend/GlRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/Light.h"
#include "platform/render/PointLight.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/backend/GlDrawListPass.h"
#include "platform/render/backend/GlFrameTarget.h"
#include "platform/render/backend/GlMeshCache.h"
#include "platform/render/backend/GlParticlePass.h"
#include "platform/render/backend/GlRenderTargets.h"
#include "platform/render/backend/GlScenePass.h"
#include "platform/render/backend/GlShaderSources.h"
#include "platform/render/backend/GlShadowMap.h"
#include "platform/render/backend/GlTextureCache.h"

#include "platform/render/Texture.h"
#include "platform/render/backend/GlApi.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Warming's parts: the rigid and the skinned shadow casters, world labels, added and blended
// particles and the screen's lists, then the scene pass's parts.
constexpr int kListWarmParts = 6;
constexpr int kWarmParts = kListWarmParts + GlScenePass::kWarmParts;

glm::vec3 ToLinear(glm::vec4 srgb) {
    return glm::pow(glm::vec3(srgb), glm::vec3(2.2f));
}

GlLighting SceneLighting() {
    GlLighting lighting;
    const Light* light = Light::Main();
    if (light == nullptr) {
        lighting.ambientSky = ToLinear({0.55f, 0.55f, 0.58f, 1.0f});
        lighting.ambientGround = ToLinear({0.30f, 0.29f, 0.28f, 1.0f});
        return lighting;
    }
    lighting.direction = glm::normalize(light->direction());
    lighting.color = ToLinear(light->color) * light->intensity;
    lighting.ambientSky = ToLinear(light->ambientColor);
    lighting.ambientGround = ToLinear(light->groundAmbient);
    lighting.shadowStrength = light->shadowDistance > 0.0f ? light->shadowStrength : 0.0f;
    return lighting;
}

// The local lights nearest the eye, at most `limit` of them (below 0: no limit), into
// `lighting`; a view sees only these.
void GatherLocalLights(GlLighting& lighting, glm::vec3 eye, int limit) {
    PointLight::Selection nearest{};
    lighting.localCount = PointLight::Nearest(eye, nearest);
    if (limit >= 0) {
        lighting.localCount = std::min(lighting.localCount, limit);
    }
    for (int i = 0; i < lighting.localCount; ++i) {
        const PointLight& light = *nearest[static_cast<std::size_t>(i)];
        const auto slot = static_cast<std::size_t>(i);
        lighting.localPosition[slot] = glm::vec4(light.transform()->position(), light.range);
        lighting.localColor[slot] = ToLinear(light.color) * light.intensity;
        if (light.isSpot()) {
            // The outer fifth of the cone fades out, so the lit patch has a soft rim.
            const float half = glm::radians(light.spotAngle * 0.5f);
            lighting.localSpot[slot] = glm::vec4(glm::normalize(light.direction()), std::cos(half));
            lighting.localSpotInner[slot] = std::cos(half * 0.8f);
        } else {
            lighting.localSpot[slot] = glm::vec4(0.0f, 0.0f, 1.0f, -2.0f);
            lighting.localSpotInner[slot] = -1.0f;
        }
    }
}

// The view of `camera` drawing a picture `height` pixels high.
GlView ViewOf(const Camera& camera, int height) {
    const Transform& eye = *camera.transform();
    GlView view;
    const glm::mat4 projection = camera.projectionMatrix();
    view.viewProjection = projection * camera.worldToCameraMatrix();
    const bool perspective = projection[3][3] == 0.0f;
    view.projectionY = perspective ? projection[1][1] : 0.0f;
    view.height = height;
    view.position = eye.position();
    view.forward = eye.forward();
    view.cullingMask = static_cast<std::uint32_t>(camera.cullingMask);
    return view;
}

glm::ivec2 PictureSize(const QualityPreset& quality, int screenWidth, int screenHeight) {
    const float scale = std::clamp(quality.resolutionScale, 0.1f, 1.0f);
    return {static_cast<int>(std::lround(static_cast<float>(screenWidth) * scale)),
            static_cast<int>(std::lround(static_cast<float>(screenHeight) * scale))};
}

bool HasUsableTarget(const Camera& camera) {
    return camera.targetTexture && camera.targetTexture->width() > 0 &&
           camera.targetTexture->height() > 0;
}

} // namespace

struct GlRenderer::Parts {
    std::string error;
    GlMeshCache meshes;
    GlTextureCache textures;
    GlFrameTarget target;
    GlShadowMap shadows;
    GlScenePass scene{meshes, textures, QualitySettings::Active().shadowTaps};
    std::unique_ptr<GlProgram> spriteProgram;
    std::unique_ptr<GlDrawListPass> lists;
    std::unique_ptr<GlParticlePass> particles;
    GlRenderTargets renderTargets;
    // This frame's cameras with a target texture, by depth; kept to reuse its storage.
    std::vector<const Camera*> targetCameras;
    int culled = 0;
    int renderTexturesDrawn = 0;
    std::uint64_t framesDrawn = 0;
    // What Warm draws through the list passes.
    DrawList warmList;
    const QualityPreset* warmedFor = nullptr;
    int warmParts = 0; // of warmedFor, done
    std::shared_ptr<Texture> warmTexture = std::make_shared<Texture>(4, 4);
};

GlRenderer::GlRenderer() : parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    p.error = p.scene.error();
    std::string spriteError;
    p.spriteProgram = std::make_unique<GlProgram>(GlShaderSources::SpriteVertex(),
                                                  GlShaderSources::SpriteFragment(), spriteError);
    if (!spriteError.empty() && p.error.empty()) {
        p.error = "sprite program: " + spriteError;
    }
    p.lists = std::make_unique<GlDrawListPass>(*p.spriteProgram, p.textures);
    p.particles = std::make_unique<GlParticlePass>(*p.lists);
    p.targetCameras.reserve(8);
}

void GlRenderer::Warm(const QualityPreset& quality, int part) {
    Parts& p = *parts_;
    const int width = Screen::width();
    const int height = Screen::height();
    const glm::ivec2 picture = PictureSize(quality, width, height);
    p.target.Begin(picture.x, picture.y, quality.msaaSamples, width, height);
    const GlShadowMap* shadows = nullptr;
    if (quality.shadowMapSize > 0) {
        p.shadows.Resize(quality.shadowMapSize);
        shadows = &p.shadows;
    }
    if (part >= kListWarmParts) {
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        p.scene.Warm(GlView{}, GlLighting{}, shadows, part - kListWarmParts);
        return;
    }
    // A plain and a textured triangle outside the picture, as glyphs, images and particles are
    // drawn.
    p.warmList.Clear();
    const DrawVertex corner{{-10.0f, -10.0f, 0.0f}, {0.0f, 0.0f}, glm::vec4(1.0f)};
    p.warmList.AddQuad(corner, corner, corner, corner, nullptr);
    p.warmList.AddQuad(corner, corner, corner, corner, p.warmTexture.get());
    const glm::mat4 away = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -10.0f));
    switch (part) {
    case 0:
    case 1:
        if (shadows != nullptr) {
            p.shadows.BeginDraw();
            p.scene.WarmShadowCasters(part == 1);
            p.target.Rebind();
        }
        break;
    case 2:
        p.lists->DrawWorld(p.warmList, away);
        break;
    case 3:
    case 4:
        // Particles, added or blended over, as GlParticlePass draws them.
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        if (part == 3) {
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        } else {
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        }
        p.lists->DrawParticles(p.warmList, away, false);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        break;
    default:
        p.target.Resolve(width, height);
        p.lists->DrawScreen(p.warmList, width, height);
        break;
    }
    p.warmList.Clear();
}

GlRenderer::~GlRenderer() = default;

const std::string& GlRenderer::error() const {
    return parts_->error;
}

void GlRenderer::Render() {
    if (!enabled_) {
        return;
    }
    Parts& p = *parts_;
    FrameDrawLists& lists = FrameDrawLists::Current();
    lists.RunBuilders();
    glDisable(GL_SCISSOR_TEST); // whatever drew last (the overlay) may have left it on
    const QualityPreset& quality = QualitySettings::Active();
    // Another quality builds other programs and draws into another kind of picture. Warming
    // starts in the frame after the first, so that the first picture does not wait for it, and
    // goes a part a frame; the menu's frames are over long before a level's first.
    if (&quality != p.warmedFor) {
        p.warmedFor = &quality;
        p.scene.SetShadowTaps(quality.shadowTaps);
        p.warmParts = 0;
    }
    if (p.framesDrawn > 0 && p.warmParts < kWarmParts) {
        Warm(quality, p.warmParts++);
    }
    // The frame's counts leave out what warming drew.
    p.scene.drawCalls = p.scene.triangles = 0;
    p.lists->drawCalls = 0;
    p.culled = p.renderTexturesDrawn = 0;
    DrawRenderTextures(quality);
    // The 3D picture may be smaller than the screen and is scaled up to fill it; the UI and the
    // overlay are drawn after that, at the screen's own size, so text stays sharp.
    const int width = Screen::width();
    const int height = Screen::height();
    const glm::ivec2 picture = PictureSize(quality, width, height);
    p.target.Begin(picture.x, picture.y, quality.msaaSamples, width, height);
    DrawScene(quality);
    p.target.Resolve(width, height);
    p.lists->DrawScreen(lists.ui, width, height);
    p.lists->DrawScreen(lists.overlay, width, height);

    stats_ = {p.scene.drawCalls + p.lists->drawCalls, p.scene.triangles, p.culled,
              p.particles->particlesDrawn, p.renderTexturesDrawn};
    // The lists hold this frame only; the UI and the overlay pass fill them again.
    lists.Clear();
    p.textures.EndFrame();
    p.renderTargets.EndFrame();
    if (++p.framesDrawn % 120 == 0) {
        p.meshes.ReleaseUnused();
    }
}

void GlRenderer::DrawRenderTextures(const QualityPreset& quality) {
    Parts& p = *parts_;
    std::vector<const Camera*>& cameras = p.targetCameras;
    cameras.clear();
    for (const Camera* camera : Camera::allCameras()) {
        if (!HasUsableTarget(*camera)) {
            continue;
        }
        // By depth, equals in enable order: of two cameras sharing a texture the deeper one's
        // picture is the one shown.
        cameras.push_back(camera);
        for (std::size_t i = cameras.size() - 1; i > 0 && cameras[i - 1]->depth > camera->depth;
             --i) {
            std::swap(cameras[i - 1], cameras[i]);
        }
    }
    if (cameras.empty()) {
        return;
    }
    // Every live picture is bound before any is drawn: a camera that sees another's monitor shows
    // that monitor's last picture, not a dark screen.
    for (const Camera* camera : cameras) {
        const GlRenderTargets::Target& target = p.renderTargets.Prepare(camera->targetTexture);
        p.textures.SetRenderTexture(camera->targetTexture.get(), target.picture);
    }
    // Without shadows: the pictures are small, and a second shadow map fitted around each camera
    // would cost more than the rest of its view.
    GlLighting lighting = SceneLighting();
    for (const Camera* camera : cameras) {
        const GlRenderTargets::Target& target = p.renderTargets.Prepare(camera->targetTexture);
        GlRenderTargets::BeginDraw(target);
        const GlView view = ViewOf(*camera, target.height);
        GatherLocalLights(lighting, view.position, quality.maxLocalLights);
        p.scene.Collect(view);
        p.culled += p.scene.culled;
        DrawView(*camera, view, lighting, nullptr, quality);
        GlRenderTargets::EndDraw(target);
        ++p.renderTexturesDrawn;
    }
}

void GlRenderer::DrawScene(const QualityPreset& quality) {
    Parts& p = *parts_;
    const Camera* camera = Camera::Rendering();
    if (camera == nullptr) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        p.particles->particlesDrawn = 0;
        return;
    }
    const GlView view = ViewOf(*camera, p.target.height());
    p.scene.Collect(view);
    p.culled += p.scene.culled;

    GlLighting lighting = SceneLighting();
    GatherLocalLights(lighting, view.position, quality.maxLocalLights);
    const Light* light = Light::Main();
    const GlShadowMap* shadows = nullptr;
    // The map covers a sphere ahead of the camera, where shadows are seen up close.
    const float radius =
        light != nullptr ? light->shadowDistance * quality.shadowDistanceScale * 0.5f : 0.0f;
    if (quality.shadowMapSize == 0) {
        p.shadows.Resize(0); // a map made for an earlier quality is never read again
    }
    if (light != nullptr && lighting.shadowStrength > 0.0f && quality.shadowMapSize > 0 &&
        radius > 0.0f) {
        p.shadows.Resize(quality.shadowMapSize);
        const glm::mat4 lightViewProjection =
            p.shadows.Fit(lighting.direction, view.position + view.forward * radius, radius);
        p.shadows.BeginDraw();
        p.scene.DrawShadowCasters(lightViewProjection, p.shadows);
        shadows = &p.shadows;
        p.target.Rebind();
    }
    DrawView(*camera, view, lighting, shadows, quality);
}

void GlRenderer::DrawView(const Camera& camera, const GlView& view, const GlLighting& lighting,
                          const GlShadowMap* shadows, const QualityPreset& quality) {
    Parts& p = *parts_;
    const glm::vec4 background = camera.backgroundColor;
    glClearColor(background.r, background.g, background.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    p.scene.DrawOpaque(view, lighting, shadows);
    p.lists->DrawWorld(FrameDrawLists::Current().world, view.viewProjection);
    p.scene.DrawBlended(view, lighting, shadows);
    const Transform& eye = *camera.transform();
    p.particles->Draw(view.viewProjection, eye.right(), eye.up(), view.cullingMask,
                      quality.maxParticlesPerSystem);
}
