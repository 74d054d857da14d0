/*
 * Gives each distinct name one number and keeps the pairing until the program ends: a map finds
 * the id of a known name, and a vector indexed by id gives the name back.
 */
#include "platform/render/Shader.h"

#include <map>
#include <vector>

namespace {
struct PropertyTable {
    std::map<std::string, int, std::less<>> ids;
    std::vector<std::string> names{std::string()}; // id 0 is no property
};

PropertyTable& Table() {
    static PropertyTable table;
    return table;
}
} // namespace

int Shader::PropertyToID(std::string_view name) {
    PropertyTable& table = Table();
    if (auto it = table.ids.find(name); it != table.ids.end()) {
        return it->second;
    }
    // The size before the append is the new name's index, so the first name gets 1.
    const int id = static_cast<int>(table.names.size());
    table.names.emplace_back(name);
    table.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::PropertyName(int id) {
    const PropertyTable& table = Table();
    if (id <= 0 || static_cast<std::size_t>(id) >= table.names.size()) {
        return table.names.front();
    }
    return table.names[static_cast<std::size_t>(id)];
}
