// One engine control as a container hosts it: created by ProgID through the
// classes registry, activated in place (which gives it its window on the
// container's thread), called late-bound by DISPID as the player calls it,
// and heard from through a sink that logs every event. Every call belongs on
// the container's thread.
#pragma once

#include "tests/engine/application_fixtures/event_sink.h"

#include "platform/com/control_site.h"

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace e2e {

using CallArgument = std::variant<std::string, win::LONG>;

class HostedControl {
 public:
  HostedControl() = default;
  ~HostedControl() { Destroy(); }
  HostedControl(const HostedControl&) = delete;
  HostedControl& operator=(const HostedControl&) = delete;

  // Creates the control by the engine's ProgID, connects a sink that adds
  // each event to `log` under `sinkId` after running `onEvent` on it, and
  // activates the control in place.
  com::HRESULT Create(std::shared_ptr<EventLog> log, int sinkId, std::function<void(const ReceivedEvent&)> onEvent);

  // A method by its DISPID with its arguments in parameter order.
  com::HRESULT Call(com::DISPID method, const std::vector<CallArgument>& arguments = {});
  // GetMenuInfo with its two by-reference outputs, which keep what they
  // hold unless the engine writes them.
  com::HRESULT GetMenuInfo(const std::string& installationId, const std::string& lastUpdate, win::LONG maxBitrate,
                           std::string* updateFile, win::LONG* updateFileSize);

  // Deactivates and releases the control. Safe to call twice.
  void Destroy();

 private:
  com::HRESULT Invoke(com::DISPID method, std::vector<com::VARIANT>& reversedArguments);

  std::unique_ptr<com::ControlSite> site_;
  com::ComPtr<com::ComObject<RecordingSink>> sink_;
};

}  // namespace e2e
