/*
 * Registers Recorder's fields and two methods by name with the runtime's reflection and keeps the
 * journal to which each hook call adds a line such as "Body.Awake".
 */
#include "TestComponents.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

REFLECT_BEGIN(Recorder, Behaviour) {
    t.Field("pings", &Recorder::pings);
    t.Field("speed", &Recorder::speed);
    t.Field("target", &Recorder::target);
    t.Field("points", &Recorder::points);
    t.Field("secret", &Recorder::secret);
    t.Field("onPing", &Recorder::onPing);
    t.Field("effect", &Recorder::effect);
    t.Field("partner", &Recorder::partner);
    t.Method("Ping", &Recorder::Ping);
    t.Method("Shout", &Recorder::Shout);
}

std::vector<std::string>& Recorder::Journal() {
    // Lives until the process ends, so its lines outlast the recorders that wrote them.
    static std::vector<std::string> journal;
    return journal;
}

void Recorder::Note(const std::string& hook) {
    Journal().push_back(name() + "." + hook);
}
