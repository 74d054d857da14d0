// The ground of the zombie levels as they load: the spawn points (how far, how high, and a
// straight walk from each to the guard that nothing stops), the breached wall that lets the
// walk in, Level5's quarantine fence with Patient Zero's spot and trigger, and the HUD arrows.
// Zombies walk straight at the guard with a rigid body, so anything solid on that line is a
// zombie that never arrives.
#include "RuntimeFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

const glm::vec3 kGuardStart(0.0f, 0.0f, -2.5f);
// A walker's capsule: its radius and the heights a body fills on its way.
constexpr float kWalkerRadius = 0.35f;
constexpr float kBodyHeights[] = {0.3f, 1.0f, 1.7f};
// The walk ends in reach of the guard; his own capsule is not an obstacle.
constexpr float kStopShortOfGuard = 1.0f;
// A downward look for ground under a point's feet, and the roof zombie's own landing test.
constexpr float kFootProbe = 0.5f;
constexpr float kLandingRay = 1.2f;

struct ZombieLevel {
    const char* scene;
    int groundPoints; // at least
    int roofPoints;   // exactly
};
constexpr ZombieLevel kZombieLevels[] = {
    {"Level4", 4, 0},
    {"Level5", 1, 2},
    {"Level7", 1, 2},
    {"Level8", 5, 0},
};
constexpr const char* kQuietLevels[] = {"Level1", "Level2", "Level3", "Level6"};

// What stops a zombie: every layer its body touches, less the guard (the goal) and other
// zombies (they move on). Triggers stop nothing.
std::uint32_t WalkBlockers() {
    const int zombie = Layers::NameToLayer("Zombie");
    const int player = Layers::NameToLayer("Player");
    return Layers::CollisionMask(1u << zombie) & ~(1u << zombie) & ~(1u << player);
}

std::uint32_t GroundMask() {
    return Layers::GetMask({"Ground"});
}

glm::vec3 Flat(glm::vec3 v) {
    return {v.x, 0.0f, v.z};
}

// The first solid thing across a straight walk from `from` to `to` on flat ground, as the
// path of the thing hit, or nothing when the whole body gets through.
std::optional<std::string> FirstBlocker(glm::vec3 from, glm::vec3 to, float groundY) {
    const glm::vec3 along = Flat(to - from);
    const float length = glm::length(along);
    if (length <= 0.0f) {
        return std::nullopt;
    }
    const glm::vec3 dir = along / length;
    const glm::vec3 side(dir.z, 0.0f, -dir.x);
    for (const float h : kBodyHeights) {
        for (const float s : {-kWalkerRadius, 0.0f, kWalkerRadius}) {
            const glm::vec3 origin(from.x + side.x * s, groundY + h, from.z + side.z * s);
            RaycastHit hit;
            if (Physics::Raycast(origin, dir, hit, length, WalkBlockers(),
                                 QueryTriggerInteraction::Ignore)) {
                return hit.collider->gameObject()->path() + " at height " + std::to_string(h);
            }
        }
    }
    return std::nullopt;
}

// The height of the ground-layer surface under `at`, looked for from `probe` above it.
std::optional<float> GroundUnder(glm::vec3 at, float probe, float reach) {
    RaycastHit hit;
    if (Physics::Raycast(at + glm::vec3(0.0f, probe, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), hit,
                         probe + reach, GroundMask(), QueryTriggerInteraction::Ignore)) {
        return hit.point.y;
    }
    return std::nullopt;
}

class ZombieGround : public RuntimeFixture {
protected:
    // Opens a level through the build list and runs its first frame, so that its colliders
    // are in the physics world.
    void Open(const std::string& name) {
        std::string error;
        ASSERT_TRUE(runtime.LoadBuildList(error)) << error;
        ASSERT_TRUE(runtime.OpenScene(SceneRequest::ByName(name), error)) << error;
        StepFrames(1);
        scene = runtime.activeScene();
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->name(), name);
    }

    GameObject* Find(const std::string& path) const { return scene->FindByPath(path); }

    std::vector<Transform*> Children(const std::string& path) const {
        std::vector<Transform*> out;
        if (GameObject* parent = Find(path)) {
            for (int i = 0; i < parent->transform()->childCount(); ++i) {
                out.push_back(parent->transform()->GetChild(i));
            }
        }
        return out;
    }
};

