// Which X display the program checks before the toolkit starts, and the line
// it says when that display cannot be opened.
#include "player/startup/display_check.h"

#include <gtest/gtest.h>

#include <vector>

namespace player {
namespace {

// `checked` is std::nullopt when the platform is offscreen, whether it is set by the variable or
// by -platform; a later --platform xcb overrides an offscreen variable. A -display or --display
// argument wins over the variable, while -display with no value falls back to it, and no display
// at all gives "".
TEST(DisplayCheck, TheDisplayTheToolkitWillOpen) {
  struct Case {
    const char* platform;
    const char* display;
    std::vector<const char*> arguments;
    std::optional<std::string> checked;
  };
  const Case cases[] = {
      {nullptr, ":3", {}, ":3"},
      {nullptr, nullptr, {}, ""},
      {"", "", {}, ""},
      {"xcb", ":3", {"station.txt"}, ":3"},
      {"xcb:nomitshm", ":3", {}, ":3"},
      {"offscreen", ":3", {}, std::nullopt},
      {"offscreen", nullptr, {}, std::nullopt},
      {nullptr, ":3", {"-platform", "offscreen"}, std::nullopt},
      {"offscreen", nullptr, {"--platform", "xcb"}, ""},
      {nullptr, ":3", {"-display", ":7"}, ":7"},
      {nullptr, nullptr, {"--display", ":7", "my station.txt"}, ":7"},
      {nullptr, ":3", {"-display"}, ":3"},
  };
  for (const Case& c : cases) {
    // argv[0] is the program name, so the arguments are read from index 1, as on a real command
    // line.
    std::vector<const char*> argv{"tolvarine"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(X11DisplayToOpen(c.platform, c.display, static_cast<int>(argv.size()), argv.data()), c.checked)
        << (c.platform ? c.platform : "(no platform)") << " " << (c.display ? c.display : "(no display)") << " "
        << c.arguments.size() << " arguments";
  }
}

TEST(DisplayCheck, TheLineNamesTheDisplayOrSaysNoneIsSet) {
  EXPECT_EQ(CannotOpenDisplayLine(":99"),
            "Tolvarine: cannot open the display \":99\"; `make run` runs the program on a virtual screen where there "
            "is none.\n");
  // An empty name switches to the "no display is set" wording instead of quoting an empty name.
  EXPECT_EQ(CannotOpenDisplayLine(""),
            "Tolvarine: no display is set; `make run` runs the program on a virtual screen where there is none.\n");
}

}  // namespace
}  // namespace player
