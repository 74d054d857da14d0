// The GLSL 3.30 sources of every program the renderer uses.
#pragma once

#include <string>

namespace GlShaderSources {
// Meshes. `defines` switches variants on: "#define LIT", "#define CLOTH", and for the vertex
// stages "#define SKINNED" (bone matrices uBones[], vertex bones at 3, weights at 4).
std::string MeshVertex(const std::string& defines);
std::string MeshFragment(const std::string& defines);
// Depth only, from the light, for the shadow map.
std::string ShadowVertex(const std::string& defines);
std::string ShadowFragment();
// Coloured, textured vertices: draw lists (screen or world) and particle quads.
std::string SpriteVertex();
std::string SpriteFragment();
} // namespace GlShaderSources
