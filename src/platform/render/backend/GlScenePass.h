// Draws the scene's mesh renderers: gathers the visible ones each frame, then draws the opaque
// ones, the shadow casters and the blended ones (far to near) with their materials.
#pragma once

#include "platform/render/PointLight.h"
#include "platform/render/ViewOccluders.h"
#include "platform/render/backend/GlMeshCache.h"
#include "platform/render/backend/GlProgram.h"
#include "platform/render/backend/GlTextureCache.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Material;
class MaterialPropertyBlock;
class Renderer;
class Texture;
class GlShadowMap;

// What the camera sees this frame.
struct GlView {
    glm::mat4 viewProjection{1.0f};
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    std::uint32_t cullingMask = ~0u;
    // The projection's y scale and the picture's height in pixels, which tell how large a thing
    // shows; 0 (an orthographic eye, or one not told) draws every mesh in full detail.
    float projectionY = 0.0f;
    int height = 0;
};

// The sun, the ambient light and the local lights nearest the view, in linear colour.
struct GlLighting {
    static constexpr int kMaxLocal = PointLight::kMaxVisible;

    glm::vec3 direction{0.0f, -1.0f, 0.0f};
    glm::vec3 color{0.0f};
    glm::vec3 ambientSky{0.2f};
    glm::vec3 ambientGround{0.1f};
    float shadowStrength = 0.0f;

    int localCount = 0;
    std::array<glm::vec4, kMaxLocal> localPosition{}; // xyz, w: range
    std::array<glm::vec3, kMaxLocal> localColor{};    // times intensity
    // xyz: where a spot shines; w: the cosine of the cone's half angle, -2 for all round.
    std::array<glm::vec4, kMaxLocal> localSpot{};
    // The cosine of the half angle inside which a spot shines at full strength.
    std::array<float, kMaxLocal> localSpotInner{};
};

class GlScenePass {
public:
    // The lit programs are built for `shadowTaps` (see SetShadowTaps).
    GlScenePass(GlMeshCache& meshes, GlTextureCache& textures, int shadowTaps = 3);
    // Empty when every program compiled; else what went wrong.
    const std::string& error() const { return error_; }

    // Builds the lit programs again when the shadow filter's taps per side (1, 2 or 3) change;
    // true when it did.
    bool SetShadowTaps(int taps);
    // Sorts this frame's enabled renderers into the visible opaque ones (near to far, so that
    // hidden pixels fail the depth test before they are shaded) and blended ones (far to near),
    // and gathers every shadow caster.
    void Collect(const GlView& view);
    // Draws into `map` the casters that lie inside the light's view volume and whose shadow can
    // fall inside the view last collected, where no wall hides it (figures only: the test costs
    // more than a rigid caster's draw).
    void DrawShadowCasters(const glm::mat4& lightViewProjection, const GlShadowMap& map);
    void DrawOpaque(const GlView& view, const GlLighting& light, const GlShadowMap* shadows);
    void DrawBlended(const GlView& view, const GlLighting& light, const GlShadowMap* shadows);
    // Draws a small triangle, off the view, with every program in every state a frame can
    // draw it in (opaque and blended, plain and textured, rigid and skinned) into the bound
    // target: a software GL builds its machine code at a program's first draw in a state, and
    // doing it here keeps that cost out of a level's first frame. `shadows` is bound as the
    // frame's would be.
    // In parts, so that the work can be spread over frames: `part` runs from 0 to kWarmParts - 1.
    static constexpr int kWarmParts = 6;
    void Warm(const GlView& view, const GlLighting& light, const GlShadowMap* shadows, int part);
    // The same for the rigid or the skinned shadow caster program, into the bound shadow map.
    void WarmShadowCasters(bool skinned);

    int drawCalls = 0;
    int triangles = 0;
    int culled = 0;
    int hiddenCasters = 0; // figures whose shadow a wall hid, last shadow pass

private:
    // A shader value the material or a property block may set, and its value when neither does.
    struct MaterialUniform {
        std::string name;
        GLint location;
        glm::vec4 fallback;
        bool isFloat;
    };
    struct MeshProgram {
        std::unique_ptr<GlProgram> program;
        GLint model, normalMatrix, viewProjection, shadowMatrix, color, mainTexture;
        GLint lightDirection, lightColor, ambientSky, ambientGround, cameraPosition;
        GLint shadowMap, shadowStrength, shadowTexel;
        GLint localCount, localPosition, localColor, localSpot, localSpotInner;
        GLint bones; // skinned variants only
        std::vector<MaterialUniform> uniforms;
    };
    // The lit, cloth and unlit programs, rigid or skinned.
    struct ProgramSet {
        MeshProgram lit, cloth, unlit;
    };
    struct ShadowProgram {
        std::unique_ptr<GlProgram> program;
        GLint model = -1, viewProjection = -1, bones = -1;
    };
    struct DrawItem {
        const Renderer* renderer;
        const Material* material;
        const GlMesh* mesh;
        glm::mat4 model;
        float depth;      // along the view, for sorting
        glm::vec3 centre; // the world bounding sphere, for culling against the light's view
        float radius;
        int order; // among the visible ones, in enable order
        // A skinned renderer's bone palette (mesh space to world), else nullptr; it stays put
        // until the next Collect.
        const glm::mat4* bones;
        int boneCount;
        // The MeshDetail level the view draws it at.
        int detail;
    };

    void Build(MeshProgram& out, const std::string& defines,
               const std::vector<std::pair<const char*, glm::vec4>>& floats,
               const std::vector<std::pair<const char*, glm::vec4>>& vectors);
    void BuildSet(ProgramSet& out, const std::string& defines);
    void BuildShadow(ShadowProgram& out, const std::string& defines);
    MeshProgram& ProgramFor(const Material& material, bool skinned);
    void BeginProgram(MeshProgram& program, const GlView& view, const GlLighting& light,
                      const GlShadowMap* shadows);
    void Draw(const std::vector<DrawItem>& items, const GlView& view, const GlLighting& light,
              const GlShadowMap* shadows);
    // The MeshDetail level at which detail of `hiddenCell` world units and finer does not show.
    static int DetailFor(const DrawItem& item, float hiddenCell);
    void ApplyMaterial(MeshProgram& program, const Material& material,
                       const MaterialPropertyBlock& block);

    GlMeshCache& meshes_;
    GlTextureCache& textures_;
    std::string error_;
    ProgramSet rigid_, skinned_;
    int shadowTaps_ = 3;
    ShadowProgram shadowRigid_, shadowSkinned_;
    std::shared_ptr<Material> defaultMaterial_;
    std::shared_ptr<Texture> warmTexture_;
    std::vector<DrawItem> opaque_, blended_, casters_;
    std::array<glm::vec4, 6> viewPlanes_{};
    ViewOccluders occluders_;      // of the view last collected
    float viewProjectionY_ = 0.0f; // of the view last collected
    int viewHeight_ = 0;
    // The lowest point of any visible surface that shows shadows: none falls below it.
    float receiverFloor_ = 0.0f;
    const MeshProgram* current_ = nullptr;
};
