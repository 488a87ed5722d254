/*
 * Hosts one engine control through a ControlSite and calls it late-bound. Create builds the site,
 * attaches the recording sink and activates the control. Call and GetMenuInfo pack arguments into
 * VARIANTs and both go through Invoke.
 */
#include "tests/e2e/support/hosted_control.h"

#include "engine/application/application_interface.h"

namespace e2e {

using namespace com;

HRESULT HostedControl::Create(std::shared_ptr<EventLog> log, int sinkId,
                              std::function<void(const ReceivedEvent&)> onEvent) {
  site_ = std::make_unique<ControlSite>();
  // Each step returns its own failure; site_ is already set by then, so Destroy still releases it.
  if (HRESULT hr = site_->CreateControl(tolvarine_stream::kVersionIndependentProgId); FAILED(hr)) return hr;
  sink_ = MakeObject<RecordingSink>(std::move(log), sinkId);
  sink_->onEvent = std::move(onEvent);
  DWORD cookie = 0;
  if (HRESULT hr = site_->Advise(DIID__IApplicationEvents, sink_.get(), &cookie); FAILED(hr)) return hr;
  return site_->InPlaceActivate(RECT{0, 0, 160, 40});
}

HRESULT HostedControl::Call(DISPID method, const std::vector<CallArgument>& arguments) {
  std::vector<Bstr> texts;
  // The reserve stops texts from reallocating while earlier VARIANTs point into its strings, which
  // must live until Invoke returns.
  texts.reserve(arguments.size());
  std::vector<VARIANT> reversed;
  // IDispatch takes arguments last-first, so Call(m, {"a", 5}) passes [5, "a"].
  for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) {
    VARIANT v;
    if (const std::string* text = std::get_if<std::string>(&*it)) {
      texts.emplace_back(*text);
      v.vt = VT_BSTR;
      v.bstrVal = texts.back().get();
    } else {
      v.vt = VT_I4;
      v.lVal = std::get<win::LONG>(*it);
    }
    reversed.push_back(v);
  }
  return Invoke(method, reversed);
}

HRESULT HostedControl::GetMenuInfo(const std::string& installationId, const std::string& lastUpdate,
                                   win::LONG maxBitrate, std::string* updateFile, win::LONG* updateFileSize) {
  const Bstr id(installationId), date(lastUpdate);
  // The engine gets a BSTR that it may replace by reference; whatever it holds afterwards is
  // adopted and freed once.
  BSTR file = Bstr(*updateFile).Detach();
  std::vector<VARIANT> reversed(5);
  reversed[0].vt = VT_BYREF | VT_I4;
  reversed[0].plVal = updateFileSize;
  reversed[1].vt = VT_BYREF | VT_BSTR;
  reversed[1].pbstrVal = &file;
  reversed[2].vt = VT_I4;
  reversed[2].lVal = maxBitrate;
  reversed[3].vt = VT_BSTR;
  reversed[3].bstrVal = date.get();
  reversed[4].vt = VT_BSTR;
  reversed[4].bstrVal = id.get();
  const HRESULT hr = Invoke(tolvarine_stream::kGetMenuInfo, reversed);
  *updateFile = Bstr::Adopt(file).utf8();
  return hr;
}

HRESULT HostedControl::Invoke(DISPID method, std::vector<VARIANT>& reversedArguments) {
  // Calls made before Create or after Destroy fail with E_UNEXPECTED.
  if (!site_) return E_UNEXPECTED;
  DISPPARAMS params{reversedArguments.data(), nullptr, static_cast<UINT>(reversedArguments.size()), 0};
  return site_->dispatch()->Invoke(method, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                                   nullptr);
}

void HostedControl::Destroy() {
  if (site_) site_->Destroy();
  site_.reset();
  sink_ = nullptr;
}

}  // namespace e2e
