/*
 * Keeps one music channel and one sound channel in step with their saved switches, saved volumes
 * and volume handles. Start loads the settings and applies them to the sources and handles; from
 * then on Update reads the volume of an enabled channel back from where its handle stands.
 * Flipping a switch applies and saves at once, while a moved handle reaches PlayerPrefs only when
 * a save method or a switch runs. Other code reaches the object through the static Instance that
 * Awake sets.
 */
#include "game/audio/AudioManager.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Button.h"

#include <algorithm>

REFLECT_BEGIN(AudioManager, Behaviour) {
    t.Field("musicHandle", &AudioManager::musicHandle);
    t.Field("soundHandle", &AudioManager::soundHandle);
    t.Field("musicMinX", &AudioManager::musicMinX);
    t.Field("musicMaxX", &AudioManager::musicMaxX);
    t.Field("soundMinX", &AudioManager::soundMinX);
    t.Field("soundMaxX", &AudioManager::soundMaxX);
    t.Field("musicSource", &AudioManager::musicSource);
    t.Field("soundSources", &AudioManager::soundSources);
    t.Field("ButtonCLick", &AudioManager::ButtonCLick);
    t.Field("WrongDecission", &AudioManager::WrongDecission);
    t.Field("CorrectDecission", &AudioManager::CorrectDecission);
    t.Field("IdentifyWithAudio", &AudioManager::IdentifyWithAudio);
    t.Field("musicEnabled", &AudioManager::musicEnabled);
    t.Field("soundEnabled", &AudioManager::soundEnabled);
    t.Field("musicVolume", &AudioManager::musicVolume);
    t.Field("soundVolume", &AudioManager::soundVolume);
    t.Field("VirusDetect", &AudioManager::VirusDetect);
    t.Field("ScannerAudio", &AudioManager::ScannerAudio);
    t.Field("Elimination", &AudioManager::Elimination);
    t.Field("Safe", &AudioManager::Safe);
    t.Field("Next", &AudioManager::Next);
    t.Field("Quarantine", &AudioManager::Quarantine);
    t.Method("SetMusicEnabled", &AudioManager::SetMusicEnabled);
    t.Method("SetSoundEnabled", &AudioManager::SetSoundEnabled);
    t.Method("SaveCurrentVolumes", &AudioManager::SaveCurrentVolumes);
    t.Method("PlaySound", &AudioManager::PlaySound);
    t.Method("onButtonClickSound", &AudioManager::onButtonClickSound);
    t.Method("PauseAllAudio", &AudioManager::PauseAllAudio);
    t.Method("ResumeAllAudio", &AudioManager::ResumeAllAudio);
    t.Method("SaveSettings", &AudioManager::SaveSettings);
    t.Method("LoadSettings", &AudioManager::LoadSettings);
    t.Method("ApplySettings", &AudioManager::ApplySettings);
}

namespace {
void SetLocalX(Transform& handle, float x) {
    glm::vec3 p = handle.localPosition();
    p.x = x;
    handle.setLocalPosition(p);
}
} // namespace

// Inverse of VolumeAt: with limits -100 and 100 a volume of 0.75 gives -100 + 0.75 * 200 = 50. The
// clamp keeps the handle between its limits whatever number was stored.
float AudioManager::HandleX(float volume, float minX, float maxX) {
    return minX + std::clamp(volume, 0.0f, 1.0f) * (maxX - minX);
}

float AudioManager::VolumeAt(float x, float minX, float maxX) {
    // Equal limits leave the handle no travel, and dividing by their difference would put NaN or
    // infinity into the volume; such a channel reads as silent.
    if (maxX == minX) {
        return 0.0f;
    }
    return std::clamp((x - minX) / (maxX - minX), 0.0f, 1.0f);
}

void AudioManager::Awake() {
    Instance = this;
}

void AudioManager::Start() {
    // Loading has to come first: ApplySettings moves the handles to the loaded volumes, and Update
    // would otherwise read the scene's handle positions back over them.
    LoadSettings();
    ApplySettings();
    // Every button, hidden ones too, clicks exactly once: remove first, then add.
    for (Button* button : SceneManager::GetActiveScene().FindObjectsOfType<Button>(true)) {
        button->onClick.RemoveListener(this, &AudioManager::onButtonClickSound);
        button->onClick.AddListener(this, &AudioManager::onButtonClickSound);
    }
}

