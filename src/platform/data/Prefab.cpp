/*
 * Moves the parsed template into const heap storage and destroys it where the JSON type is
 * complete.
 */
#include "platform/data/Prefab.h"

#include <nlohmann/json.hpp>

Prefab::Prefab(nlohmann::json data, std::string file)
    : data_(std::make_unique<const nlohmann::json>(std::move(data))), file_(std::move(file)) {}

Prefab::~Prefab() = default;
