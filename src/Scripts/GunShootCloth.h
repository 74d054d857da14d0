// The scanner's beam: one ray a frame from the device's fire point cuts a soft see-through
// circle into the clothing it meets, and finds, records and hides the infection marks under it.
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

public:
    static const int ID_HitPos;
    static const int ID_Radius;
    static const int ID_Softness;

    void Start() override;
    void Update() override;

    void ShowPanelAfterVirusDetectTutorial();

private:
    // False when the scan meter's step ends the frame before the beam is cast.
    bool StepScanMeter();
    void Shoot();
    void ApplyClothHitEffectWorld(const RaycastHit& hit);
    void FireBeam(glm::vec3 target);
    void ClearLastCircle();
    void HandleVirus(const RaycastHit& hit);
    void ShowTemperature(const RaycastHit& hit);
    Routine ProcessAlertQueue();
    Routine ShowVirusAlert();
};
