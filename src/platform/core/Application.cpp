/*
 * Implements the static application, clock and random calls. Most of them forward to the
 * ApplicationState of the current Runtime, which holds the browser permission, the focus listeners
 * and the random engine, so a runtime must exist before they are used; Quit alone tolerates having
 * none. The fixed clock time is kept apart from this, in one static value shared by the whole
 * process. An address passes the syntax check first, then the permission, and only then reaches
 * the platform's browser starter.
 */
#include "platform/core/Application.h"

#include "platform/core/Debug.h"
#include "platform/core/Runtime.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program. Passing it on gives the opener this process's
// environment.
extern char** environ;
#endif

namespace {

#ifdef __EMSCRIPTEN__
// In the page: a new tab, which may not reach back into the game's page.
bool StartBrowser(const std::string& address) {
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, address.c_str());
    return true;
}
#else
bool StartBrowser(const std::string& address) {
    // An argument vector, never a shell: the address cannot become a command.
    char opener[] = "xdg-open";
    // The list must end with a null pointer. The cast only fits the parameter type: posix_spawnp
    // does not write to the strings.
    char* argv[] = {opener, const_cast<char*>(address.c_str()), nullptr};
    pid_t pid = 0;
    // The error number is the return value itself, not errno, hence strerror(rc) below.
    const int rc = posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Debug::LogWarning("OpenURL could not start xdg-open: " + std::string(std::strerror(rc)));
        return false;
    }
    // Some desktops keep xdg-open running as long as the browser: never wait for it here,
    // but reap the openers that have finished so no zombie processes pile up.
    static std::vector<pid_t> openers;
    openers.push_back(pid);
    // With WNOHANG, waitpid returns 0 for an opener still running, which stays listed until a
    // later call finds it finished.
    std::erase_if(openers, [](pid_t p) {
        int status = 0;
        return waitpid(p, &status, WNOHANG) == p;
    });
    return true;
}
#endif

} // namespace

bool Application::IsWebAddress(std::string_view url) {
    const bool scheme = url.starts_with("http://") || url.starts_with("https://");
    if (!scheme) {
        return false;
    }
    for (const char c : url) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
        // text would count as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

void Application::SetBrowserAllowed(bool allowed) {
    Runtime::Current().application().browserAllowed = allowed;
}

bool Application::OpenURL(std::string_view url) {
    if (!IsWebAddress(url)) {
        Debug::LogWarning("OpenURL refused an address that is not http or https: " +
                          std::string(url));
        return false;
    }
    // Comes after the address check, so a bad address is refused in such a run too. The caller
    // gets true here although no browser starts.
    if (!Runtime::Current().application().browserAllowed) {
        Debug::Log("OpenURL: " + std::string(url) + " (no browser in this run)");
        return true;
    }
    return StartBrowser(std::string(url));
}

// Ids count up from 1 and are not reused after a removal, so an old id cannot remove a newer
// listener. The listener is not told the present state.
int ApplicationState::AddFocusListener(std::function<void(bool hasFocus)> listener) {
    listeners_.emplace_back(nextId_, std::move(listener));
    return nextId_++;
}

void ApplicationState::RemoveFocusListener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void ApplicationState::NotifyFocusChanged(bool hasFocus) {
    if (focused_ == hasFocus) {
        return;
    }
    // Set before the calls, so a listener that asks for the focus sees the new value, and a
    // repeated notice from inside one returns at once.
    focused_ = hasFocus;
    // A listener may add or remove listeners while it runs: call those present at the start
    // that are still registered when their turn comes.
    std::vector<int> ids;
    for (const auto& entry : listeners_) {
        ids.push_back(entry.first);
    }
    for (const int id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [id](const auto& entry) { return entry.first == id; });
        if (it != listeners_.end()) {
            // Called through a copy: a listener that removes itself, or adds one and makes the
            // vector grow, would otherwise destroy the function while it runs.
            const std::function<void(bool)> listener = it->second;
            listener(hasFocus);
        }
    }
}

int Application::AddFocusListener(std::function<void(bool hasFocus)> listener) {
    return Runtime::Current().application().AddFocusListener(std::move(listener));
}

void Application::RemoveFocusListener(int id) {
    Runtime::Current().application().RemoveFocusListener(id);
}

void Application::NotifyFocusChanged(bool hasFocus) {
    Runtime::Current().application().NotifyFocusChanged(hasFocus);
}

bool Application::isFocused() {
    return Runtime::Current().application().focused();
}

void Application::Quit() {
    if (Runtime* runtime = Runtime::TryCurrent()) {
        runtime->RequestQuit();
    }
}

namespace {
std::optional<std::time_t>& fixedTime() {
    static std::optional<std::time_t> value;
    return value;
}
std::mt19937& generator() {
    return Runtime::Current().application().random;
}
} // namespace

std::time_t DeviceClock::Now() {
    return fixedTime() ? *fixedTime() : std::time(nullptr);
}

std::string DeviceClock::FormatLocal(std::time_t when, const char* pattern) {
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[128];
    // The text can have up to 127 characters; if it does not fit, strftime returns 0 and the
    // result is an empty string.
    const std::size_t length = std::strftime(buffer, sizeof buffer, pattern, &local);
    return std::string(buffer, length);
}

void DeviceClock::SetFixedTime(std::optional<std::time_t> fixed) {
    fixedTime() = fixed;
}

void Random::InitState(std::uint32_t seed) {
    generator().seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range draws nothing, so the generator's sequence does not advance.
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // The distribution includes both ends, hence the -1: Range(3, 6) gives 3, 4 or 5. The check
    // above keeps the subtraction from overflowing.
    std::uniform_int_distribution<int> pick(minInclusive, maxExclusive - 1);
    return pick(generator());
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) {
        return minInclusive;
    }
    // 24 random bits give every float step of [0, 1] including both ends.
    const float t = static_cast<float>(generator()() >> 8) / static_cast<float>((1u << 24) - 1);
    return minInclusive + t * (maxInclusive - minInclusive);
}

float Random::value() {
    return Range(0.0f, 1.0f);
}
