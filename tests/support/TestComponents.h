// Components that record what the runtime calls on them, for the runtime's own tests.
#pragma once

#include "platform/core/ActionEvent.h"
#include "platform/core/Component.h"
#include "platform/data/Prefab.h"

#include <string>
#include <vector>

// Every hook appends "<object name>.<Hook>" to a journal shared by all recorders.
class Recorder : public Behaviour {
    REFLECT_COMPONENT(Recorder)
public:
    static std::vector<std::string>& Journal();

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnGUI() override { Note("OnGUI"); }

    // Called by name.
    void Ping() {
        Note("Ping");
        ++pings;
    }
    void Shout(std::string text) { Note("Shout:" + text); }

    int pings = 0;
    float speed = 2.0f;
    Ref<GameObject> target;
    std::vector<Ref<Transform>> points;
    ActionEvent onPing;
    AssetRef<Prefab> effect;
    Ref<Recorder> partner;

private:
    void Note(const std::string& hook);
    int secret = 7; // a private field still shows in the table
};
