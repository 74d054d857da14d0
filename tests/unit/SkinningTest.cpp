// The bone palette of a skinned renderer: where bound vertices land as bones turn and move.
#include "RuntimeFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace {

// What the vertex stage does with one vertex: weights normalised, then the blended matrix.
glm::vec3 Skin(const std::vector<glm::mat4>& palette, glm::u8vec4 bones, glm::vec4 weights,
               glm::vec3 point) {
    glm::mat4 blend(0.0f);
    for (int k = 0; k < 4; ++k) {
        blend += weights[k] * palette[bones[k]];
    }
    blend /= weights.x + weights.y + weights.z + weights.w;
    return glm::vec3(blend * glm::vec4(point, 1.0f));
}

void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_LT(glm::length(actual - expected), 1e-4f)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of (" << expected.x
        << ", " << expected.y << ", " << expected.z << ")";
}

// A leg: the renderer's object "Body" placed, turned and scaled away from the origin, and two
// bones "Hip" and "Knee" (a child of Hip, one down) bound where they stand at the start.
class Skeleton : public RuntimeFixture {
protected:
    void SetUp() override {
        body = scene.CreateGameObject("Body");
        body->transform()->setPosition({2, 1, 0});
        body->transform()->setRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
        body->transform()->setLocalScale(glm::vec3(0.5f));
        hip = scene.CreateGameObject("Hip")->transform();
        hip->setPosition({2, 1.5f, 0});
        knee = scene.CreateGameObject("Knee", hip)->transform();
        knee->setLocalPosition({0, -1, 0});

        auto mesh = std::make_shared<Mesh>();
        mesh->vertices = {{0, 0, 0}, {0, -2, 0}, {0, -4, 0}};
        mesh->normals.assign(3, glm::vec3(0, 0, -1));
        mesh->indices = {0, 1, 2};
        mesh->boneIndices = {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}};
        mesh->boneWeights = {{1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}};
        const glm::mat4 bodyAtBind = body->transform()->localToWorldMatrix();
        mesh->bindPoses = {glm::inverse(hip->localToWorldMatrix()) * bodyAtBind,
                           glm::inverse(knee->localToWorldMatrix()) * bodyAtBind};
        mesh->MarkModified();
        renderer = body->AddComponent<SkinnedMeshRenderer>();
        renderer->setMesh(mesh);
        renderer->bones = {Ref<Transform>(hip), Ref<Transform>(knee)};
    }

    // Vertex i of the mesh where the palette puts it.
    glm::vec3 Drawn(std::size_t i) {
        const Mesh& mesh = *renderer->mesh();
        return Skin(renderer->UpdateBoneMatrices(), mesh.boneIndices[i], mesh.boneWeights[i],
                    mesh.vertices[i]);
    }
    glm::vec3 Rigid(std::size_t i) {
        return body->transform()->TransformPoint(renderer->mesh()->vertices[i]);
    }

    Scene scene{"Skeleton"};
    GameObject* body = nullptr;
    Transform* hip = nullptr;
    Transform* knee = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
};

TEST_F(Skeleton, AtTheBindPoseTheMeshLiesWhereItsObjectPutsIt) {
    ASSERT_TRUE(renderer->isSkinned());
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ExpectNear(Drawn(i), Rigid(i));
    }
}

TEST_F(Skeleton, VerticesFollowTheirBonesAndBlendBetweenTwo) {
    // Body's scale 0.5: mesh y -4 is 2 below the body (y 1), so 1.5 below the knee (y 0.5).
    const glm::vec3 kneeAtBind = knee->position();
    ExpectNear(Rigid(2), kneeAtBind + glm::vec3(0, -1.5f, 0));

    // The knee bends 90 degrees about x: the foot swings from below the knee to behind it.
    knee->setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    ExpectNear(Drawn(2), kneeAtBind + glm::vec3(0, 0, -1.5f));
    ExpectNear(Drawn(0), Rigid(0)); // the hip's vertex stays
    // Half on each bone: the middle of where either bone alone would take it.
    const glm::vec3 byHip = Rigid(1);
    const glm::vec3 byKnee =
        kneeAtBind + glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)) * (byHip - kneeAtBind);
    ExpectNear(Drawn(1), (byHip + byKnee) * 0.5f);

    // Moving the hip carries the whole leg; moving the body itself no longer matters.
    const glm::vec3 footBent = Drawn(2);
    hip->setPosition(hip->position() + glm::vec3(-3, 0, 1));
    body->transform()->setPosition({10, 10, 10});
    ExpectNear(Drawn(2), footBent + glm::vec3(-3, 0, 1));
    ExpectNear(Drawn(0), glm::vec3(2, 1, 0) + glm::vec3(-3, 0, 1));
}

TEST_F(Skeleton, WithoutBonesOrWeightsItDrawsRigidly) {
    // A bone that is missing holds its vertices at the renderer's own transform.
    renderer->bones[1] = nullptr;
    knee->setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    body->transform()->setPosition({0, 4, 0});
    ExpectNear(Drawn(2), Rigid(2));

    renderer->bones.clear();
    EXPECT_FALSE(renderer->isSkinned());
    EXPECT_TRUE(renderer->UpdateBoneMatrices().empty());

    renderer->bones = {Ref<Transform>(hip), Ref<Transform>(knee)};
    auto rigid = std::make_shared<Mesh>(*renderer->mesh());
    rigid->boneWeights.clear();
    rigid->boneIndices.clear();
    renderer->setMesh(rigid);
    EXPECT_FALSE(renderer->isSkinned());
    EXPECT_TRUE(renderer->UpdateBoneMatrices().empty());
}

TEST_F(Skeleton, ThePaletteBufferIsReusedFrameToFrame) {
    const glm::mat4* first = renderer->UpdateBoneMatrices().data();
    knee->setLocalRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1)));
    EXPECT_EQ(renderer->UpdateBoneMatrices().data(), first);
}

} // namespace
