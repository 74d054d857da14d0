#include "platform/render/backend/GlScenePass.h"

#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshDetail.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/render/backend/GlShaderSources.h"
#include "platform/render/backend/GlShadowMap.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int kShadowTextureUnit = 1;
// A figure's vertices merge within cells no wider than this many pixels where it stands: the
// outline moves by about a pixel, the shading not at all (each vertex keeps its own normal).
constexpr float kHiddenPixels = 1.0f;
// Shadows are soft: their detail hides within more pixels, and within this many of the map's
// texels, which the filter blurs together (a copy of 32 cells, 5-6 cm on a grown body, at
// Medium's 2 cm texels).
constexpr float kShadowHiddenPixels = 2.0f;
constexpr float kShadowBlurTexels = 3.0f;
// No figure's shadow is finer than this level: up close its shadow is blurred by the filter
// anyway, and a shadow from every vertex of a figure costs more than its own picture.
constexpr int kFinestShadowDetail = 2;

// The six planes of the view volume (Gribb and Hartmann), each as (normal, distance) with the
// normal pointing inward.
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
    // glm indexes as m[column][row], so a row is gathered across four columns. A point is inside
    // when its clip x, y and z lie between -w and w; x >= -w is the same as dot(row3 + row0,
    // point) >= 0, which gives the first plane.
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    std::array<glm::vec4, 6> planes = {row3 + row0, row3 - row0, row3 + row1,
                                       row3 - row1, row3 + row2, row3 - row2};
    for (glm::vec4& p : planes) {
        // Scaled to a unit normal, a plane gives distances in world units, which the sphere tests
        // compare with a radius.
        p /= glm::length(glm::vec3(p));
    }
    return planes;
}

// False only when the sphere lies wholly behind one plane: at a distance of -3 a radius of 2 is
// out, at -1.5 it still touches. A sphere just past a corner may pass although it is not visible,
// which costs a draw but loses nothing.
bool SphereVisible(const std::array<glm::vec4, 6>& planes, glm::vec3 centre, float radius) {
    for (const glm::vec4& p : planes) {
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) {
            return false;
        }
    }
    return true;
}

// Whether a sphere swept along `along` (a shadow thrown from it) touches the volume: it misses
// only when both ends lie wholly outside one plane.
bool SweptSphereVisible(const std::array<glm::vec4, 6>& planes, glm::vec3 centre, float radius,
                        glm::vec3 along) {
    const glm::vec3 end = centre + along;
    for (const glm::vec4& p : planes) {
        const glm::vec3 normal(p);
        // Distance to a plane changes evenly along the sweep, so the larger of the two end values
        // bounds everything between them.
        if (std::max(glm::dot(normal, centre), glm::dot(normal, end)) + p.w < -radius) {
            return false;
        }
    }
    return true;
}

// How far along the light the shadow of a sphere can travel and still be seen: to the far side
// of the map's box, and (for a light shining downward) no lower than `floor`.
float ShadowLength(const GlShadowMap& map, glm::vec3 centre, float radius, float floor) {
    float length = map.ReachFrom(centre);
    const float descent = -map.direction().y;
    if (descent > 1e-3f) {
        // The numerator is how far the sphere's top is above the floor, and `descent` is the drop
        // for each unit travelled. With the centre at 3, a radius of 1, a floor of 0 and a descent
        // of 0.5, the shadow ends after 8 units. A caster wholly below the floor gets 0, and a
        // level or rising light keeps the reach of the box.
        length = std::min(length, std::max(centre.y + radius - floor, 0.0f) / descent);
    }
    return length;
}

// The lowest world height of the mesh's bounding box: tighter than its sphere for a wide floor.
float LowestPoint(const Mesh& mesh, const glm::mat4& model) {
    const glm::vec3 low = mesh.boundsMin();
    const glm::vec3 high = mesh.boundsMax();
    float y = model[3].y;
    for (int axis = 0; axis < 3; ++axis) {
        // A corner's height is the translation plus one product for each axis, and the axes are
        // independent, so taking the smaller product each time finds the lowest of the eight
        // corners. With a factor of -2 and bounds of -1 and 3 the products are 2 and -6, and -6 is
        // added.
        y += std::min(model[axis].y * low[axis], model[axis].y * high[axis]);
    }
    return y;
}

