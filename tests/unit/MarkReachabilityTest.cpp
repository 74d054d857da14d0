// Every infection mark of every traveller in the levels can be found as a player finds it: the
// traveller stands on the stop point turned to where the guard came in, and from some place on
// the floor round him (standing or crouched) the guard looks at the mark, and the scanner's
// beam, cast from the device's fire point toward what the centre of the view is on, meets the
// mark before any clothing. Prints the place each mark was found from.
#include "game/checkpoint/CharacterAI.h"
#include "game/checkpoint/FaceGuardAtStop.h"
#include "game/checkpoint/GunShootCloth.h"
#include "game/checkpoint/QueueManager.h"
#include "game/player/Crouch.h"
#include "game/player/FirstPersonMovement.h"
#include "platform/PlatformRuntime.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Rotation.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/data/SceneLoader.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string kScenes = std::string(CHECKPOINT_TEST_DATA) + "/../../assets/scenes/";
constexpr float kGuardRadius = 0.35f; // the guard's capsule
constexpr double kFrame = 1.0 / 60.0;
constexpr int kPastTheIntro = 7 * 60;
// The rings round the stop point the guard may stand on, and how finely they are tried.
constexpr float kNearest = 0.7f;
constexpr float kFarthest = 1.6f;
constexpr float kRingStep = 0.15f;
constexpr int kAngles = 24;
// Views tried from each place: at the mark, and a little round it.
constexpr float kViewOffset = 0.04f;

struct Place {
    float radius = 0;
    float degrees = 0; // round the stop point, 0 toward where the guard came in
    bool crouched = false;
    glm::vec3 eye{0.0f};
    float yaw = 0;   // the guard's turn, degrees (+z toward +x)
    float pitch = 0; // the view's, degrees up
};

bool IsPerson(const Collider* collider) {
    return collider->gameObject()->GetComponentInParent<CharacterAI>() != nullptr;
}

// The guard's capsule fits at `feet`: floor under it, and nothing solid between it and the
// stop point (he can walk there) nor within his radius beyond.
bool GuardFits(glm::vec3 stop, glm::vec3 feet) {
    RaycastHit hit;
    if (!Physics::Raycast(feet + glm::vec3(0, 0.5f, 0), {0, -1, 0}, hit, 1.0f,
                          Layers::kDefaultRaycastMask, QueryTriggerInteraction::Ignore) ||
        hit.normal.y < 0.7f) {
        return false;
    }
    for (const float height : {0.25f, 0.9f, 1.6f}) {
        const glm::vec3 from = stop + glm::vec3(0, height, 0);
        glm::vec3 to = feet + glm::vec3(0, height, 0);
        const float length = glm::length(to - from) + kGuardRadius;
        const glm::vec3 way = glm::normalize(to - from);
        if (Physics::Raycast(from, way, hit, length, Layers::kDefaultRaycastMask,
                             QueryTriggerInteraction::Ignore) &&
            !IsPerson(hit.collider)) {
            return false;
        }
        // Across his path, either side.
        const glm::vec3 across = glm::normalize(glm::cross(way, glm::vec3(0, 1, 0)));
        for (const float side : {-1.0f, 1.0f}) {
            if (Physics::Raycast(to, across * side, hit, kGuardRadius, Layers::kDefaultRaycastMask,
                                 QueryTriggerInteraction::Ignore) &&
                !IsPerson(hit.collider)) {
                return false;
            }
        }
    }
    return true;
}

class Level {
public:
    explicit Level(const std::string& name) : name_(name) {
        Debug::SetEchoToConsole(false);
        std::unique_ptr<Scene> scene = SceneLoader::LoadFile(kScenes + name + ".json", error);
        if (!scene) {
            return;
        }
        runtime.StartScene(std::move(scene));
        Scene* loaded = runtime.activeScene();
        queue = loaded->FindObjectOfType<QueueManager>(true);
        guard = loaded->FindObjectOfType<FirstPersonMovement>(true);
        people = loaded->FindObjectsOfType<CharacterAI>(true);
        if (guard == nullptr) {
            return;
        }
        // Past the intro, so the rig stands on the floor as in play: its controller rests it a
        // little above the floor, which lifts the eye and the beam with it.
        for (int frame = 0; frame < kPastTheIntro; ++frame) {
            runtime.Step(kFrame);
        }
        guardStart = guard->transform()->position();
        standingLift = guardStart.y;
        standingEye = guard->transform()->Find("Camera")->localPosition().y;
    }

    // Only `person` stands in the checkpoint, on the stop point, turned to the guard's start.
    void StandAtStop(CharacterAI* person) {
        for (CharacterAI* other : people) {
            other->gameObject()->SetActive(other == person);
        }
        const glm::vec3 stop = queue->stopPoint->position();
        person->transform()->setPosition(stop);
        const glm::vec3 start = guardStart + glm::vec3(0, standingEye, 0);
        person->transform()->setRotation(*FaceGuardAtStop::FacingToward(stop, start));
    }

