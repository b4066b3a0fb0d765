#include "platform/desktop_wallpaper_xfce.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/desktop_wallpaper_run.h"

namespace bz::platform {
namespace {

// xfdesktop's picture of one monitor on one workspace is the property
// /backdrop/screen0/monitorNAME/workspaceN/last-image, where NAME is the
// monitor's RandR output (on a display without RandR, the monitor's number:
// those are set once xfdesktop has made them) and N counts from 0.
constexpr std::string_view kPictureSuffix = "/last-image";
// Unless this is false (absent, it is true) one picture stands on every
// workspace: that of workspace kSingleWorkspaceNumber (absent, 0).
constexpr std::string_view kSingleWorkspaceMode = "/backdrop/single-workspace-mode";
constexpr std::string_view kSingleWorkspaceNumber = "/backdrop/single-workspace-number";

std::vector<std::string> Query(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"xfconf-query", "-c", "xfce4-desktop"});
  return arguments;
}

bool Holds(const std::vector<std::string_view>& properties, std::string_view property) {
  return std::find(properties.begin(), properties.end(), property) != properties.end();
}

std::optional<unsigned> Number(std::string_view text) {
  unsigned number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// A property's value as xfconf-query prints it, without the line break.
std::optional<std::string> Value(std::string_view property) {
  std::optional<std::string> value = RunHelperProgram(Query({"-p", std::string(property)}));
  if (value && value->ends_with('\n')) value->pop_back();
  return value;
}

// The window manager's current workspace; 0 where it names none.
std::optional<unsigned> CurrentWorkspace() {
  const std::optional<std::string> printed = RunHelperProgram({"xprop", "-root", "-notype", "_NET_CURRENT_DESKTOP"});
  if (!printed) return std::nullopt;
  constexpr std::string_view kIs = " = ";
  const size_t at = printed->find(kIs);
  if (at == std::string::npos) return 0;
  std::string_view number = std::string_view(*printed).substr(at + kIs.size());
  number = number.substr(0, number.find('\n'));
  return Number(number);
}

// The workspace whose picture xfdesktop shows now.
std::optional<unsigned> ShownWorkspace(const std::vector<std::string_view>& properties) {
  if (Holds(properties, kSingleWorkspaceMode)) {
    const std::optional<std::string> single = Value(kSingleWorkspaceMode);
    if (!single) return std::nullopt;
    if (*single == "false") return CurrentWorkspace();
  }
  if (!Holds(properties, kSingleWorkspaceNumber)) return 0;
  const std::optional<std::string> number = Value(kSingleWorkspaceNumber);
  return number ? Number(*number) : std::nullopt;
}

// The names of the display's monitors as xfdesktop gives them: the RandR
// outputs that make up each monitor, as
//   Monitors: 2
//    0: +*HDMI-1 1920/531x1080/299+0+0  HDMI-1
//    1: +DP-2 1280/338x1024/270+1920+0  DP-2
// lists them after each monitor's geometry. None when RandR cannot be asked
// (no display, no RandR, no xrandr).
std::vector<std::string> MonitorNames() {
  const std::optional<std::string> listed = RunHelperProgram({"xrandr", "--listmonitors"});
  if (!listed) return {};
  std::vector<std::string> names;
  for (const std::string_view line : OutputLines(*listed)) {
    std::vector<std::string_view> words;
    for (std::string_view rest = line; !rest.empty();) {
      const size_t start = std::min(rest.find_first_not_of(' '), rest.size());
      rest.remove_prefix(start);
      const size_t end = std::min(rest.find(' '), rest.size());
      if (end > 0) words.push_back(rest.substr(0, end));
      rest.remove_prefix(end);
    }
    if (words.size() > 3 && words[0].ends_with(':') && Number(words[0].substr(0, words[0].size() - 1)))
      names.insert(names.end(), words.begin() + 3, words.end());
  }
  return names;
}

// The pictures xfdesktop reads for what it shows now; nothing when that
// cannot be told.
std::vector<std::string> ShownPictures(const std::vector<std::string_view>& properties) {
  const std::optional<unsigned> workspace = ShownWorkspace(properties);
  if (!workspace) return {};
  std::vector<std::string> pictures;
  for (const std::string& monitor : MonitorNames())
    pictures.push_back("/backdrop/screen0/monitor" + monitor + "/workspace" + std::to_string(*workspace) +
                       std::string(kPictureSuffix));
  return pictures;
}

}  // namespace

bool SetForXfce(const std::string& path) {
  const std::optional<std::string> listed = RunHelperProgram(Query({"-l"}));
  if (!listed) return false;
  const std::vector<std::string_view> properties = OutputLines(*listed);
  std::vector<std::vector<std::string>> calls;
  for (const std::string_view property : properties)
    if (property.ends_with(kPictureSuffix)) calls.push_back(Query({"-p", std::string(property), "-s", path}));
  // Before xfdesktop's first start the store holds none of them.
  for (const std::string& picture : ShownPictures(properties))
    if (!Holds(properties, picture)) calls.push_back(Query({"-p", picture, "-n", "-t", "string", "-s", path}));
  return !calls.empty() && std::all_of(calls.begin(), calls.end(), HelperSucceeds);
}

}  // namespace bz::platform
