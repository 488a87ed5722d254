/*
 * Works out from the environment and the toolkit's command-line options whether the program will
 * open an X display, and which one. When it will, the display is tried through
 * WatchDisplayBeforeToolkit before the toolkit starts. A failure is reported in one line written
 * straight to stderr.
 */
#include "player/startup/display_check.h"

#include "player/startup/display_loss.h"

#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace player {

namespace {

// The value of the toolkit's option `name` (given as -name or --name), if the
// command line has it.
std::optional<std::string> ToolkitOption(std::string_view name, int argc, const char* const* argv) {
  std::optional<std::string> value;
  // An option takes its value from the next argument, so the last argument is never read as an
  // option; a later repeat of the option overrides an earlier one.
  for (int i = 1; i + 1 < argc; ++i) {
    std::string_view argument = argv[i];
    // "--display" is cut to "-display", so the single-dash and double-dash spellings both match.
    if (argument.starts_with("--")) argument.remove_prefix(1);
    if (argument.starts_with('-') && argument.substr(1) == name) value = argv[++i];
  }
  return value;
}

}  // namespace

std::optional<std::string> X11DisplayToOpen(const char* platformVariable, const char* displayVariable, int argc,
                                            const char* const* argv) {
  // The command line wins over QT_QPA_PLATFORM; with neither, the platform is empty and is taken
  // as X11.
  const std::string platform = ToolkitOption("platform", argc, argv).value_or(platformVariable ? platformVariable : "");
  // "xcb:option=value" still names the X11 platform.
  if (!platform.empty() && platform.substr(0, platform.find(':')) != "xcb") return std::nullopt;
  return ToolkitOption("display", argc, argv).value_or(displayVariable ? displayVariable : "");
}

std::string CannotOpenDisplayLine(const std::string& display) {
  const std::string what = display.empty() ? "Tolvarine: no display is set"
                                           : "Tolvarine: cannot open the display \"" + display + "\"";
  return what + "; `make run` runs the program on a virtual screen where there is none.\n";
}

bool DisplayOpens(int argc, const char* const* argv) {
  const std::optional<std::string> display =
      X11DisplayToOpen(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), argc, argv);
  // A run outside X11 passes unchecked, while an empty display name fails without any attempt to
  // open it.
  if (!display || (!display->empty() && WatchDisplayBeforeToolkit(*display))) return true;
  const std::string line = CannotOpenDisplayLine(*display);
  // One direct write on the descriptor, without stdio.
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  return false;
}

}  // namespace player