// The mesh's bounding sphere in world space.
void WorldBounds(const Mesh& mesh, const glm::mat4& model, glm::vec3& centre, float& radius) {
    const glm::vec3 localCentre = (mesh.boundsMin() + mesh.boundsMax()) * 0.5f;
    const float localRadius = glm::length(mesh.boundsMax() - mesh.boundsMin()) * 0.5f;
    // The longest column stands for the scale, so that uneven scaling is covered: scales of 1, 2
    // and 3 turn a local radius of 1 into 3.
    const float scale =
        std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                  glm::length(glm::vec3(model[2]))});
    centre = glm::vec3(model * glm::vec4(localCentre, 1.0f));
    radius = localRadius * scale;
}

// A sphere around every point a skinned mesh can reach: each bone matrix carries the mesh's own
// bounding sphere somewhere, and a vertex lands on a weighted average of those places, so it
// lies inside any sphere that holds them all.
void SkinnedWorldBounds(const Mesh& mesh, const std::vector<glm::mat4>& bones, glm::vec3& centre,
                        float& radius) {
    // Works in two passes: the first averages the centres of the bones' spheres, the second widens
    // the radius until each of them fits. There must be at least one bone, as the average divides
    // by their number.
    glm::vec3 sum(0.0f);
    for (const glm::mat4& bone : bones) {
        glm::vec3 c;
        float r = 0.0f;
        WorldBounds(mesh, bone, c, r);
        sum += c;
    }
    centre = sum / static_cast<float>(bones.size());
    radius = 0.0f;
    for (const glm::mat4& bone : bones) {
        glm::vec3 c;
        float r = 0.0f;
        WorldBounds(mesh, bone, c, r);
        // A bone's sphere 2 away from the common centre with a radius of 1 needs a radius of 3.
        radius = std::max(radius, glm::length(c - centre) + r);
    }
}

// The line break ends the directive, so that callers can append further defines.
std::string ShadowDefine(int taps) {
    return "#define SHADOW_TAPS " + std::to_string(taps) + "\n";
}

// One triangle, skinned to a single bone when `skinned`.
std::shared_ptr<Mesh> WarmTriangle(bool skinned) {
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.01f, 0.0f}, {0.01f, 0.0f, 0.0f}};
    mesh->normals.assign(3, glm::vec3(0.0f, 0.0f, -1.0f));
    mesh->uvs.assign(3, glm::vec2(0.0f));
    mesh->indices = {0, 1, 2};
    if (skinned) {
        mesh->boneIndices.assign(3, glm::u8vec4(0));
        mesh->boneWeights.assign(3, glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));
        mesh->bindPoses = {glm::mat4(1.0f)};
    }
    mesh->MarkModified();
    return mesh;
}

// Bit n of the mask stands for layer n, so layer 5 is tested against 32. A layer outside 0 to 31
// is in no mask, and checking the range first keeps the shift defined.
bool InMask(const Renderer& renderer, std::uint32_t mask) {
    const int layer = renderer.gameObject()->layer();
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

} // namespace

GlScenePass::GlScenePass(GlMeshCache& meshes, GlTextureCache& textures, int shadowTaps)
    : meshes_(meshes), textures_(textures), shadowTaps_(std::clamp(shadowTaps, 1, 3)),
      defaultMaterial_(
          std::make_shared<Material>(ShaderKind::Standard, glm::vec4(0.8f, 0.8f, 0.8f, 1.0f))) {
    // The tap count is compiled into the mesh programs but not into the shadow programs, which is
    // why SetShadowTaps rebuilds only these two sets.
    BuildSet(rigid_, ShadowDefine(shadowTaps_));
    BuildSet(skinned_, ShadowDefine(shadowTaps_) + "#define SKINNED\n");
    BuildShadow(shadowRigid_, "");
    BuildShadow(shadowSkinned_, "#define SKINNED\n");
    warmTexture_ = std::make_shared<Texture>(4, 4);
    opaque_.reserve(1024);
    blended_.reserve(256);
    casters_.reserve(1024);
}

