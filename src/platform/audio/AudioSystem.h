// The game's sound output: the audio device (or a silent one) and the per-frame hand-over of
// what is playing to the mixer thread. Each runtime has its own (its AudioService); these
// calls reach the current runtime's, and stop the process when there is none.
//
// What game code sees of a source (playing, position, end of clip) follows from the runtime's
// unscaled clock alone, frame by frame, so runs repeat exactly with or without a device. After
// each frame the playing sources (at most 64; later ones stay silent) go to the mixer as one
// snapshot; the mixer then runs on its own clock and never reads a game object.
#pragma once

class AudioSystem {
public:
    // Once, while the runtime that runs the game exists (and before any frame). Headless runs
    // and machines without a usable device get a silent device: nothing is heard, and every
    // source behaves exactly as it would with sound.
    static void Start(bool headless);
    // Before that runtime goes away.
    static void Stop();
    static bool started();
    // True when nothing reaches a speaker (headless, or no device could be opened).
    static bool muted();
    // Scales everything heard, 0..1 (a settings switch for sound).
    static void SetMasterVolume(float volume);
    static float masterVolume();
};

// The audio system for a scope: Start on construction, Stop on destruction, whichever way the
// scope ends. Declare it right after the runtime so that it goes first.
class AudioSession {
public:
    explicit AudioSession(bool headless) { AudioSystem::Start(headless); }
    ~AudioSession() { AudioSystem::Stop(); }
    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;
};
