// Building the harness's messages from pieces.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The pieces, appended in order. Messages are built this way rather than with
// `"literal" + std::string`: g++ 12 at -O3 reports a false -Wrestrict overlap for that form,
// which inserts at the front of the right-hand string.
inline std::string Concat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) {
        out.append(part);
    }
    return out;
}
