/*
 * Hands each scene load to SceneLoader and passes its result and error text straight back.
 */
#include "platform/data/SceneFileSource.h"

#include "platform/core/Scene.h"
#include "platform/data/SceneLoader.h"

std::unique_ptr<Scene> SceneFileSource::LoadSceneFile(const std::string& path, std::string& error) {
    return SceneLoader::LoadFile(path, error);
}
