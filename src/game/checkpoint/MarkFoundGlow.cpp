/*
 * Runs one glow through its life: Show binds it to a mark and restarts the particles, LateUpdate
 * ages it and copies the mark's place, and Hide clears it when showTime is reached or the mark is
 * gone. The `showing` flag decides which of these apply, so an idle glow returns from LateUpdate
 * at once.
 */
#include "game/checkpoint/MarkFoundGlow.h"

#include "platform/core/Reflection.h"
#include "platform/core/Rotation.h"
#include "platform/core/Time.h"

REFLECT_BEGIN(MarkFoundGlow, Behaviour) {
    t.Field("effects", &MarkFoundGlow::effects);
    t.Field("showTime", &MarkFoundGlow::showTime);
    t.Field("mark", &MarkFoundGlow::mark);
    t.Field("showing", &MarkFoundGlow::showing);
    t.Field("age", &MarkFoundGlow::age);
    t.Method("Hide", &MarkFoundGlow::Hide);
}

void MarkFoundGlow::Start() {
    // A Show that came before Start already has live particles, which the warm-up below would
    // wipe.
    if (isShowing()) {
        return;
    }
    for (const Ref<ParticleSystem>& effect : effects) {
        if (effect) {
            effect->Play();
            effect->Stop();
            effect->Clear();
        }
    }
}

void MarkFoundGlow::Show(Transform& foundMark) {
    mark = &foundMark;
    showing = true;
    age = 0.0f;
    // Moved before the effects play, so that no particle starts at the previous mark's place.
    FollowMark();
    for (const Ref<ParticleSystem>& effect : effects) {
        if (effect) {
            effect->Stop();
            effect->Clear();
            effect->Play();
        }
    }
}

void MarkFoundGlow::Hide() {
    mark = nullptr;
    showing = false;
    for (const Ref<ParticleSystem>& effect : effects) {
        if (effect) {
            effect->Stop();
            effect->Clear();
        }
    }
}

void MarkFoundGlow::LateUpdate() {
    if (!isShowing()) {
        return;
    }
    age += Time::deltaTime();
    // A person taken out of the level takes the mark along.
    if (age >= showTime || !mark) {
        Hide();
        return;
    }
    FollowMark();
}

void MarkFoundGlow::FollowMark() {
    // A mark's forward axis points out of the skin: the sparks leave the body that way.
    transform()->setPosition(mark->position());
    transform()->setRotation(Rotation::LookRotation(mark->forward(), {0.0f, 1.0f, 0.0f}));
}
