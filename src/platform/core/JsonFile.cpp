#include "platform/core/JsonFile.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

bool ReadJsonFile(const std::string& path, nlohmann::json& out, std::string& error) {
    std::error_code ec;
    // A directory opens as a stream on Linux and only fails once read, with an exception.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + ": cannot be read (not a regular file)";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    try {
        out = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors, and numbers such as 1e999 that do not fit a double.
        error = path + ": not valid JSON: " + e.what();
        return false;
    } catch (const std::exception& e) {
        error = path + ": cannot be read: " + e.what();
        return false;
    }
    return true;
}
