// The scanner's beam: one ray a frame from the device's fire point cuts a soft see-through
// circle into the clothing it meets, and finds, records and hides the infection marks under it.
// The fire point is turned after each frame's cast so that the next beam meets what the centre
// of the view is on.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Image.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <deque>
#include <vector>

struct RaycastHit;

class GunShootCloth : public Behaviour {
    REFLECT_COMPONENT(GunShootCloth)
public:
    Ref<Transform> firePoint; // the ray runs along its forward axis
    float range = 100.0f;
    float holeRadiusWorld = 0.08f; // 0 cuts no hole (the thermometer)
    float holeSoftness = 0.02f;
    Ref<SkinnedMeshRenderer> lastRenderer; // the clothing holding the circle
    MaterialPropertyBlock mpb;             // reused for every write
    std::int32_t detectionMask = 0;        // "cloth" and "virus", set before the first frame
    bool alertActive = false;
    std::vector<Ref<GameObject>> hitViruses; // every mark found; never forgotten
    Ref<ParticleSystem> beamParticles;
    glm::vec3 smoothedHitPoint{0.0f};
    bool hasLastHit = false;
    float smoothSpeed = 20.0f;
    bool isScanning = false; // the beam rests on clothing (the first level's scan meter)
    float currentScanValue = 0.0f;
    float scanIncreaseRate = 0.06f;
    Ref<Image> scanMeterImage;
    std::deque<Routine> alertQueue;

private:
    std::vector<ParticleSystem*> beamSystems_; // the beam and its child systems, found once
    glm::vec3 firePointRest_{0.0f};            // where the fire point sits on the device

public:
    static const int ID_HitPos;
    static const int ID_Radius;
    static const int ID_Softness;

    // The direction from `origin` that meets what the centre of the view from `eye` is on: the
    // scenery, a person's clothes or marks (never a trigger, nor the invisible capsule round a
    // person). A point nearer the eye than the origin itself, or nothing within `range`, leaves
    // the beam parallel to the view.
    static glm::vec3 AimFromViewCentre(const Transform& eye, glm::vec3 origin, float range);
    // The beam's ray: the first clothing or mark on `mask` within `range`, triggers ignored. A
    // mark met from behind (from inside the body, past the skin it sits on) is not seen.
    static bool CastBeam(glm::vec3 origin, glm::vec3 direction, float range, std::uint32_t mask,
                         RaycastHit& hit);

    void Start() override;
    void Update() override;
    // After the frame's cast, so that a fire point a script has just turned keeps that turn for
    // its cast.
    void LateUpdate() override;

    void ShowPanelAfterVirusDetectTutorial();

private:
    // False when the scan meter's step ends the frame before the beam is cast.
    bool StepScanMeter();
    void AimAtViewCentre();
    void Shoot();
    void ApplyClothHitEffectWorld(const RaycastHit& hit);
    void FireBeam(glm::vec3 target);
    void ClearLastCircle();
    void HandleVirus(const RaycastHit& hit);
    void ShowTemperature(const RaycastHit& hit);
    Routine ProcessAlertQueue();
    Routine ShowVirusAlert();
};
