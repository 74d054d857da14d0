// Every program the renderer builds compiles and links in both shader dialects: GLSL 3.30 for
// the desktop and GLSL ES 3.00 for the browser. The ES variants compile here on the desktop
// driver, which accepts ES shaders on a core context.
#include "OffscreenFrameTest.h"
#include "platform/render/backend/GlProgram.h"
#include "platform/render/backend/GlShaderSources.h"

#include <epoxy/gl.h>

#include <string>
#include <vector>

namespace {

using GlShaderSources::Dialect;

// Runs each test once per dialect, on the GL context that OffscreenFrameTest sets up. Sources come
// from GlShaderSources as text; one test hands them to GlProgram to build, the other only inspects
// how they begin. The ES runs are skipped where the driver lacks the extension they need.
struct DialectCase {
    Dialect dialect;
    const char* name;
};

class ShaderDialectTest : public OffscreenFrameTest,
                          public ::testing::WithParamInterface<DialectCase> {
protected:
    void SetUp() override {
        OffscreenFrameTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so it must be
        // checked here before GL is queried.
        if (HasFatalFailure()) {
            return;
        }
        if (GetParam().dialect == Dialect::GlslEs300 &&
            !epoxy_has_gl_extension("GL_ARB_ES3_compatibility")) {
            GTEST_SKIP() << "this driver cannot compile GLSL ES 3.00 on a desktop context";
        }
    }

    // An empty error string is what counts as success. The check is not fatal, so one broken
    // variant does not hide the others.
    void ExpectBuilds(const std::string& what, const std::string& vertex,
                      const std::string& fragment) {
        std::string error;
        GlProgram program(vertex, fragment, error);
        EXPECT_EQ(error, "") << what << " in " << GetParam().name;
    }
};

TEST_P(ShaderDialectTest, EveryProgramVariantBuilds) {
    const Dialect d = GetParam().dialect;
    // The surfaces the scene pass draws (unlit, lit, cloth), with each shadow filter, rigid and
    // skinned.
    const std::vector<std::string> surfaces = {"", "#define LIT\n", "#define LIT\n#define CLOTH\n"};
    // Per dialect this makes 2 x 3 x 3 = 18 mesh programs, 2 shadow programs and 1 sprite program.
    // Each define ends in a newline because a preprocessor directive runs to the end of its line.
    for (const char* skinning : {"", "#define SKINNED\n"}) {
        for (int taps = 1; taps <= 3; ++taps) {
            const std::string base =
                std::string(skinning) + "#define SHADOW_TAPS " + std::to_string(taps) + "\n";
            // Both stages get the same defines, so that what the vertex stage passes on matches
            // what the fragment stage reads.
            for (const std::string& surface : surfaces) {
                ExpectBuilds("mesh " + base + surface,
                             GlShaderSources::MeshVertex(base + surface, d),
                             GlShaderSources::MeshFragment(base + surface, d));
            }
        }
        // Outside the taps loop, as the shadow sources take no tap count; skinning affects only
        // the vertex stage.
        ExpectBuilds(std::string("shadow ") + skinning, GlShaderSources::ShadowVertex(skinning, d),
                     GlShaderSources::ShadowFragment(d));
    }
    ExpectBuilds("sprite", GlShaderSources::SpriteVertex(d), GlShaderSources::SpriteFragment(d));
}

// GLSL allows nothing but comments and white space before #version, so defines must be inserted
// after it; the LIT case checks that.
TEST_P(ShaderDialectTest, EachStageOpensWithItsDialectsVersion) {
    const bool es = GetParam().dialect == Dialect::GlslEs300;
    const std::string expected = es ? "#version 300 es\n" : "#version 330 core\n";
    for (const std::string& source :
         {GlShaderSources::MeshVertex("", GetParam().dialect),
          GlShaderSources::MeshFragment("#define LIT\n", GetParam().dialect),
          GlShaderSources::ShadowFragment(GetParam().dialect),
          GlShaderSources::SpriteFragment(GetParam().dialect)}) {
        EXPECT_EQ(source.rfind(expected, 0), 0u) << source.substr(0, 40);
    }
}

INSTANTIATE_TEST_SUITE_P(Dialects, ShaderDialectTest,
                         ::testing::Values(DialectCase{Dialect::Glsl330, "GLSL 3.30"},
                                           DialectCase{Dialect::GlslEs300, "GLSL ES 3.00"}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "GLSL 3.30" with its space and dot cannot be reused.
                             return info.param.dialect == Dialect::Glsl330 ? "Glsl330"
                                                                           : "GlslEs300";
                         });

} // namespace
