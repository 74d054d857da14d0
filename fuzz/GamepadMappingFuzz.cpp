// Fuzz target: game controller mappings, as SDL reads them from SDL_GAMECONTROLLERCONFIG (and
// from its own database) when the game opens its game-controller support: lines of
// "GUID,name,a:b0,leftx:a0,...,platform:Linux,".
#include <SDL.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool initialised = [] {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }();
    static int inputs = 0;
    if (!initialised) {
        return 0;
    }
    SDL_RWops* text = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (text != nullptr && SDL_GameControllerAddMappingsFromRW(text, 1) > 0) {
        // What the game asks of a pad's mapping once it is open.
        for (int i = 0; i < SDL_GameControllerNumMappings(); ++i) {
            SDL_free(SDL_GameControllerMappingForIndex(i));
        }
    }
    // SDL keeps every mapping it was given until its controller support is shut down.
    if (++inputs % 1000 == 0) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    return 0;
}
