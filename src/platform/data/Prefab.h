// A template of objects kept as scene data; instances are built from it on request.
#pragma once

#include "platform/core/Asset.h"

#include <nlohmann/json.hpp>
#include <string>

class Prefab : public Asset {
public:
    static constexpr const char* kKind = "prefab";

    Prefab(nlohmann::json data, std::string file)
        : data_(std::move(data)), file_(std::move(file)) {}
    const nlohmann::json& data() const { return data_; }
    const std::string& file() const { return file_; }

private:
    nlohmann::json data_;
    std::string file_;
};