void AudioManager::Update() {
    // While a channel is on its handle is the source of its volume; nothing is saved here.
    if (musicHandle && musicEnabled) {
        musicVolume = VolumeAt(musicHandle->localPosition().x, musicMinX, musicMaxX);
        if (musicSource) {
            musicSource->setVolume(musicVolume);
        }
    }
    if (soundHandle && soundEnabled) {
        soundVolume = VolumeAt(soundHandle->localPosition().x, soundMinX, soundMaxX);
        SetSoundVolumes(soundVolume);
    }
}

void AudioManager::LoadSettings() {
    // A key that was never saved counts as on at full volume; a stored switch other than 1 counts
    // as off.
    musicEnabled = PlayerPrefs::GetInt("MusicEnabled", 1) == 1;
    soundEnabled = PlayerPrefs::GetInt("SoundEnabled", 1) == 1;
    musicVolume = PlayerPrefs::GetFloat("MusicVolume", 1.0f);
    soundVolume = PlayerPrefs::GetFloat("SoundVolume", 1.0f);
}

void AudioManager::ApplySettings() {
    if (musicSource) {
        // Switching off silences the source but keeps musicVolume, so switching on again restores
        // the old level and puts the handle back in its place, even if it was moved meanwhile.
        musicSource->setVolume(musicEnabled ? musicVolume : 0.0f);
    }
    SetSoundVolumes(soundEnabled ? soundVolume : 0.0f);
    if (musicHandle) {
        SetLocalX(*musicHandle, HandleX(musicVolume, musicMinX, musicMaxX));
    }
    if (soundHandle) {
        SetLocalX(*soundHandle, HandleX(soundVolume, soundMinX, soundMaxX));
    }
}

void AudioManager::SetSoundVolumes(float volume) {
    for (const Ref<AudioSource>& source : soundSources) {
        if (source) {
            source->setVolume(volume);
        }
    }
}

void AudioManager::SaveSettings() {
    PlayerPrefs::SetInt("MusicEnabled", musicEnabled ? 1 : 0);
    PlayerPrefs::SetInt("SoundEnabled", soundEnabled ? 1 : 0);
    PlayerPrefs::SetFloat("MusicVolume", musicVolume);
    PlayerPrefs::SetFloat("SoundVolume", soundVolume);
    PlayerPrefs::Save();
}

void AudioManager::SaveCurrentVolumes() {
    SaveSettings();
}

void AudioManager::SetMusicEnabled(bool enabled) {
    musicEnabled = enabled;
    ApplySettings();
    SaveSettings();
}

void AudioManager::SetSoundEnabled(bool enabled) {
    soundEnabled = enabled;
    ApplySettings();
    SaveSettings();
}

// An index outside the list or an empty slot plays nothing. The sound switch is not tested here,
// because ApplySettings has set these sources to volume 0 while it is off.
void AudioManager::PlaySound(int index) {
    if (index >= 0 && index < static_cast<int>(soundSources.size())) {
        if (const Ref<AudioSource>& source = soundSources[static_cast<std::size_t>(index)]) {
            source->Play();
        }
    }
}

void AudioManager::onButtonClickSound() {
    // The click source gets no volume from SetSoundVolumes unless it is also in soundSources, so
    // the switch is tested here.
    if (ButtonCLick && soundEnabled) {
        ButtonCLick->Play();
    }
}

void AudioManager::PauseAllAudio() {
    if (musicSource && musicSource->isPlaying()) {
        musicSource->Pause();
    }
    for (const Ref<AudioSource>& source : soundSources) {
        if (source && source->isPlaying()) {
            source->Pause();
        }
    }
    if (ButtonCLick && ButtonCLick->isPlaying()) {
        ButtonCLick->Pause();
    }
    // Scaled time stops along with the sound, so a caller pauses the game as well.
    Time::setTimeScale(0.0f);
}

void AudioManager::ResumeAllAudio() {
    if (musicSource) {
        musicSource->UnPause();
    }
    for (const Ref<AudioSource>& source : soundSources) {
        if (source) {
            source->UnPause();
        }
    }
    if (ButtonCLick) {
        ButtonCLick->UnPause();
    }
}
