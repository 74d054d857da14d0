// The frame's renderer: draws the pictures of the cameras with a target texture, then the scene
// from the rendering camera, then the world, UI and overlay draw lists, into the current
// OpenGL 3.3 context, spending what the runtime's quality level allows. Create it with the
// context current.
#pragma once

#include "platform/core/Runtime.h"

#include <memory>
#include <string>

class Camera;
class GlShadowMap;
struct GlLighting;
struct QualityPreset;
struct GlView;

class GlRenderer : public FrameHooks {
public:
    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Empty when every shader compiled.
    const std::string& error() const;

    void Render() override;
    // A disabled renderer does no GL work; headless runs render only the frames they capture.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }

    struct Stats {
        int drawCalls = 0;
        int triangles = 0;
        int culled = 0;
        int particles = 0;
        int renderTextures = 0; // pictures drawn by cameras with a target texture
    };
    // Of the last frame drawn.
    const Stats& stats() const { return stats_; }

private:
    struct Parts;
    // Draws, out of sight, with every program in every state a frame at `quality` uses (see
    // GlScenePass::Warm), a part at a time: first the caster and list programs, a state a
    // part, then the mesh programs.
    void Warm(const QualityPreset& quality, int part);
    void DrawRenderTextures(const QualityPreset& quality);
    void DrawScene(const QualityPreset& quality);
    void DrawView(const Camera& camera, const GlView& view, const GlLighting& lighting,
                  const GlShadowMap* shadows, const QualityPreset& quality);
    std::unique_ptr<Parts> parts_;
    bool enabled_ = true;
    Stats stats_;
};