// Returns whether the programs were rebuilt. Counts are clamped before they are compared, so
// asking for 5 while 3 is in use changes nothing and costs no compiling.
bool GlScenePass::SetShadowTaps(int taps) {
    taps = std::clamp(taps, 1, 3);
    if (taps == shadowTaps_) {
        return false;
    }
    shadowTaps_ = taps;
    // The sets have to be emptied first: Build appends to a program's `uniforms`, and a second run
    // over a filled one would list each material value twice.
    rigid_ = {};
    skinned_ = {};
    // Rebuilt programs sit at the same addresses as the old ones, so a pointer kept here could
    // pass for a program whose view values were already sent.
    current_ = nullptr;
    BuildSet(rigid_, ShadowDefine(shadowTaps_));
    BuildSet(skinned_, ShadowDefine(shadowTaps_) + "#define SKINNED\n");
    return true;
}

// Each list pairs a material property with the value used when neither the property block nor the
// material sets it. Floats use only the x component. Cloth takes everything lit surfaces have and
// adds its own; unlit surfaces have no such properties.
void GlScenePass::BuildSet(ProgramSet& out, const std::string& defines) {
    const std::vector<std::pair<const char*, glm::vec4>> litFloats = {
        {"_Glossiness", glm::vec4(0.2f)}};
    const std::vector<std::pair<const char*, glm::vec4>> litVectors = {
        {"_EmissionColor", glm::vec4(0.0f)}};
    Build(out.lit, defines + "#define LIT\n", litFloats, litVectors);
    std::vector<std::pair<const char*, glm::vec4>> clothFloats = litFloats;
    clothFloats.push_back({"_HitWorldRadius", glm::vec4(0.0f)});
    clothFloats.push_back({"_HoleSoftness", glm::vec4(0.03f)});
    std::vector<std::pair<const char*, glm::vec4>> clothVectors = litVectors;
    clothVectors.push_back({"_HitWorldPos", glm::vec4(0.0f)});
    Build(out.cloth, defines + "#define LIT\n#define CLOTH\n", clothFloats, clothVectors);
    Build(out.unlit, defines, {}, {});
}

void GlScenePass::BuildShadow(ShadowProgram& out, const std::string& defines) {
    std::string error;
    out.program = std::make_unique<GlProgram>(GlShaderSources::ShadowVertex(defines),
                                              GlShaderSources::ShadowFragment(), error);
    // Only the first fault is kept, and building goes on with the remaining programs.
    if (!error.empty() && error_.empty()) {
        error_ = "shadow program (" + defines + "): " + error;
    }
    out.model = out.program->Location("uModel");
    out.viewProjection = out.program->Location("uLightViewProjection");
    out.bones = out.program->Location("uBones[0]");
}

