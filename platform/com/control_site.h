// The container's side of hosting one control: create it (by CLSID, by ProgID
// or from an object already made), give it a client site, load or initialise
// its saved state, activate it in place on the calling thread (which gives the
// control its window on that thread), save its state, ask it to draw, connect
// event sinks, and take it down again. All calls belong on the container's
// thread.
#pragma once

#include "platform/com/com_ptr.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/com/ole.h"

#include <string_view>

namespace com {

class ControlSite {
 public:
  ControlSite();
  ~ControlSite();  // Destroy()
  ControlSite(const ControlSite&) = delete;
  ControlSite& operator=(const ControlSite&) = delete;

  // Creates the control through the classes registry and prepares it: client
  // site, then its state from `saved` (or fresh when null).
  HRESULT CreateControl(REFCLSID clsid, IPropertyBag* saved = nullptr);
  HRESULT CreateControl(std::string_view progId, IPropertyBag* saved = nullptr);
  // The same for a control object made some other way.
  HRESULT AttachControl(IUnknown* control, IPropertyBag* saved = nullptr);

  // Activates the control in place at `position` on the calling thread.
  HRESULT InPlaceActivate(const RECT& position);
  // Destroys the control's window; the control stays.
  HRESULT InPlaceDeactivate();
  bool IsInPlaceActive() const;
  // The control's window while it is active, else 0.
  HWND ControlWindow() const;

  HRESULT SetExtent(const SIZEL& extent);
  HRESULT GetExtent(SIZEL* extent) const;
  HRESULT SaveState(IPropertyBag* bag) const;
  // Asks the control to draw its content on `hdc` within `bounds`.
  HRESULT Draw(HDC hdc, const RECTL& bounds) const;

  // Connects a sink to the control's connection point for `eventsIid`.
  HRESULT Advise(REFIID eventsIid, IUnknown* sink, DWORD* cookie);
  HRESULT Unadvise(REFIID eventsIid, DWORD cookie);

  IUnknown* control() const { return control_.get(); }
  ComPtr<IDispatch> dispatch() const { return control_.As<IDispatch>(); }

  // Deactivates and closes the control, takes the site back and lets the
  // control go. Safe to call twice.
  void Destroy();

 private:
  class Site;

  ComPtr<ComObject<Site>> site_;
  ComPtr<IUnknown> control_;
  ComPtr<IOleObject> oleObject_;
};

}  // namespace com
