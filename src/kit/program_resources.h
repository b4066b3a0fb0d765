#pragma once
// The program's own resources by number (the window layout, its pictures),
// compiled into the executable.

#include <cstdint>

#include "core/byte_buffer.h"

namespace bz::kit {

// An empty buffer for a number the program does not carry.
ByteBuffer LoadResourceData(int32_t number);

}  // namespace bz::kit