void GlScenePass::Build(MeshProgram& out, const std::string& defines,
                        const std::vector<std::pair<const char*, glm::vec4>>& floats,
                        const std::vector<std::pair<const char*, glm::vec4>>& vectors) {
    std::string error;
    out.program = std::make_unique<GlProgram>(GlShaderSources::MeshVertex(defines),
                                              GlShaderSources::MeshFragment(defines), error);
    if (!error.empty() && error_.empty()) {
        error_ = "mesh program (" + defines + "): " + error;
    }
    const GlProgram& p = *out.program;
    out.model = p.Location("uModel");
    out.normalMatrix = p.Location("uNormalMatrix");
    out.viewProjection = p.Location("uViewProjection");
    out.shadowMatrix = p.Location("uShadowMatrix");
    out.color = p.Location("_Color");
    out.mainTexture = p.Location("uMainTexture");
    out.lightDirection = p.Location("uLightDirection");
    out.lightColor = p.Location("uLightColor");
    out.ambientSky = p.Location("uAmbientSky");
    out.ambientGround = p.Location("uAmbientGround");
    out.cameraPosition = p.Location("uCameraPosition");
    out.shadowMap = p.Location("uShadowMap");
    out.shadowStrength = p.Location("uShadowStrength");
    out.shadowTexel = p.Location("uShadowTexel");
    out.localCount = p.Location("uLocalCount");
    out.localPosition = p.Location("uLocalPosition[0]");
    out.localColor = p.Location("uLocalColor[0]");
    out.localSpot = p.Location("uLocalSpot[0]");
    out.localSpotInner = p.Location("uLocalSpotInner[0]");
    out.bones = p.Location("uBones[0]");
    // The name is kept beside the location because ApplyMaterial searches blocks and materials by
    // name on every draw. The flag tells it whether to send one float or four.
    for (const auto& [name, fallback] : floats) {
        out.uniforms.push_back({name, p.Location(name), fallback, true});
    }
    for (const auto& [name, fallback] : vectors) {
        out.uniforms.push_back({name, p.Location(name), fallback, false});
    }
}

// Particles share the unlit program. BeginProgram's caller compares the returned address with
// `current_`, so the same kind and variant must keep giving the same object.
GlScenePass::MeshProgram& GlScenePass::ProgramFor(const Material& material, bool skinned) {
    ProgramSet& set = skinned ? skinned_ : rigid_;
    switch (material.shader()) {
    case ShaderKind::Standard:
        return set.lit;
    case ShaderKind::Cloth:
        return set.cloth;
    case ShaderKind::Unlit:
    case ShaderKind::Particles:
        break;
    }
    return set.unlit;
}

void GlScenePass::Collect(const GlView& view) {
    opaque_.clear();
    blended_.clear();
    casters_.clear();
    culled = 0;
    viewPlanes_ = FrustumPlanes(view.viewProjection);
    occluders_.Begin(view.position);
    viewProjectionY_ = view.projectionY;
    viewHeight_ = view.height;
    receiverFloor_ = std::numeric_limits<float>::infinity();
    const auto& planes = viewPlanes_;
    for (Renderer* renderer : Renderer::Enabled()) {
        if (!InMask(*renderer, view.cullingMask)) {
            continue;
        }
        const GlMesh* gpu = meshes_.Get(renderer->mesh());
        if (gpu == nullptr) {
            continue;
        }
        const Material* material =
            renderer->sharedMaterial() ? renderer->sharedMaterial().get() : defaultMaterial_.get();
        glm::mat4 model(1.0f);
        glm::vec3 centre;
        float radius = 0.0f;
        const std::vector<glm::mat4>* bones = nullptr;
        auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(renderer);
        if (skinned != nullptr && gpu->skinned && skinned->isSkinned()) {
            bones = &skinned->UpdateBoneMatrices();
            SkinnedWorldBounds(*renderer->mesh(), *bones, centre, radius);
        } else {
            model = renderer->transform()->localToWorldMatrix();
            WorldBounds(*renderer->mesh(), model, centre, radius);
        }
        DrawItem item{renderer,
                      material,
                      gpu,
                      model,
                      glm::dot(centre - view.position, view.forward),
                      centre,
                      radius,
                      static_cast<int>(opaque_.size() + blended_.size()),
                      bones != nullptr ? bones->data() : nullptr,
                      bones != nullptr ? static_cast<int>(bones->size()) : 0,
                      0};
        item.detail =
            DetailFor(item, MeshDetail::WorldSizeOfPixels(kHiddenPixels, item.depth - radius,
                                                          view.projectionY, view.height));
        // Cloth is nearly opaque; only the rim of a hole blends, so it casts shadows too.
        const bool blended = material->isBlended();
        if (renderer->castShadows() && (!blended || material->shader() == ShaderKind::Cloth)) {
            casters_.push_back(item);
        }
        if (!SphereVisible(planes, centre, radius)) {
            ++culled;
            continue;
        }
        (blended ? blended_ : opaque_).push_back(item);
        if (!blended && bones == nullptr && gpu->solidBox) {
            occluders_.Add(model, renderer->mesh()->boundsMin(), renderer->mesh()->boundsMax());
        }
        if (renderer->receiveShadows()) {
            receiverFloor_ =
                std::min(receiverFloor_, bones != nullptr ? centre.y - radius
                                                          : LowestPoint(*renderer->mesh(), model));
        }
    }
    // A figure wholly behind a wall is not drawn: its every vertex would be skinned for pixels
    // that all fail the depth test.
    const auto hidden = [this](const DrawItem& item) {
        return item.bones != nullptr &&
               occluders_.HideSweptSphere(item.centre, item.centre, item.radius);
    };
    culled += static_cast<int>(std::erase_if(opaque_, hidden) + std::erase_if(blended_, hidden));
    // Equal depths keep the enable order, so that of two surfaces in one plane the same one wins
    // every frame.
    std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.depth < b.depth || (a.depth == b.depth && a.order < b.order);
    });
    std::sort(blended_.begin(), blended_.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
}

