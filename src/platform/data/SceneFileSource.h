// The data layer's scene source: scenes built from their JSON files by the scene loader.
#pragma once

#include "platform/core/RuntimeService.h"

class SceneFileSource : public SceneSource {
public:
    std::unique_ptr<Scene> LoadSceneFile(const std::string& path, std::string& error) override;
};
