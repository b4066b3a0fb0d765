#pragma once
// The bases of a program's window object: the runtime's reference-counted
// object (its counted reference is never used by this program) and the
// kit's program class.

#include "core/object.h"

namespace bz::kit {

class RefObject : public Protocol<RefObject> {
 public:
  static constexpr const char* kClassName = "RefObject";
};

class ExuiProgram : public Protocol<ExuiProgram, RefObject> {
 public:
  static constexpr const char* kClassName = "ExuiProgram";
};

}  // namespace bz::kit