void GlScenePass::DrawShadowCasters(const glm::mat4& lightViewProjection, const GlShadowMap& map) {
    for (ShadowProgram* shadow : {&shadowSkinned_, &shadowRigid_}) {
        shadow->program->Use();
        shadow->program->Set(shadow->viewProjection, lightViewProjection);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Both faces: thin open shapes (planes, quads) must cast too; the bias in the lit shader
    // keeps surfaces from shadowing themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    const ShadowProgram* current = &shadowRigid_; // the last one used above
    const auto planes = FrustumPlanes(lightViewProjection);
    // A figure behind the camera, or off to the side away from the light, casts inside the light's
    // box but nowhere the camera looks; skinned ones are the dearest to draw.
    hiddenCasters = 0;
    const float floor =
        std::isfinite(receiverFloor_) ? receiverFloor_ : -std::numeric_limits<float>::infinity();
    for (const DrawItem& item : casters_) {
        if (!SphereVisible(planes, item.centre, item.radius)) {
            continue;
        }
        const glm::vec3 along =
            map.direction() * ShadowLength(map, item.centre, item.radius, receiverFloor_);
        if (!SweptSphereVisible(viewPlanes_, item.centre, item.radius, along)) {
            continue;
        }
        if (item.bones != nullptr &&
            occluders_.HideSweptSphere(item.centre, item.centre + along, item.radius, floor)) {
            ++hiddenCasters;
            continue;
        }
        const ShadowProgram* wanted = item.bones != nullptr ? &shadowSkinned_ : &shadowRigid_;
        if (wanted != current) {
            wanted->program->Use();
            current = wanted;
        }
        if (item.bones != nullptr) {
            current->program->Set(current->bones, item.bones, item.boneCount);
        } else {
            current->program->Set(current->model, item.model);
        }
        const float blur = kShadowBlurTexels * map.texelWorld();
        const float unseen = MeshDetail::WorldSizeOfPixels(
            kShadowHiddenPixels, item.depth - item.radius, viewProjectionY_, viewHeight_);
        const GlMesh::Triangles& triangles = item.mesh->detail[static_cast<std::size_t>(
            std::max(kFinestShadowDetail, DetailFor(item, std::max(blur, unseen))))];
        glBindVertexArray(item.mesh->vertexArray);
        glDrawElements(GL_TRIANGLES, triangles.indexCount, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(triangles.offset));
        ++drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

void GlScenePass::DrawOpaque(const GlView& view, const GlLighting& light,
                             const GlShadowMap* shadows) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    Draw(opaque_, view, light, shadows);
}

void GlScenePass::DrawBlended(const GlView& view, const GlLighting& light,
                              const GlShadowMap* shadows) {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Colour is weighted by the surface's alpha, while the alpha channel builds up coverage: 0.5
    // over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    Draw(blended_, view, light, shadows);
    // Draw may end with depth writes off, and glClear would then leave the depth buffer untouched.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlScenePass::WarmShadowCasters(bool skinned) {
    const std::shared_ptr<Mesh> mesh = WarmTriangle(skinned);
    const GlMesh* gpu = meshes_.Get(mesh);
    if (gpu == nullptr) {
        return;
    }
    // These states repeat those of DrawShadowCasters. A change there belongs here too, or warming
    // prepares a state that no frame uses.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    // Outside the light's volume: the map stays clear.
    const glm::mat4 away = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -10.0f));
    const ShadowProgram& shadow = skinned ? shadowSkinned_ : shadowRigid_;
    shadow.program->Use();
    shadow.program->Set(shadow.viewProjection, glm::mat4(1.0f));
    shadow.program->Set(skinned ? shadow.bones : shadow.model, away);
    glBindVertexArray(gpu->vertexArray);
    glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

void GlScenePass::Warm(const GlView& view, const GlLighting& light, const GlShadowMap* shadows,
                       int part) {
    static constexpr ShaderKind kKinds[] = {ShaderKind::Standard, ShaderKind::Cloth,
                                            ShaderKind::Unlit};
    // The upper half of the parts is skinned, and the remainder by 3 picks the kind: part 4 leaves
    // 1, which is Cloth.
    const bool skin = part >= kWarmParts / 2;
    const ShaderKind kind = kKinds[part % 3];
    // Kept only while warming: the cache lets go of meshes nobody holds.
    const std::shared_ptr<Mesh> rigidMesh = WarmTriangle(false);
    const std::shared_ptr<Mesh> skinnedMesh = WarmTriangle(true);
    const GlMesh* rigid = meshes_.Get(rigidMesh);
    const GlMesh* skinned = meshes_.Get(skinnedMesh);
    if (rigid == nullptr || skinned == nullptr) {
        return;
    }
    // Far behind the eye, outside the view volume, so that nothing of it lands on the picture.
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), view.position - view.forward * 1e4f);
    const MaterialPropertyBlock noOverrides;
    const GlMesh& mesh = skin ? *skinned : *rigid;
    // Runs through four materials, plain and textured, each at full and at half alpha, since these
    // decide the blend state and the texture in use.
    for (const bool textured : {false, true}) {
        for (const float alpha : {1.0f, 0.5f}) {
            Material material(kind, glm::vec4(1.0f, 1.0f, 1.0f, alpha));
            if (textured) {
                material.setTexture(warmTexture_);
            }
            // Only the switches are set here. The blend function and face culling are left as the
            // caller set them.
            if (material.isBlended()) {
                glEnable(GL_BLEND);
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            MeshProgram& program = ProgramFor(material, skin);
            BeginProgram(program, view, light, shadows);
            const GlProgram& p = *program.program;
            // The skinned triangle hangs wholly on bone 0, so a single matrix at the start of the
            // bone array places it.
            p.Set(skin ? program.bones : program.model, model);
            p.Set(program.normalMatrix, glm::mat3(1.0f));
            ApplyMaterial(program, material, noOverrides);
            glBindVertexArray(mesh.vertexArray);
            glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
        }
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // The next real draw must send its own view and lighting, even if it starts with the program
    // warmed last.
    current_ = nullptr;
}

// Sends what stays the same for every item of a view, and has to run again whenever the view, the
// lighting or the program changes. Without a shadow map the matrix and texel size keep older
// values; Draw then sets the shadow strength to 0.
void GlScenePass::BeginProgram(MeshProgram& program, const GlView& view, const GlLighting& light,
                               const GlShadowMap* shadows) {
    const GlProgram& p = *program.program;
    p.Use();
    p.Set(program.viewProjection, view.viewProjection);
    p.Set(program.mainTexture, 0);
    p.Set(program.lightDirection, light.direction);
    p.Set(program.lightColor, light.color);
    p.Set(program.ambientSky, light.ambientSky);
    p.Set(program.ambientGround, light.ambientGround);
    p.Set(program.cameraPosition, view.position);
    p.Set(program.shadowMap, kShadowTextureUnit);
    p.Set(program.localCount, light.localCount);
    // Without local lights only the count is sent, and the arrays keep whatever they held.
    if (light.localCount > 0) {
        p.Set(program.localPosition, light.localPosition.data(), light.localCount);
        p.Set(program.localColor, light.localColor.data(), light.localCount);
        p.Set(program.localSpot, light.localSpot.data(), light.localCount);
        p.Set(program.localSpotInner, light.localSpotInner.data(), light.localCount);
    }
    if (shadows != nullptr) {
        p.Set(program.shadowMatrix, shadows->shadowMatrix());
        p.Set(program.shadowTexel, shadows->texelSize());
        glActiveTexture(GL_TEXTURE0 + kShadowTextureUnit);
        glBindTexture(GL_TEXTURE_2D, shadows->texture());
    }
    current_ = &program;
}

void GlScenePass::Draw(const std::vector<DrawItem>& items, const GlView& view,
                       const GlLighting& light, const GlShadowMap* shadows) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    current_ = nullptr;
    for (const DrawItem& item : items) {
        MeshProgram& program = ProgramFor(*item.material, item.bones != nullptr);
        if (current_ != &program) {
            BeginProgram(program, view, light, shadows);
        }
        const GlProgram& p = *program.program;
        // Our triangles turn clockwise seen from outside; a mirroring scale turns them around.
        // Skeletons are not mirrored, so a skinned mesh keeps its winding.
        glm::mat3 linear(1.0f);
        if (item.bones != nullptr) {
            p.Set(program.bones, item.bones, item.boneCount);
        } else {
            linear = glm::mat3(item.model);
            p.Set(program.model, item.model);
            p.Set(program.normalMatrix, glm::transpose(glm::inverse(linear)));
        }
        glFrontFace(glm::determinant(linear) < 0.0f ? GL_CCW : GL_CW);
        // Glass and other see-through surfaces must not hide what lies behind them.
        glDepthMask(item.material->isBlended() && item.material->shader() != ShaderKind::Cloth
                        ? GL_FALSE
                        : GL_TRUE);
        p.Set(program.shadowStrength,
              shadows != nullptr && item.renderer->receiveShadows() ? light.shadowStrength : 0.0f);
        ApplyMaterial(program, *item.material, item.renderer->propertyBlock());
        const GlMesh::Triangles& detail = item.mesh->detail[static_cast<std::size_t>(item.detail)];
        glBindVertexArray(item.mesh->vertexArray);
        glDrawElements(GL_TRIANGLES, detail.indexCount, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(detail.offset));
        ++drawCalls;
        triangles += detail.indexCount / 3;
    }
    glBindVertexArray(0);
    glFrontFace(GL_CW);
}