TEST_F(ZombieGround, EverySpawnPointIsFarEnoughStandsOnGroundOrRoofAndWalksStraightToTheGuard) {
    for (const ZombieLevel& level : kZombieLevels) {
        SCOPED_TRACE(level.scene);
        Open(level.scene);
        ASSERT_NE(Find("Zombies"), nullptr) << "the wave's zombies need their parent";
        const std::vector<Transform*> points = Children("ZombieSpawnPoints");
        int ground = 0;
        int roof = 0;
        for (Transform* point : points) {
            SCOPED_TRACE(point->gameObject()->path());
            const glm::vec3 at = point->position();
            const float distance = glm::distance(at, kGuardStart);
            EXPECT_GE(distance, 15.0f);
            // Within the zombies' detection range (25), or a released zombie would stand there
            // for good.
            EXPECT_LE(distance, 25.0f);
            // Facing the guard, so a released zombie sets off without a turn.
            EXPECT_GT(glm::dot(Flat(point->forward()), glm::normalize(Flat(kGuardStart - at))),
                      0.99f);

            const std::optional<float> under = GroundUnder(at, kFootProbe, kLandingRay);
            ASSERT_TRUE(under.has_value()) << "nothing on the ground layer under the point";
            EXPECT_NEAR(*under, at.y, 0.1f) << "the point floats or is buried";
            glm::vec3 walkFrom = at;
            if (at.y < 0.5f) {
                ++ground;
                EXPECT_NEAR(at.y, 0.0f, 0.1f);
            } else {
                ++roof;
                EXPECT_GE(at.y, 3.0f);
                EXPECT_LE(at.y, 5.0f);
                // Across the roof to its edge, then down: nothing on the roof in the way...
                const glm::vec3 dir = glm::normalize(Flat(kGuardStart - at));
                float edge = 0.0f;
                while (edge < 15.0f &&
                       GroundUnder(at + dir * edge, kFootProbe, kLandingRay).has_value()) {
                    edge += 0.1f;
                }
                ASSERT_LT(edge, 15.0f) << "the roof never ends toward the guard";
                const glm::vec3 drop = at + dir * (edge + kWalkerRadius);
                const std::optional<std::string> onRoof = FirstBlocker(at, drop, at.y);
                EXPECT_FALSE(onRoof) << "on the roof: " << onRoof.value_or("");
                // ...and the ground below the edge, from where the walk goes on.
                const std::optional<float> below = GroundUnder(Flat(drop), kFootProbe, kLandingRay);
                ASSERT_TRUE(below.has_value()) << "no ground where the zombie drops";
                EXPECT_NEAR(*below, 0.0f, 0.1f);
                walkFrom = Flat(drop);
            }
            const glm::vec3 dir = glm::normalize(Flat(kGuardStart - walkFrom));
            const glm::vec3 goal = kGuardStart - dir * kStopShortOfGuard;
            const std::optional<std::string> blocker = FirstBlocker(walkFrom, goal, 0.0f);
            EXPECT_FALSE(blocker) << "the walk to the guard ends at " << blocker.value_or("");
            // A ray cast from inside a solid does not see it, so the walk is also looked at from
            // the guard's end: a point inside a prop is shut in by the prop's walls.
            const std::optional<std::string> shutIn = FirstBlocker(goal, walkFrom, 0.0f);
            EXPECT_FALSE(shutIn) << "the point is shut in by " << shutIn.value_or("");
        }
        EXPECT_GE(ground, level.groundPoints);
        EXPECT_EQ(roof, level.roofPoints);
        // Two points closer than the spawner's own spacing would block each other.
        for (std::size_t i = 0; i < points.size(); ++i) {
            for (std::size_t j = i + 1; j < points.size(); ++j) {
                EXPECT_GT(glm::distance(points[i]->position(), points[j]->position()), 1.5f)
                    << points[i]->gameObject()->name() << " and "
                    << points[j]->gameObject()->name();
            }
        }
    }
}

