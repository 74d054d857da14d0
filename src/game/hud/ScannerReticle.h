// A small mark at the centre of the screen while the guard holds a scanner or the thermometer:
// the beam meets what it covers. Drawn by the same rule as the gun's crosshair (only while the
// level lets crosshairs show), on desktop and touch alike.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Image.h"

#include <vector>

class GunShootCloth;

class ScannerReticle : public Behaviour {
    REFLECT_COMPONENT(ScannerReticle)
public:
    Ref<Image> reticle;

    void Start() override;
    void LateUpdate() override;

private:
    bool DeviceInHand() const;

    std::vector<Ref<GunShootCloth>> devices_; // every beam in the scene, found once
};
