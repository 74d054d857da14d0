#include "game/combat/Lifetime.h"

#include "game/combat/PrefabPool.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/data/Objects.h"

REFLECT_BEGIN(Lifetime, Behaviour) {
    t.Field("seconds", &Lifetime::seconds);
}

void Lifetime::Start() {
    // A pooled mark counts from the shot that took it; the pool knows when that was.
    PrefabPool::Despawn(gameObject(), seconds);
}