int GlScenePass::DetailFor(const DrawItem& item, float hiddenCell) {
    // The world radius of a skinned figure is a generous bound, so its cells are taken as no
    // smaller than they are.
    return MeshDetail::Choose(item.mesh->longestOverDiagonal * 2.0f * item.radius, hiddenCell);
}

// A value is looked for in the renderer's block, then in the material, then in the program's
// fallback. A `_Glossiness` of 0.7 in the block wins over 0.5 in the material, and with neither
// the result is 0.2.
void GlScenePass::ApplyMaterial(MeshProgram& program, const Material& material,
                                const MaterialPropertyBlock& block) {
    const GlProgram& p = *program.program;
    const glm::vec4* color = block.Find("_Color");
    p.Set(program.color, color != nullptr ? *color : material.color());
    textures_.Bind(material.texture().get(), 0);
    // Every value is set on every draw: uniforms outlive draws, and a block on the previous
    // renderer must not leak into this one.
    for (const MaterialUniform& u : program.uniforms) {
        const glm::vec4* value = block.Find(u.name);
        if (value == nullptr) {
            value = material.properties().Find(u.name);
        }
        const glm::vec4 v = value != nullptr ? *value : u.fallback;
        // The call must match the uniform's declared type: GL rejects a four-component set on a
        // float and keeps the old value.
        if (u.isFloat) {
            p.Set(u.location, v.x);
        } else {
            p.Set(u.location, v);
        }
    }
}