// A walk from outside straight through the middle of the wall's torn section: open in the
// zombie levels, a solid wall in every other level that shares the room.
TEST_F(ZombieGround, TheBreachIsOpenOnlyInTheZombieLevels) {
    const glm::vec3 outside(-12.0f, 0.0f, -2.5f);
    const glm::vec3 inside(-4.0f, 0.0f, -2.5f);
    for (const ZombieLevel& level : kZombieLevels) {
        SCOPED_TRACE(level.scene);
        Open(level.scene);
        GameObject* breach = Find("CheckpointRoom/Walls/Breach");
        ASSERT_NE(breach, nullptr);
        EXPECT_TRUE(breach->activeInHierarchy());
        EXPECT_FALSE(Find("CheckpointRoom/Walls/LeftWallBack")->activeInHierarchy());
        const std::optional<std::string> blocker = FirstBlocker(outside, inside, 0.0f);
        EXPECT_FALSE(blocker) << blocker.value_or("");
        // Not a bare hole: torn pieces stand either side and rubble lies against them.
        int solidPieces = 0;
        for (int i = 0; i < breach->transform()->childCount(); ++i) {
            solidPieces += breach->transform()->GetChild(i)->GetComponent<BoxCollider>() ? 1 : 0;
        }
        EXPECT_GE(solidPieces, 6);
        EXPECT_GT(breach->transform()->childCount(), solidPieces) << "no loose debris";
    }
    for (const char* name : kQuietLevels) {
        SCOPED_TRACE(name);
        Open(name);
        EXPECT_FALSE(Find("CheckpointRoom/Walls/Breach")->activeInHierarchy());
        const std::optional<std::string> blocker = FirstBlocker(outside, inside, 0.0f);
        ASSERT_TRUE(blocker.has_value()) << "the room is open";
        EXPECT_NE(blocker->find("LeftWallBack"), std::string::npos) << *blocker;
        EXPECT_EQ(Find("ZombieSpawnPoints"), nullptr);
    }
}

struct ArrowCase {
    const char* name;
    glm::vec2 anchor; // where on the screen's edge it sits
};
constexpr ArrowCase kArrows[] = {
    // The side arrows sit low on their edges, under the HUD's left and right columns.
    {"ArrowRight", {1.0f, 0.0f}},
    {"ArrowLeft", {0.0f, 0.0f}},
    {"ArrowTop", {0.5f, 1.0f}},
    {"ArrowBottom", {0.5f, 0.0f}},
};

TEST_F(ZombieGround, TheFourArrowsWaitDarkAtTheScreensEdgesInZombieLevelsOnly) {
    for (const ZombieLevel& level : kZombieLevels) {
        SCOPED_TRACE(level.scene);
        Open(level.scene);
        GameObject* arrows = Find("LevelHud/Canvas/EnemyArrows");
        ASSERT_NE(arrows, nullptr);
        EXPECT_TRUE(arrows->activeSelf()) << "the canvas itself waits for the intro";
        for (const ArrowCase& c : kArrows) {
            SCOPED_TRACE(c.name);
            GameObject* arrow = Find(std::string("LevelHud/Canvas/EnemyArrows/") + c.name);
            ASSERT_NE(arrow, nullptr);
            // Shown and hidden by the image alone; the object stays active.
            EXPECT_TRUE(arrow->activeSelf());
            const auto* image = arrow->GetComponent<Image>();
            ASSERT_NE(image, nullptr);
            EXPECT_FALSE(image->enabled());
            EXPECT_FALSE(image->raycastTarget) << "a hidden arrow must not take taps";
            EXPECT_TRUE(image->sprite);
            const auto* rect = arrow->GetComponent<RectTransform>();
            ASSERT_NE(rect, nullptr);
            EXPECT_EQ(rect->anchorMin(), c.anchor);
            EXPECT_EQ(rect->anchorMax(), c.anchor);
            // The shake replaces the horizontal position, so the arrow's rest is at 0.
            EXPECT_EQ(rect->anchoredPosition().x, 0.0f);
        }
    }
    for (const char* name : kQuietLevels) {
        SCOPED_TRACE(name);
        Open(name);
        GameObject* arrows = Find("LevelHud/Canvas/EnemyArrows");
        ASSERT_NE(arrows, nullptr);
        EXPECT_FALSE(arrows->activeSelf());
    }
}

