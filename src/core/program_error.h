#pragma once
// The exception that ends start-up: a code and a description for the start
// guard's message.

#include <cstdint>
#include <exception>
#include <utility>

#include "core/text.h"

namespace bz {

class ProgramError : public std::exception {
 public:
  ProgramError(int32_t code, Text description) : code_(code), description_(std::move(description)) {}
  int32_t code() const noexcept { return code_; }
  const Text& description() const noexcept { return description_; }
  const char* what() const noexcept override { return "ProgramError"; }

 private:
  int32_t code_;
  Text description_;
};

}  // namespace bz
