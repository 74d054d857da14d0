// The warnings the animators of one run have given, so that each is given once per run.
#pragma once

#include "platform/core/RuntimeService.h"

#include <set>
#include <string>
#include <tuple>

class AnimatorController;

// Installed on the runtime by the animation layer. Controllers are shared assets that outlive
// a run; a warning about one must come again in the next run, whose log is its own.
class AnimatorWarnings : public RuntimeService {
public:
    // The current runtime's; a runtime without the animation layer stops the process here.
    static AnimatorWarnings& Current();

    // True the first time in this run that a clip of `controller` moves a child `path` that
    // an animated object does not have.
    bool FirstMissingChild(const AnimatorController* controller, const std::string& clip,
                           const std::string& path) {
        return missingChildren_.emplace(controller, clip, path).second;
    }

private:
    std::set<std::tuple<const AnimatorController*, std::string, std::string>> missingChildren_;
};
