/*
 * Gives a zombie its voice by polling its animator and health once a frame. Update checks for
 * death first, then for the start of an attack, and then runs down a timer to the next groan; an
 * attack cuts a groan short and holds back new ones. Death latches dead_, silences the other
 * voices and sends the rattle off on its own object where it has one.
 */
#include "game/zombies/ZombieSounds.h"

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/data/Objects.h"

#include <algorithm>

namespace {
// A rattle left behind is put away this long after its clip ends.
constexpr float kRattleMargin = 0.5f;
} // namespace

REFLECT_BEGIN(ZombieSounds, Behaviour) {
    t.Field("groanSource", &ZombieSounds::groanSource);
    t.Field("groans", &ZombieSounds::groans);
    t.Field("groanIntervalMin", &ZombieSounds::groanIntervalMin);
    t.Field("groanIntervalMax", &ZombieSounds::groanIntervalMax);
    t.Field("attackSource", &ZombieSounds::attackSource);
    t.Field("deathSource", &ZombieSounds::deathSource);
}

void ZombieSounds::Start() {
    animator_ = GetComponent<Animator>();
    health_ = GetComponent<ObjectHealth>();
    // Zombies of one wave come in together; each starts at its own point, so they do not moan
    // in chorus.
    untilGroan_ = Random::Range(0.3f, std::max(0.3f, groanIntervalMax));
}

// Either sign is enough: health at zero, or an animator already in its "Die" state, which also
// covers a zombie without a health component.
bool ZombieSounds::IsDown() const {
    if (const ObjectHealth* health = health_.get();
        health != nullptr && health->currentHealth <= 0) {
        return true;
    }
    const Animator* animator = animator_.get();
    return animator != nullptr && animator->currentStateName() == "Die";
}

void ZombieSounds::Update() {
    if (dead_) {
        return;
    }
    if (IsDown()) {
        Die();
        return;
    }
    Animator* animator = animator_.get();
    const bool attacking = animator != nullptr && animator->GetBool("isAttacking");
    // Reacts to the flag's rise, not its level, so a long attack snarls once; wasAttacking_ is
    // updated after this test for that reason.
    if (attacking && !wasAttacking_) {
        if (AudioSource* groan = groanSource.get()) {
            groan->Stop();
        }
        if (AudioSource* snarl = attackSource.get()) {
            snarl->Play();
        }
    }
    wasAttacking_ = attacking;
    // The timer runs on during an attack, so a groan that fell due meanwhile comes in the first
    // frame after it ends.
    untilGroan_ -= Time::deltaTime();
    if (untilGroan_ <= 0.0f && !attacking) {
        Groan();
    }
}

void ZombieSounds::Groan() {
    AudioSource* source = groanSource.get();
    if (source == nullptr || groans.empty()) {
        // With nothing to play, the next try is put off by the longest interval instead of being
        // repeated every frame.
        untilGroan_ = groanIntervalMax;
        return;
    }
    const AssetRef<AudioClip>& clip =
        groans[static_cast<std::size_t>(Random::Range(0, static_cast<int>(groans.size())))];
    source->setClip(clip);
    source->Play();
    const float length = clip != nullptr ? clip->length() : 0.0f;
    // The pause is counted from the clip's end: a 2 s groan with the default 3 to 7 s sets the
    // timer to between 5 and 9 s. The inner max keeps the range valid when the minimum is set
    // above the maximum.
    untilGroan_ =
        length + Random::Range(groanIntervalMin, std::max(groanIntervalMin, groanIntervalMax));
}

void ZombieSounds::Die() {
    dead_ = true;
    for (const Ref<AudioSource>& voice : {groanSource, attackSource}) {
        if (AudioSource* source = voice.get()) {
            source->Stop();
        }
    }
    AudioSource* rattle = deathSource.get();
    if (rattle == nullptr) {
        return;
    }
    Transform* holder = rattle->transform();
    // A rattle on the zombie's own object stays there and is not scheduled for destruction, as
    // that would take the whole zombie with it. On a separate object it is detached first, so it
    // no longer shares the body's fate.
    if (holder != transform()) {
        holder->SetParent(nullptr, true);
        const float length = rattle->clip() != nullptr ? rattle->clip()->length() : 0.0f;
        // A 1.5 s clip gives its holder 2 s before it is destroyed; without a clip just the margin
        // remains.
        Destroy(holder->gameObject(), length + kRattleMargin);
    }
    rattle->Play();
}
