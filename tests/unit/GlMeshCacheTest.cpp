// The skin weights as the GPU holds them: bytes that still pull each bone as the floats did.
#include "platform/render/backend/GlMeshCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(GlMeshCacheSkinWeights, BytesAddUpTo255AndKeepEachBonesShare) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        glm::vec4 weights;
        glm::vec4 share; // what each bone should pull, out of 1
    };
    const Case cases[] = {
        {{1, 0, 0, 0}, {1, 0, 0, 0}},
        {{0, 0, 0, 1}, {0, 0, 0, 1}},
        {{0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 0, 0}},
        {{0.25f, 0.25f, 0.25f, 0.25f}, {0.25f, 0.25f, 0.25f, 0.25f}},
        {{0.7f, 0.2f, 0.07f, 0.03f}, {0.7f, 0.2f, 0.07f, 0.03f}},
        {{2, 2, 0, 0}, {0.5f, 0.5f, 0, 0}},               // not normalised in the file
        {{-1, 0.5f, nan, 0.5f}, {0, 0.5f, 0, 0.5f}},      // nonsense pulls nothing
        {{0.001f, 0.999f, 0, 0}, {0.001f, 0.999f, 0, 0}}, // below a 255th: rounds away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.weights.x << " " << c.weights.y << " " << c.weights.z
                                          << " " << c.weights.w);
        const glm::u8vec4 packed = GlMeshCache::PackSkinWeights(c.weights);
        EXPECT_EQ(packed.x + packed.y + packed.z + packed.w, 255);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(packed[k] / 255.0f, c.share[k], 1.5f / 255.0f) << "bone " << k;
        }
    }
}

TEST(GlMeshCacheSkinWeights, AVertexWithNoWeightStaysAtZero) {
    const float inf = std::numeric_limits<float>::infinity();
    for (const glm::vec4& weights :
         {glm::vec4(0.0f), glm::vec4(-1.0f), glm::vec4(std::nanf("")), glm::vec4(inf, 0, 0, 0)}) {
        EXPECT_EQ(GlMeshCache::PackSkinWeights(weights), glm::u8vec4(0));
    }
}

} // namespace
