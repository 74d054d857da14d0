/*
 * Drives one GameSession from start to finish; a failed start skips the frame loop.
 */
#include "app/Game.h"

#include "app/GameSession.h"

int RunGame(const CommandLine& options) {
    GameSession session(options);
    if (const int status = session.Start(); status != 0) {
        return status;
    }
    while (session.Frame()) {
    }
    return session.Finish();
}
