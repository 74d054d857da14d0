/*
 * Puts together the GLSL source text for three kinds of program: meshes, the depth-only shadow
 * pass and sprites. Each builder glues a version line for the dialect, then any defines, then a
 * fixed body, so one body yields the rigid, skinned, lit, unlit and cloth variants. The mesh
 * vertex stage hands world position, normal and shadow coordinates to the mesh fragment stage,
 * which compares the latter with a depth map such as the shadow pair draws. The builders share no
 * state and compile nothing, so they can be called in any order, but both stages of a program need
 * the same dialect.
 */
#include "platform/render/backend/GlShaderSources.h"

#include "platform/render/Mesh.h"
#include "platform/render/PointLight.h"

using GlShaderSources::Dialect;

namespace {
// The first lines of every stage. ES has no default precision for floats in fragment shaders
// nor for shadow samplers anywhere; highp everywhere keeps the uniforms the two stages share
// alike.
std::string Version(Dialect dialect) {
    // GLSL wants #version ahead of everything but blanks and comments, so each builder puts this
    // string first. Both forms end in a line break because a directive may follow directly, as the
    // #define in Header does.
    return dialect == Dialect::GlslEs300 ? "#version 300 es\n"
                                           "precision highp float;\n"
                                           "precision highp int;\n"
                                           "precision highp sampler2DShadow;\n"
                                         : "#version 330 core\n";
}
} // namespace

namespace {
// Skinned variants (SKINNED defined) take each vertex through up to four bone matrices that go
// straight from mesh space to world space, so uModel and uNormalMatrix go unused there. The
// weights are normalised here: a file whose weights do not add up to 1 must not shrink the
// body toward the origin. A vertex with no weight at all follows its first bone.
constexpr const char* kSkinning = R"(
#ifdef SKINNED
layout(location = 3) in uvec4 aBones;
layout(location = 4) in vec4 aWeights;
uniform mat4 uBones[MAX_BONES];
mat4 SkinMatrix() {
    float total = aWeights.x + aWeights.y + aWeights.z + aWeights.w;
    if (total <= 0.0) {
        return uBones[aBones.x];
    }
    vec4 w = aWeights / total;
    return w.x * uBones[aBones.x] + w.y * uBones[aBones.y] + w.z * uBones[aBones.z] +
           w.w * uBones[aBones.w];
}
// Only the skinned place of a point, for passes that need no normal. A bone matrix is affine,
// so its bottom row is never read: each bone moves the point, and the places are blended.
vec4 SkinPosition(vec3 position) {
    float total = aWeights.x + aWeights.y + aWeights.z + aWeights.w;
    vec4 p = vec4(position, 1.0);
    if (total <= 0.0) {
        return vec4((uBones[aBones.x] * p).xyz, 1.0);
    }
    vec4 w = aWeights / total;
    vec3 moved = w.x * (uBones[aBones.x] * p).xyz + w.y * (uBones[aBones.y] * p).xyz +
                 w.z * (uBones[aBones.z] * p).xyz + w.w * (uBones[aBones.w] * p).xyz;
    return vec4(moved, 1.0);
}
#endif
)";

// The start of a vertex stage that can be skinned. The order matters: MAX_BONES sizes uBones and
// SKINNED in `defines` switches the block on, so both must come before kSkinning. With empty
// `defines` the skinning text drops out and a rigid shader remains. Weights of (1, 1, 0, 0) add up
// to 2 and become (0.5, 0.5, 0, 0), half from each bone.
std::string Header(const std::string& defines, Dialect dialect) {
    // kSkinning opens with a line break, so `defines` may lack a final one; several defines still
    // need a line each.
    return Version(dialect) + "#define MAX_BONES " + std::to_string(Mesh::kMaxBones) + "\n" +
           defines + kSkinning;
}
} // namespace

// The fragment stage tests the shadow position against 0 to 1 after dividing by w, so
// uShadowMatrix must end in that range, not in clip space's -1 to 1. For the skinned normal, take
// a bone that scales x by 2: the cofactors are diag(1, 2, 2), so the normal (1, 1, 0) becomes (1,
// 2, 0), parallel to the inverse transpose's (0.5, 1, 0).
std::string GlShaderSources::MeshVertex(const std::string& defines, Dialect dialect) {
    // The outputs must keep the names and types of MeshFragment's inputs, or the program will not
    // link. Locations 3 and 4 are taken by the bone attributes in kSkinning.
    return Header(defines, dialect) + R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadowPosition;
void main() {
#ifdef SKINNED
    mat4 skin = SkinMatrix();
    vec4 world = skin * vec4(aPosition, 1.0);
    // The cofactors are the inverse transpose times the determinant: the same directions, which
    // the fragment shader normalises, without an inverse per vertex. Skeletons are not mirrored,
    // so the determinant is positive.
    mat3 m = mat3(skin);
    vNormal = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])) * aNormal;