TEST_F(ZombieGround, PatientZeroStandsInTheQuarantineYardInSightBehindItsFence) {
    Open("Level5");
    GameObject* spot = Find("PatientZeroSpot");
    GameObject* trigger = Find("PatientZeroTrigger");
    GameObject* eye = Find("PlayerRig/Camera");
    GameObject* figure = Find("PatientZero");
    ASSERT_TRUE(spot && trigger && eye && figure);

    // Inside the quarantine yard: between its dividers, beyond the far wall.
    constexpr float kFenceZ = 8.15f;
    const glm::vec3 at = spot->transform()->position();
    EXPECT_LT(std::abs(at.x), 2.1f);
    EXPECT_GT(at.z, kFenceZ + 0.5f);
    EXPECT_LT(at.z, 14.35f);
    EXPECT_LT(std::abs(Find("CheckpointRoom/Walls/FarWall2")->transform()->position().x), 3.0f)
        << "the quarantine yard's frontage is still solid wall";

    // The guard sees the figure's chest from where he starts, through the wire.
    const glm::vec3 from = eye->transform()->position();
    const glm::vec3 chest = at + glm::vec3(0.0f, 1.3f, 0.0f);
    RaycastHit hit;
    const bool blocked =
        Physics::Raycast(from, chest - from, hit, glm::distance(from, chest),
                         Layers::kDefaultRaycastMask, QueryTriggerInteraction::Ignore);
    // (The figure's own body is what the ray should meet at the end.)
    const bool onTheFigure = blocked && hit.collider->transform()->IsChildOf(figure->transform());
    EXPECT_TRUE(!blocked || onTheFigure) << hit.collider->gameObject()->path();
    // The wire still holds a body back: the figure cannot simply walk out of the yard.
    const std::optional<std::string> wire = FirstBlocker(at, kGuardStart, 0.0f);
    EXPECT_TRUE(wire.has_value());

    // The trigger covers the room's floor up to 4 units back from the fence, no further, and
    // nothing beyond the fence.
    const auto* box = trigger->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    const glm::vec3 centre = trigger->transform()->position() + box->center();
    const glm::vec3 half = box->size() * 0.5f;
    const auto covers = [&](glm::vec3 p) {
        const glm::vec3 d = glm::abs(p - centre);
        return d.x <= half.x && d.y <= half.y && d.z <= half.z;
    };
    for (const float x : {-2.2f, 0.0f, 2.2f}) {
        for (const float back : {0.3f, 2.0f, 3.8f}) {
            EXPECT_TRUE(covers({x, 1.0f, kFenceZ - back})) << x << ", " << back;
        }
        EXPECT_FALSE(covers({x, 1.0f, kFenceZ - 4.6f})) << x;
        EXPECT_FALSE(covers({x, 1.0f, kFenceZ + 0.5f})) << x;
    }
    EXPECT_FALSE(covers(kGuardStart + glm::vec3(0.0f, 1.0f, 0.0f)));
}

} // namespace
