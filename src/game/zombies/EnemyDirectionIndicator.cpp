/*
 * Follows one enemy at a time and lights at most one arrow for it. Update finds the enemy,
 * measures its distance, hides all four arrows and then enables the chosen one, so an arrow from
 * an earlier direction does not stay lit beside it. Height is judged before direction; when it
 * does not settle the choice, the larger of the sideways and forward offsets does.
 */
#include "game/zombies/EnemyDirectionIndicator.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

namespace {
void SetShown(const Ref<Image>& arrow, bool shown) {
    if (arrow) {
        arrow->setEnabled(shown);
    }
}
} // namespace

REFLECT_BEGIN(EnemyDirectionArrows, Behaviour) {
    t.Field("player", &EnemyDirectionArrows::player);
    t.Field("enemyParent", &EnemyDirectionArrows::enemyParent);
    t.Field("arrowRight", &EnemyDirectionArrows::arrowRight);
    t.Field("arrowLeft", &EnemyDirectionArrows::arrowLeft);
    t.Field("arrowTop", &EnemyDirectionArrows::arrowTop);
    t.Field("arrowBottom", &EnemyDirectionArrows::arrowBottom);
    t.Field("showDistance", &EnemyDirectionArrows::showDistance);
    t.Field("shakeAmount", &EnemyDirectionArrows::shakeAmount);
    t.Field("shakeSpeed", &EnemyDirectionArrows::shakeSpeed);
    t.Field("verticalThreshold", &EnemyDirectionArrows::verticalThreshold);
    t.Field("activeEnemy", &EnemyDirectionArrows::activeEnemy);
    t.Method("HideAllArrows", &EnemyDirectionArrows::HideAllArrows);
}

// Returns null both for a missing parent and when no child is active.
Transform* EnemyDirectionArrows::GetActiveChild(Transform* parent) {
    if (parent == nullptr) {
        return nullptr;
    }
    for (Transform* child : parent->children()) {
        if (child->gameObject()->activeInHierarchy()) {
            return child;
        }
    }
    return nullptr;
}

void EnemyDirectionArrows::HideAllArrows() {
    SetShown(arrowRight, false);
    SetShown(arrowLeft, false);
    SetShown(arrowTop, false);
    SetShown(arrowBottom, false);
}

void EnemyDirectionArrows::ShowArrow(Image* image) {
    if (image == nullptr) {
        return;
    }
    image->setEnabled(true);
    // The shake replaces the horizontal place, so every arrow rests at 0 across.
    if (auto* rect = image->GetComponent<RectTransform>()) {
        // With the defaults this swings between -5 and 5, about 2.4 times a second (15 radians a
        // second over 2 pi).
        const float across = shakeAmount * std::sin(Time::time() * shakeSpeed);
        rect->setAnchoredPosition({across, rect->anchoredPosition().y});
    }
}

Image* EnemyDirectionArrows::ChooseArrow(const Transform& enemy, const Transform& self) {
    const float dy = enemy.position().y - self.position().y;
    if (dy > verticalThreshold) {
        return arrowTop.get();
    }
    // Without a bottom arrow, an enemy below falls through to the facing test and can still light
    // the left, right or top arrow.
    if (dy < -verticalThreshold && arrowBottom) {
        return arrowBottom.get();
    }
    // Where the player faces counts: the enemy in the player's own frame.
    const glm::vec3 p = self.InverseTransformPoint(enemy.position());
    // For example, p = (3, 0, -2) picks the right arrow and p = (2, 0, -3) the bottom one.
    if (std::abs(p.x) > std::abs(p.z)) {
        return p.x > 0.0f ? arrowRight.get() : arrowLeft.get();
    }
    // On the diagonal it is ahead or behind. Behind without a bottom arrow shows nothing.
    return p.z > 0.0f ? arrowTop.get() : arrowBottom.get();
}

void EnemyDirectionArrows::Update() {
    Transform* self = player.get();
    if (self == nullptr || !enemyParent) {
        return;
    }
    activeEnemy = GetActiveChild(enemyParent.get());
    Transform* enemy = activeEnemy.get();
    if (enemy == nullptr) {
        HideAllArrows();
        return;
    }
    // The distance is three-dimensional, so height counts toward it; at exactly showDistance the
    // arrow still shows.
    const float d = glm::distance(enemy->position(), self->position());
    HideAllArrows();
    if (d > showDistance) {
        return;
    }
    // The choice may be null, which ShowArrow accepts; all arrows then stay hidden.
    ShowArrow(ChooseArrow(*enemy, *self));
}