#else
    vec4 world = uModel * vec4(aPosition, 1.0);
    vNormal = uNormalMatrix * aNormal;
#endif
    vWorldPosition = world.xyz;
    vUv = aUv;
    vShadowPosition = uShadowMatrix * world;
    gl_Position = uViewProjection * world;
}
)";
}

// LIT and CLOTH are independent, so a torn cloth may be lit or not. With a hole radius of 2 and
// softness of 0.5, a pixel 1.9 away is discarded and one 2.25 away gets alpha 0.5; the softness
// test keeps smoothstep from equal edges, where it is undefined. Unlit colour is written as it
// comes, while lit colour goes to linear and back. Light and spot directions must have unit
// length, since they are used in dot products without normalising.
std::string GlShaderSources::MeshFragment(const std::string& defines, Dialect dialect) {
    // The array size is the constant behind GlLighting::kMaxLocal, so its arrays fit; uLocalCount
    // must not exceed it and each range must be above 0. At half the range x is 0.5, the window
    // 0.75 and the strength 0.5625 / 2, about 0.28. The -1.5 test works because no cosine is below
    // -1, so -2 skips the cone. Glossiness 0, 0.5 and 1 give shininess 2, 64 and 2048. The shadow
    // bias runs from 1.5 texels facing the light to 4.5 edge-on.
    return Version(dialect) + "#define MAX_LOCAL_LIGHTS " +
           std::to_string(PointLight::kMaxVisible) + "\n" + defines + R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadowPosition;
out vec4 fragColor;

uniform vec4 _Color;
uniform sampler2D uMainTexture;

#ifdef LIT
uniform vec3 uLightDirection;  // where the light travels
uniform vec3 uLightColor;      // linear, times intensity
uniform vec3 uAmbientSky;      // linear
uniform vec3 uAmbientGround;   // linear
uniform vec3 uCameraPosition;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength; // 0: no shadows
uniform float uShadowTexel;
uniform float _Glossiness;
uniform vec4 _EmissionColor;
// Lamps and spots near the view; see GlLighting for what each array holds.
uniform int uLocalCount;
uniform vec4 uLocalPosition[MAX_LOCAL_LIGHTS];
uniform vec3 uLocalColor[MAX_LOCAL_LIGHTS];
uniform vec4 uLocalSpot[MAX_LOCAL_LIGHTS];
uniform float uLocalSpotInner[MAX_LOCAL_LIGHTS];
#endif

#ifdef CLOTH
uniform vec4 _HitWorldPos;
uniform float _HitWorldRadius;
uniform float _HoleSoftness;
#endif

vec3 ToLinear(vec3 c) { return pow(c, vec3(2.2)); }
// Back to display colour, with a dither below one 8-bit step: wide smooth gradients (a
// highlight across the floor) would otherwise show bands.
vec3 ToDisplay(vec3 c) {
    float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    return pow(c, vec3(1.0 / 2.2)) + (noise - 0.5) / 255.0;
}

#ifdef LIT
// 0 in shadow, 1 lit. Each hardware-compared tap already blends 2 x 2 texels; SHADOW_TAPS
// (taps per side: 1, 2 or 3) sets how many of them soften the edge further.
#ifndef SHADOW_TAPS
#define SHADOW_TAPS 3
#endif
float LightVisibility(float facing) {
    vec3 p = vShadowPosition.xyz / vShadowPosition.w;
    if (uShadowStrength <= 0.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 ||
        p.z >= 1.0) {
        return 1.0;
    }
    // Surfaces that turn away from the light need more bias against self-shadowing.
    float bias = uShadowTexel * (1.5 + 3.0 * (1.0 - facing));
#if SHADOW_TAPS == 1
    float lit = texture(uShadowMap, vec3(p.xy, p.z - bias));
#elif SHADOW_TAPS == 2
    // Half a texel off the centre each way: together the four reach a 3 x 3 texel patch.
    float lit = 0.0;
    for (int x = 0; x < 2; ++x) {
        for (int y = 0; y < 2; ++y) {
            vec2 offset = (vec2(x, y) - 0.5) * uShadowTexel;
            lit += texture(uShadowMap, vec3(p.xy + offset, p.z - bias));
        }
    }
    lit *= 0.25;
#else
    float lit = 0.0;
    for (int x = -1; x <= 1; ++x) {
        for (int y = -1; y <= 1; ++y) {
            vec2 offset = vec2(x, y) * uShadowTexel;
            lit += texture(uShadowMap, vec3(p.xy + offset, p.z - bias));
        }
    }
    lit /= 9.0;
#endif
    return mix(1.0, lit, uShadowStrength);
}

// Diffuse and highlight from the local lights, already times the albedo where it belongs. The
// fall-off reaches zero with a flat slope at the range, so a light's edge shows no ring.
vec3 LocalLight(vec3 n, vec3 toEye, vec3 albedo, float shininess) {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < uLocalCount; ++i) {
        vec3 offset = uLocalPosition[i].xyz - vWorldPosition;
        float d = length(offset);
        float x = d / uLocalPosition[i].w;
        if (x >= 1.0) {
            continue;
        }
        vec3 toLight = offset / max(d, 1e-4);
        float facing = dot(n, toLight);
        if (facing <= 0.0) {
            continue;
        }
        float window = 1.0 - x * x;
        float strength = window * window / (1.0 + 4.0 * x * x);
        if (uLocalSpot[i].w > -1.5) {
            strength *= smoothstep(uLocalSpot[i].w, uLocalSpotInner[i],
                                   dot(-toLight, uLocalSpot[i].xyz));
        }
        vec3 halfway = normalize(toLight + toEye);
        float highlight = pow(max(dot(n, halfway), 0.0), shininess) * _Glossiness *
                          (shininess + 8.0) / 40.0;
        sum += uLocalColor[i] * strength * facing * (albedo + highlight);
    }
    return sum;
}
#endif

