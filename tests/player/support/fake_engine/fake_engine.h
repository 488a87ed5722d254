// A recording stand-in for the stream engine, for the player's tests. The
// shared library registers a class under the engine's ProgIDs and class
// identifier in the test's own classes registry (the test's $XDG_DATA_HOME),
// so the player creates it exactly as it creates the real engine. Every call
// the player makes and every event the test raises is written, in order, to
// one process-wide log; the test links the same library and reads the log,
// answers GetMenuInfo, and raises events at will.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#define FAKE_ENGINE_API __attribute__((visibility("default")))

namespace fake_engine {

using Argument = std::variant<std::string, std::int32_t>;

// One line of the log: a method the player called ("StopStream", ...) or an
// event the fake raised ("OnFileCached", ...), with its arguments in
// parameter order. `depth` counts the calls and events that were still under
// way when this one began (0 = called from the player's own loop).
struct Entry {
  std::string name;
  std::vector<Argument> arguments;
  int depth = 0;
  bool isEvent() const { return name.rfind("On", 0) == 0; }
};

// Writes the fake into the classes registry (replacing the real engine's
// entries there) and removes it again. True on success.
FAKE_ENGINE_API bool Register();
FAKE_ENGINE_API bool Unregister();

// The log, in order; the method names only (events left out); emptied by Clear.
FAKE_ENGINE_API std::vector<Entry> Log();
FAKE_ENGINE_API std::vector<std::string> CallNames();
FAKE_ENGINE_API void Clear();
// The calls of that method in the log, in order.
inline std::vector<Entry> Calls(const std::string& method) {
  std::vector<Entry> found;
  for (Entry& entry : Log()) {
    if (entry.name == method) found.push_back(std::move(entry));
  }
  return found;
}
// Clear, and no hook, no failing call, no menu answer (the fixture's start).
FAKE_ENGINE_API void Reset();

// Runs inside every method call, after the call was logged, on the player's
// thread: a test raises an event from here to have it nested inside that call
// (for example an OnFileCached inside StopStream). nullptr removes it.
using CallHook = std::function<void(const Entry& call)>;
FAKE_ENGINE_API void SetCallHook(CallHook hook);

// The next call of this method is logged and then fails (E_FAIL), as a
// broken engine would answer.
FAKE_ENGINE_API void FailNextCall(const std::string& method);

// What GetMenuInfo hands back (by default nothing: both outputs unchanged).
FAKE_ENGINE_API void SetMenuAnswer(const std::string& updateFile, std::int32_t fileSize);

// Raises an event (a DISPID of the engine's events) to every connected sink
// of the newest live control, now, on the calling thread (the player's).
// Arguments in parameter order. False when no control is live.
FAKE_ENGINE_API bool Raise(std::int32_t dispid, const std::vector<Argument>& arguments);

// The engine's way from a worker thread: queues the event for the control's
// window and returns at once; it is raised when the window's thread next lets
// its messages run (the Qt host loop, a StopStream, DoEvents). Any thread.
FAKE_ENGINE_API bool Post(std::int32_t dispid, const std::vector<Argument>& arguments);

// Controls alive now (created and not yet released).
FAKE_ENGINE_API int LiveControls();

}  // namespace fake_engine
