// The GLSL sources of every program the renderer uses, in GLSL 3.30 for desktop OpenGL or in
// GLSL ES 3.00 for WebGL 2.
#pragma once

#include <string>

namespace GlShaderSources {
enum class Dialect { Glsl330, GlslEs300 };
// The build's own: ES in the browser. Desktop tests also compile the other.
#ifdef __EMSCRIPTEN__
inline constexpr Dialect kBuildDialect = Dialect::GlslEs300;
#else
inline constexpr Dialect kBuildDialect = Dialect::Glsl330;
#endif

// Meshes. `defines` switches variants on: "#define LIT", "#define CLOTH", and for the vertex
// stages "#define SKINNED" (bone matrices uBones[], vertex bones at 3, weights at 4).
std::string MeshVertex(const std::string& defines, Dialect dialect = kBuildDialect);
std::string MeshFragment(const std::string& defines, Dialect dialect = kBuildDialect);
// Depth only, from the light, for the shadow map.
std::string ShadowVertex(const std::string& defines, Dialect dialect = kBuildDialect);
std::string ShadowFragment(Dialect dialect = kBuildDialect);
// Coloured, textured vertices: draw lists (screen or world) and particle quads.
std::string SpriteVertex(Dialect dialect = kBuildDialect);
std::string SpriteFragment(Dialect dialect = kBuildDialect);
} // namespace GlShaderSources
