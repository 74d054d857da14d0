// A template of objects kept as scene data; instances are built from it on request.
#pragma once

#include "platform/core/Asset.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

class Prefab : public Asset {
public:
    static constexpr const char* kKind = "prefab";

    Prefab(nlohmann::json data, std::string file);
    ~Prefab() override;

    const nlohmann::json& data() const { return *data_; }
    const std::string& file() const { return file_; }

private:
    std::unique_ptr<const nlohmann::json> data_;
    std::string file_;
};
