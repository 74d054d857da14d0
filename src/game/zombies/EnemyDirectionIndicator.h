// A heads-up warning: when an enemy comes near the player, one of four screen-edge arrows lights
// up toward it and shakes sideways. It follows the first active enemy, not the nearest.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"

class EnemyDirectionArrows : public Behaviour {
    REFLECT_COMPONENT(EnemyDirectionArrows)
public:
    Ref<Transform> player;
    Ref<Transform> enemyParent; // its direct children are the enemies
    Ref<Image> arrowRight;
    Ref<Image> arrowLeft;
    Ref<Image> arrowTop;    // above, or ahead
    Ref<Image> arrowBottom; // below, or behind; optional
    float showDistance = 25.0f;
    float shakeAmount = 5.0f;       // user-interface units
    float shakeSpeed = 15.0f;       // radians a second
    float verticalThreshold = 1.5f; // height difference that makes it top or bottom

private:
    Ref<Transform> activeEnemy;

public:
    void Update() override;

    // The first direct child, in child order, that is active in the hierarchy.
    static Transform* GetActiveChild(Transform* parent);
    void HideAllArrows();
    void ShowArrow(Image* image);

    Transform* currentEnemy() const { return activeEnemy.get(); }

private:
    Image* ChooseArrow(const Transform& enemy, const Transform& self);
};
