#include "game/checkpoint/MarkGlowPool.h"

#include "game/audio/AudioManager.h"
#include "platform/core/Reflection.h"

REFLECT_BEGIN(MarkGlowPool, Behaviour) {
    t.Field("glows", &MarkGlowPool::glows);
    t.Field("ping", &MarkGlowPool::ping);
    t.Field("pingVolume", &MarkGlowPool::pingVolume);
}

void MarkGlowPool::Awake() {
    Instance = this;
}

MarkFoundGlow* MarkGlowPool::ShowAt(Transform& mark) {
    if (ping) {
        // As loud as the level's other sounds: the audio controller keeps the player's sound
        // switch and volume on its sources (the virus alert among them).
        const AudioManager* audio = AudioManager::Instance.get();
        const float player =
            audio != nullptr && audio->VirusDetect ? audio->VirusDetect->volume() : 1.0f;
        ping->setVolume(pingVolume * player);
        ping->Play();
    }
    MarkFoundGlow* glow = Pick();
    if (glow != nullptr) {
        glow->Show(mark);
    }
    return glow;
}

MarkFoundGlow* MarkGlowPool::Pick() const {
    MarkFoundGlow* oldest = nullptr;
    for (const Ref<MarkFoundGlow>& ref : glows) {
        MarkFoundGlow* glow = ref.get();
        if (glow == nullptr) {
            continue;
        }
        if (!glow->isShowing()) {
            return glow;
        }
        if (oldest == nullptr || glow->age > oldest->age) {
            oldest = glow;
        }
    }
    return oldest;
}
