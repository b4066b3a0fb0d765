#pragma once
// The fixture service's command line.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bz::fixture {

struct Options {
  int port = 0;  // 0: the system picks a free one
  int pages = 3;
  int perPage = 24;
  int delayMs = 0;
  int thumbDelayMs = 0;  // more, for thumbnails only
  // Each full-size picture's body is sent in pieces spread over this long.
  int fullSendMs = 0;
  // Every full-size picture answers 404.
  bool missingFull = false;
  // When set, a request that sends another key is refused.
  std::optional<std::string> key;
  // A request without a key is refused as well.
  bool requireKey = false;
  std::optional<std::string> logFile;
  // When set, every search is answered with this file's bytes, read anew
  // for each search.
  std::optional<std::string> answerFile;
  bool showHelp = false;
};

struct OptionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The arguments after the program name. Throws OptionError with a message
// that names the faulty option.
Options ParseOptions(const std::vector<std::string>& arguments);

extern const char kUsage[];

}  // namespace bz::fixture
