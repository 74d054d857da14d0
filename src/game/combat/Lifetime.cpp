#include "game/combat/Lifetime.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/data/Objects.h"

REFLECT_BEGIN(Lifetime, Behaviour) {
    t.Field("seconds", &Lifetime::seconds);
}

void Lifetime::Start() {
    Destroy(gameObject(), seconds);
}
