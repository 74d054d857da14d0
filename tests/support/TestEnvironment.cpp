// Process-wide set-up for the unit tests: the game's layer names, and a quiet console (the log
// capture still records every line for the tests that read it).
#include "platform/core/Asset.h"
#include "platform/core/Debug.h"
#include "platform/core/Layers.h"

#include <gtest/gtest.h>

namespace {
class GameTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string error;
        if (!Layers::LoadTable(Assets::Root() + "/layers.json", error)) {
            FAIL() << error;
        }
        Debug::SetEchoToConsole(false);
    }
};

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new GameTestEnvironment); // gtest owns it
} // namespace