void main() {
    float alpha = 1.0;
#ifdef CLOTH
    // A hole torn around the hit point: nothing inside the sphere, a soft fade at its rim.
    if (_HitWorldRadius > 0.0) {
        float d = distance(vWorldPosition, _HitWorldPos.xyz);
        if (d < _HitWorldRadius) {
            discard;
        }
        if (_HoleSoftness > 0.0) {
            alpha = smoothstep(_HitWorldRadius, _HitWorldRadius + _HoleSoftness, d);
        }
    }
#endif
    // Images keep their first row at the top; a mesh's v = 0 is the bottom of the picture.
    vec4 base = _Color * texture(uMainTexture, vec2(vUv.x, 1.0 - vUv.y));
#ifdef LIT
    vec3 albedo = ToLinear(base.rgb);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) {
        n = -n;
    }
    vec3 toLight = -uLightDirection;
    float facing = dot(n, toLight);
    float diffuse = max(facing, 0.0);
    float visible = diffuse > 0.0 ? LightVisibility(facing) : 1.0;
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 toEye = normalize(uCameraPosition - vWorldPosition);
    vec3 halfway = normalize(toLight + toEye);
    float shininess = exp2(10.0 * _Glossiness + 1.0);
    float highlight = pow(max(dot(n, halfway), 0.0), shininess) * _Glossiness *
                      (shininess + 8.0) / 40.0;
    vec3 color = albedo * (ambient + uLightColor * diffuse * visible) +
                 uLightColor * highlight * diffuse * visible + ToLinear(_EmissionColor.rgb) +
                 LocalLight(n, toEye, albedo, shininess);
    fragColor = vec4(ToDisplay(color), base.a * alpha);
#else
    fragColor = vec4(base.rgb, base.a * alpha);
#endif
}
)";
}

// Needs only positions, so SkinPosition blends moved points instead of whole matrices; the place
// matches MeshVertex's, which keeps a body and its shadow together.
std::string GlShaderSources::ShadowVertex(const std::string& defines, Dialect dialect) {
    // Position and bone attributes sit at the same locations as in MeshVertex, so a mesh's vertex
    // layout serves both passes.
    return Header(defines, dialect) + R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() {
#ifdef SKINNED
    gl_Position = uLightViewProjection * SkinPosition(aPosition);
#else
    gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0);
#endif
}
)";
}

// Depth is written by the fixed pipeline, so the body stays empty. Nothing is discarded here: a
// triangle casts its whole shape, whatever its material's alpha.
std::string GlShaderSources::ShadowFragment(Dialect dialect) {
    return Version(dialect) + R"(
void main() {}
)";
}

// Location 1 holds texture coordinates here but normals in MeshVertex, so the two vertex layouts
// are not interchangeable. Positions go straight through uProjection, with no model matrix: they
// must already be in the space it expects.
std::string GlShaderSources::SpriteVertex(Dialect dialect) {
    return Version(dialect) + R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 1.0);
}
)";
}

// The round dot maps coordinates from 0..1 to -1..1 and fades by distance from the middle: full up
// to 0.2, half at 0.6, gone at 1, so a quad's corners vanish. The texture is multiplied in even
// then, so whatever is bound still tints the dot.
std::string GlShaderSources::SpriteFragment(Dialect dialect) {
    // Discarding at zero alpha keeps empty pixels from writing depth as well as colour.
    return Version(dialect) + R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform int uRoundDot; // particles without a texture: a soft round dot
void main() {
    // Draw-list texture coordinates count v from the image's top row, as the UI lays them out.
    vec4 color = vColor * texture(uTexture, vUv);
    if (uRoundDot != 0) {
        float r = length(vUv * 2.0 - 1.0);
        color.a *= 1.0 - smoothstep(0.2, 1.0, r);
    }
    if (color.a <= 0.0) {
        discard;
    }
    fragColor = color;
}
)";
}
