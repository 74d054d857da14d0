// The scene's audio controller: music and sound channels with saved switches and volumes,
// the volume handles, the click sound of every button, and pausing all audio.
#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

#include <vector>

class AudioManager : public Behaviour {
    REFLECT_COMPONENT(AudioManager)
public:
    static inline Ref<AudioManager> Instance;

    Ref<Transform> musicHandle;
    Ref<Transform> soundHandle;
    float musicMinX = -100.0f;
    float musicMaxX = 100.0f;
    float soundMinX = -100.0f;
    float soundMaxX = 100.0f;
    Ref<AudioSource> musicSource;
    std::vector<Ref<AudioSource>> soundSources;
    Ref<AudioSource> ButtonCLick;
    Ref<AudioSource> WrongDecission;
    Ref<AudioSource> CorrectDecission;
    Ref<AudioSource> IdentifyWithAudio;

    void Awake() override;
    void Start() override;
    void Update() override;

    void SetMusicEnabled(bool enabled);
    void SetSoundEnabled(bool enabled);
    void SaveCurrentVolumes();
    void PlaySound(int index);
    void onButtonClickSound();
    void PauseAllAudio();
    void ResumeAllAudio();
    void SaveSettings();
    void LoadSettings();
    void ApplySettings();

private:
    bool musicEnabled = true;
    bool soundEnabled = true;
    float musicVolume = 1.0f;
    float soundVolume = 1.0f;

public:
    Ref<AudioSource> VirusDetect;
    Ref<AudioSource> ScannerAudio;
    std::vector<Ref<AudioSource>> Elimination;
    std::vector<Ref<AudioSource>> Safe;
    std::vector<Ref<AudioSource>> Next;
    std::vector<Ref<AudioSource>> Quarantine;

private:
    void SetSoundVolumes(float volume);
    // A volume handle's place for a volume, and the volume a place stands for.
    static float HandleX(float volume, float minX, float maxX);
    static float VolumeAt(float x, float minX, float maxX);
};