    // Puts the guard's rig at `feet`, turned and looking along `view`, and casts the beam.
    bool BeamFinds(const GameObject* mark, glm::vec3 feet, float eyeHeight, glm::vec3 view,
                   Place& place) {
        Transform* rig = guard->transform();
        Transform* camera = rig->Find("Camera");
        const GunShootCloth* scanner = guard->PlayerDevices[0]->GetComponent<GunShootCloth>();
        place.yaw = glm::degrees(std::atan2(view.x, view.z));
        place.pitch = glm::degrees(std::asin(std::clamp(view.y, -1.0f, 1.0f)));
        rig->setPosition(feet);
        rig->setRotation(Rotation::AngleAxis(place.yaw, {0, 1, 0}));
        camera->setLocalPosition({0, eyeHeight, 0});
        camera->setLocalRotation(Rotation::AngleAxis(-place.pitch, {1, 0, 0}));
        place.eye = camera->position();
        const glm::vec3 origin = scanner->firePoint->position();
        const glm::vec3 aim = GunShootCloth::AimFromViewCentre(*camera, origin, scanner->range);
        RaycastHit hit;
        return GunShootCloth::CastBeam(origin, aim, scanner->range,
                                       Layers::GetMask({"cloth", "virus"}), hit) &&
               hit.collider->gameObject() == mark;
    }

    // The first place (nearest ring first, standing before crouching, from the front round)
    // and view that finds `mark`.
    std::optional<Place> FindFrom(GameObject* mark) {
        const glm::vec3 stop = queue->stopPoint->position();
        glm::vec3 front = guardStart - stop;
        front.y = 0;
        const float frontDegrees = glm::degrees(std::atan2(front.x, front.z));
        const float crouchedEye = guard->GetComponent<Crouch>()->crouchYLocalPosition;
        for (const bool crouched : {false, true}) {
            for (float radius = kNearest; radius <= kFarthest + 1e-3f; radius += kRingStep) {
                for (int a = 0; a < kAngles; ++a) {
                    // 0, +15, -15, +30, ...: round both ways from the front.
                    const float turn = 360.0f / kAngles * static_cast<float>((a + 1) / 2) *
                                       (a % 2 == 0 ? 1.0f : -1.0f);
                    const float at = glm::radians(frontDegrees + turn);
                    const glm::vec3 feet = stop +
                                           glm::vec3(std::sin(at), 0, std::cos(at)) * radius +
                                           glm::vec3(0, standingLift, 0);
                    if (!GuardFits(stop, feet)) {
                        continue;
                    }
                    const float eye = crouched ? crouchedEye : standingEye;
                    const glm::vec3 target = mark->transform()->position();
                    for (const glm::vec2 offset :
                         {glm::vec2(0, 0), glm::vec2(kViewOffset, 0), glm::vec2(-kViewOffset, 0),
                          glm::vec2(0, kViewOffset), glm::vec2(0, -kViewOffset)}) {
                        const glm::vec3 look =
                            glm::normalize(target + glm::vec3(offset.x, offset.y, 0) -
                                           (feet + glm::vec3(0, eye, 0)));
                        Place place{radius, turn, crouched};
                        if (BeamFinds(mark, feet, eye, look, place)) {
                            return place;
                        }
                    }
                }
            }
        }
        return std::nullopt;
    }

    PlatformRuntime runtime;
    std::string error;
    QueueManager* queue = nullptr;
    FirstPersonMovement* guard = nullptr;
    std::vector<CharacterAI*> people;
    // Where the guard starts (the search moves his rig about): the side people face on arrival.
    glm::vec3 guardStart{0.0f};
    float standingLift = 0; // the rig's height over the floor it stands on
    float standingEye = 0;  // the eye's over the rig

private:
    std::string name_;
};

void CollectMarks(Transform* t, std::vector<GameObject*>& marks) {
    if (t->gameObject()->name().starts_with("VirusMark")) {
        marks.push_back(t->gameObject());
    }
    for (Transform* child : t->children()) {
        CollectMarks(child, marks);
    }
}

std::vector<GameObject*> MarksOf(const CharacterAI* person) {
    std::vector<GameObject*> marks;
    CollectMarks(person->transform(), marks);
    return marks;
}

TEST(MarkReachability, EveryMarkOfEveryTravellerCanBeFoundFromTheFloorRoundTheStopPoint) {
    int marksTried = 0;
    for (int n = 1; n <= 8; ++n) {
        const std::string name = "Level" + std::to_string(n);
        Level level(name);
        ASSERT_TRUE(level.error.empty()) << name << ": " << level.error;
        ASSERT_NE(level.queue, nullptr) << name;
        ASSERT_TRUE(level.queue->stopPoint) << name;
        ASSERT_NE(level.guard, nullptr) << name;
        ASSERT_FALSE(level.guard->PlayerDevices.empty()) << name;
        for (CharacterAI* person : level.people) {
            level.StandAtStop(person);
            for (GameObject* mark : MarksOf(person)) {
                ++marksTried;
                const std::optional<Place> found = level.FindFrom(mark);
                if (!found) {
                    ADD_FAILURE() << name << ": " << person->gameObject()->name() << "'s "
                                  << mark->name() << " cannot be found from the floor round the "
                                  << "stop point";
                    continue;
                }
                std::printf("%s %s %s: %s, %.2f from the stop point at %+.0f deg from the front; "
                            "eye (%.2f, %.2f, %.2f), yaw %.1f, pitch %.1f\n",
                            name.c_str(), person->gameObject()->name().c_str(),
                            mark->name().c_str(), found->crouched ? "crouched" : "standing",
                            found->radius, found->degrees, found->eye.x, found->eye.y, found->eye.z,
                            found->yaw, found->pitch);
            }
        }
    }
    EXPECT_EQ(marksTried, 18) << "the marks of the levels' travellers";
}

} // namespace
