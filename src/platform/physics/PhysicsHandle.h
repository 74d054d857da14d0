// The opaque names a physics world gives the colliders and bodies it holds.
#pragma once

#include <cstdint>

// A component keeps the handle its world gave it and passes it back with every request. A handle
// names one record of one world: once the record is gone (the component left the world, or the
// scene was torn down) the world holds that handle no more, whatever it hands out later. None is
// held by no world.
enum class ColliderHandle : std::uint64_t { None = 0 };
enum class BodyHandle : std::uint64_t { None = 0 };
