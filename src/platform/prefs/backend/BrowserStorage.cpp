#include "platform/prefs/backend/BrowserStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

void BrowserStorage::Persist() {
#ifdef __EMSCRIPTEN__
    // The page's script owns the copy (web/pre.js): it runs one at a time and a failure is
    // logged there, since it ends after this returns.
    EM_ASM({
        if (Module.persistStorage) {
            Module.persistStorage();
        }
    });
#endif
}
