/*
 * Turns the argument list into one Options value in a single pass from left to right. An option
 * that takes a value pulls the next argument through a small lambda that moves the loop's own
 * index, and numbers then go through one range-checked parser. The first fault leaves as an
 * OptionError, so a caller gets a complete Options or none. Nothing here prints or exits: asking
 * for help just sets a flag for the caller to act on.
 */
#include "options.h"

#include <charconv>

namespace bz::fixture {
namespace {

// Bounds that keep every page number and picture count far from overflow
// and every delay short enough for a test to sit through.
constexpr int kMaxPages = 10000;
// With the page limit above, a catalogue holds at most 10000 * 100 = 1,000,000 results.
constexpr int kMaxPerPage = 100;
constexpr int kMaxDelayMs = 60000;

// The whole text has to be the number. For "12x" from_chars yields 12 but stops at the x, so the
// end check refuses it; leading spaces and a plus sign are refused too. A number too large for int
// comes back as an error with value left at 0, which is why the error is tested and not the range
// alone.
int WholeNumber(const std::string& option, const std::string& text, int lowest, int highest) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest)
    throw OptionError(option + " needs a whole number from " + std::to_string(lowest) + " to " +
                      std::to_string(highest) + ", not \"" + text + "\"");
  return value;
}

}  // namespace

// The defaults named here are written out by hand and have to be kept equal to the initial values
// in Options.
const char kUsage[] =
    "usage: bz_fixture_service [--port N] [--pages N] [--per-page N] [--delay-ms N]\n"
    "                          [--thumb-delay-ms N] [--full-send-ms N] [--missing-full]\n"
    "                          [--key KEY] [--require-key] [--log FILE] [--answer-file FILE]\n"
    "A stand-in for the picture service on http://127.0.0.1 only.\n"
    "  --port N       port to listen on; 0 (the default) lets the system pick\n"
    "  --pages N      pages of results for any query (default 3)\n"
    "  --per-page N   results on each page (default 24)\n"
    "  --delay-ms N   wait this long before answering any request (default 0)\n"
    "  --thumb-delay-ms N\n"
    "                 wait this much longer before answering a thumbnail (default 0)\n"
    "  --full-send-ms N  send each full-size picture in pieces over this long\n"
    "                 (default 0: at once)\n"
    "  --missing-full answer 404 for every full-size picture\n"
    "  --key KEY      refuse searches that send another API key\n"
    "  --require-key  refuse searches that send no API key\n"
    "  --log FILE     append one line per request: method, target, status\n"
    "  --answer-file FILE\n"
    "                 answer every search with the bytes of FILE, read anew each time\n"
    "The first line on stdout is \"listening on http://127.0.0.1:PORT\".\n"
    "SIGTERM or SIGINT stops the service.\n";

Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // Moves i onto the value, so the loop goes on behind it; call it once per option. The next
    // argument is taken whatever it looks like: "--key --pages" sets the key to "--pages".
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size() || arguments[i + 1].empty()) throw OptionError(option + " needs a value");
      return arguments[++i];
    };
    if (option == "--port") {
      options.port = WholeNumber(option, value(), 0, 65535);
    } else if (option == "--pages") {
      options.pages = WholeNumber(option, value(), 1, kMaxPages);
    } else if (option == "--per-page") {
      options.perPage = WholeNumber(option, value(), 1, kMaxPerPage);
    } else if (option == "--delay-ms") {
      options.delayMs = WholeNumber(option, value(), 0, kMaxDelayMs);
    } else if (option == "--thumb-delay-ms") {
      options.thumbDelayMs = WholeNumber(option, value(), 0, kMaxDelayMs);
    } else if (option == "--full-send-ms") {
      options.fullSendMs = WholeNumber(option, value(), 0, kMaxDelayMs);
    } else if (option == "--missing-full") {
      options.missingFull = true;
    } else if (option == "--key") {
      options.key = value();
    } else if (option == "--require-key") {
      options.requireKey = true;
    } else if (option == "--log") {
      options.logFile = value();
    } else if (option == "--answer-file") {
      options.answerFile = value();
    } else if (option == "--help" || option == "-h") {
      // Parsing goes on after this, so a faulty option later on the line still throws.
      options.showHelp = true;
    } else {
      throw OptionError("unknown option \"" + option + "\"");
    }
  }
  return options;
}

}  // namespace bz::fixture
