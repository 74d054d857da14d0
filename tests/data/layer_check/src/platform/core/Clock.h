// clang-format off
// A core header that includes nothing of another layer.
#pragma once
#include <cstdint>
