// Xfce against stand-ins that behave as the real tools were seen to:
// xfconf-query over a store of its own (one file per property) that lists,
// prints, sets only existing properties and creates them with -n; xrandr
// listing the monitors with their outputs, or failing without RandR; xprop
// printing the current workspace. What the store holds afterwards is what
// xfdesktop 4.18 reads: /backdrop/screen0/monitorOUTPUT/workspaceN/last-image,
// N being that of single-workspace-number (absent: 0) unless
// single-workspace-mode is false (absent: true), and the current workspace
// then.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "platform/desktop_stand_ins.h"
#include "platform/desktop_wallpaper.h"

namespace bz::platform {
namespace {

namespace fs = std::filesystem;
using Store = std::map<std::string, std::string>;

const std::string kPath = "/home/user/壁纸 a\\b'c\nd.jpg";

// PATH holds only the stand-ins: the system's tools are named by folder.
constexpr const char* kXfconfQuery = R"(PATH=/usr/bin:/bin
store=$XFCONF_STAND_IN_STORE
property= value= set= create= list=
while [ $# -gt 0 ]; do
  case $1 in
    -c|-t) shift ;;
    -p) shift; property=$1 ;;
    -s) shift; value=$1; set=1 ;;
    -n) create=1 ;;
    -l) list=1 ;;
  esac
  shift
done
if [ -n "$list" ]; then (cd "$store" && find . -type f | sed 's/^\.//' | LC_ALL=C sort); exit 0; fi
file=$store$property
if [ -n "$set" ]; then
  if [ ! -f "$file" ] && [ -z "$create" ]; then echo "Property \"$property\" does not exist" >&2; exit 1; fi
  mkdir -p "${file%/*}" && printf '%s' "$value" > "$file"
  exit
fi
[ -f "$file" ] || { echo "Property \"$property\" does not exist" >&2; exit 1; }
cat "$file"; echo
)";

const std::string kOneOutput = "Monitors: 1\n 0: +*VNC-0 1024/271x768/203+0+0  VNC-0\n";
const std::string kTwoOutputs =
    "Monitors: 2\n 0: +*eDP-1 1920/344x1080/194+0+0  eDP-1\n 1: +HDMI-1 1280/338x1024/270+1920+0  HDMI-1\n";
const std::string kWorkspace2 = "_NET_CURRENT_DESKTOP = 2\n";
const std::string kNoWindowManager = "_NET_CURRENT_DESKTOP:  no such atom on any window.\n";

std::string Picture(const std::string& monitor, int workspace) {
  return "/backdrop/screen0/monitor" + monitor + "/workspace" + std::to_string(workspace) + "/last-image";
}

struct XfceCase {
  const char* what;
  Store before;
  std::optional<std::string> monitors;  // what xrandr lists; it fails without
  std::string workspace;                // what xprop prints
  bool set;
  Store after;
};

Store ReadStore(const fs::path& folder) {
  Store store;
  if (!fs::exists(folder)) return store;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // The property's name joined as a path: GCC 12 at -O3 warns falsely
    // (-Wrestrict) on a literal added before a temporary std::string.
    const std::string property = (fs::path("/") / fs::relative(entry.path(), folder)).string();
    store[property] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  return store;
}

TEST(DesktopWallpaper, XfceSetsThePicturesXfdesktopReads) {
  const std::string style = "/backdrop/screen0/monitorscreen/workspace0/image-style";
  const XfceCase cases[] = {
      {"before xfdesktop's first start", {}, kOneOutput, kWorkspace2, true, {{Picture("VNC-0", 0), kPath}}},
      {"before the first start, two monitors",
       {},
       kTwoOutputs,
       kWorkspace2,
       true,
       {{Picture("eDP-1", 0), kPath}, {Picture("HDMI-1", 0), kPath}}},
      {"after xfdesktop has written its properties",
       {{Picture("screen", 0), "/old.png"}, {Picture("screen", 1), "/old.png"}, {style, "5"}},
       "Monitors: 1\n 0: +screen 1024/271x768/203+0+0  screen\n",
       kWorkspace2,
       true,
       {{Picture("screen", 0), kPath}, {Picture("screen", 1), kPath}, {style, "5"}}},
      {"the name an earlier version made, and every other monitor's",
       {{Picture("0", 0), "/old.png"},
        {Picture("HDMI-1", 0), "/old.png"},
        {"/backdrop/screen0/monitorHDMI-1/workspace0/image-style", "5"},
        {"/desktop-icons/style", "2"}},
       kOneOutput,
       kWorkspace2,
       true,
       {{Picture("0", 0), kPath},
        {Picture("HDMI-1", 0), kPath},
        {"/backdrop/screen0/monitorHDMI-1/workspace0/image-style", "5"},
        {"/desktop-icons/style", "2"},
        {Picture("VNC-0", 0), kPath}}},
      {"a picture per workspace, on workspace 2",
       {{"/backdrop/single-workspace-mode", "false"}, {Picture("VNC-0", 0), "/old.png"}},
       kOneOutput,
       kWorkspace2,
       true,
       {{"/backdrop/single-workspace-mode", "false"}, {Picture("VNC-0", 0), kPath}, {Picture("VNC-0", 2), kPath}}},
      {"a picture per workspace without a window manager",
       {{"/backdrop/single-workspace-mode", "false"}},
       kOneOutput,
       kNoWindowManager,
       true,
       {{"/backdrop/single-workspace-mode", "false"}, {Picture("VNC-0", 0), kPath}}},
      {"one picture for all, that of workspace 1",
       {{"/backdrop/single-workspace-mode", "true"}, {"/backdrop/single-workspace-number", "1"}},
       kOneOutput,
       kWorkspace2,
       true,
       {{"/backdrop/single-workspace-mode", "true"},
        {"/backdrop/single-workspace-number", "1"},
        {Picture("VNC-0", 1), kPath}}},
      {"no RandR, before the first start", {}, std::nullopt, kWorkspace2, false, {}},
      {"RandR without a monitor that has an output",
       {},
       "Monitors: 1\n 0: VIRTUAL 1024/271x768/203+0+0 \n",
       kWorkspace2,
       false,
       {}},
      {"no RandR, after xfdesktop has written its properties",
       {{Picture("0", 0), "/old.png"}},
       std::nullopt,
       kWorkspace2,
       true,
       {{Picture("0", 0), kPath}}},
  };
  for (const XfceCase& entry : cases) {
    test::StandIns standIns;
    const fs::path store = standIns.Scratch() / "store";
    for (const auto& [property, value] : entry.before) {
      fs::create_directories((store / property.substr(1)).parent_path());
      std::ofstream(store / property.substr(1)) << value;
    }
    fs::create_directories(store);
    standIns.AddScript("xfconf-query", kXfconfQuery);
    if (entry.monitors)
      standIns.Add("xrandr", 0, *entry.monitors);
    else
      standIns.Add("xrandr", 1);
    standIns.Add("xprop", 0, entry.workspace);
    standIns.Enter({"XFCE", {}, {}, ":0"});
    standIns.SetVariable("XFCONF_STAND_IN_STORE", store.string());
    EXPECT_EQ(SetDesktopWallpaper(kPath), entry.set) << entry.what;
    EXPECT_EQ(ReadStore(store), entry.after) << entry.what;
  }
}

}  // namespace
}  // namespace bz::platform
