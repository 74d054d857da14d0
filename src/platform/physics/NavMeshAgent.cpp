/*
 * Registers the agent's speed and stopping distance as scene data fields.
 */
#include "platform/physics/NavMeshAgent.h"

#include "platform/core/Reflection.h"

REFLECT_BEGIN(NavMeshAgent, Behaviour) {
    t.Field("speed", &NavMeshAgent::speed);
    t.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
}
