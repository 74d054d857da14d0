/*
 * Meshes the skin by sweeping each body part's tube over its full length into one mesh, and builds
 * the eyes as two small balls placed from the head's surface.
 */
#include "HumanoidMesh.h"

#include <cmath>

SkinnedMesh HumanoidMesh::Body(const BodySurface& surface) {
    SkinnedMesh mesh;
    for (int part = 0; part < kBodyPartCount; ++part) {
        TubePatch patch = TubePatch::Band(surface.Part(part), 0.0f, 1.0f, surface.Rows(part),
                                          surface.Segments(part), 0.0f);
        patch.withBump = part == HeadPart;
        mesh.Add(patch);
    }
    // Parts keep their own vertices, so normals are not blended across the joins.
    mesh.ComputeNormals();
    return mesh;
}

SkinnedMesh HumanoidMesh::Eyes(const BodySurface& surface) {
    SkinnedMesh mesh;
    const SurfaceTube& head = surface.Part(HeadPart);
    const float radius = 0.0125f * surface.body().scale * surface.body().head;
    for (float side : {-1.0f, 1.0f}) {
        // Set into the sockets, a little more than half showing.
        const float theta = 1.5707963f - side * 0.38f;
        const glm::vec3 centre = head.Point(0.55f, theta, -0.45f * radius, true);
        SurfaceTube ball(centre - glm::vec3(0, radius, 0), centre + glm::vec3(0, radius, 0),
                         glm::vec3(0, 0, 1));
        ball.profile = [radius](float u) {
            const float v = 2.0f * u - 1.0f;
            // The half-width of a circle at height v makes the tube a ball: u 0.5 gives the full
            // radius, u 0.25 gives 0.866 of it, and both ends give zero. The clamp keeps rounding
            // from putting a negative number under the root.
            const float r = radius * std::sqrt(std::max(0.0f, 1.0f - v * v));
            return TubeRing{r, r, 0.0f, 0.0f};
        };
        ball.weights = [](float, glm::vec3) { return BoneWeights::One(Head); };
        mesh.Add(TubePatch::Band(ball, 0.0f, 1.0f, 8, 12, 0.0f));
    }
    mesh.ComputeNormals();
    return mesh;
}
