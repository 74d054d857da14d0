// Fuzz target: the people's and the outbreak's description files, as the character generator
// reads them before it builds a figure.
#include "CharacterDescription.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CharacterCast cast;
    std::string error;
    CharacterCast::Parse(text, "fuzz.json", cast, error);
    return 0;
}
