// Saves the level after the running one as the level to continue from, as every level end does.
#pragma once

#include "platform/core/Debug.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PlayerPrefs.h"

#include <string>

// The last scene of the build has nothing after it: the saved level then stays as it was.
inline void SaveNextLevelProgress() {
    const int next = SceneManager::GetActiveScene().buildIndex() + 1;
    if (next < SceneManager::sceneCountInBuildSettings()) {
        PlayerPrefs::SetInt("ProgressSaved", next);
        PlayerPrefs::Save();
        Debug::Log("✅ Next scene saved: " + std::to_string(next));
    } else {
        Debug::LogWarning("⚠️ No next scene found. End of build list!");
    }
}
