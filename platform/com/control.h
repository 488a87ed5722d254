// The framework a window-only control derives from. It answers the hosting
// interfaces (activation, in-place object, view, property-bag persistence of
// the extent, connection points) and gives the control a window while it is
// in-place active: the container's DoVerb(OLEIVERB_INPLACEACTIVATE) creates it
// on the container's thread, InPlaceDeactivate or Close destroys it. Messages
// to the window reach ProcessWindowMessage on that thread.
//
//   class Clock : public Control, public IClock {
//    public:
//     Clock() : Control(CLSID_Clock) { AddConnectionPoint(&events_); }
//     HRESULT InternalQueryInterface(REFIID riid, void** ppv) {
//       if (SUCCEEDED(QueryInterfaceOf<IClock>(this, riid, ppv))) return S_OK;
//       return Control::InternalQueryInterface(riid, ppv);
//     }
//    private:
//     ConnectionPoint events_{this, DIID_ClockEvents};
//   };
//   ... MakeObject<Clock>() or ClassFactory<Clock>.
//
// The control persists its extent under "_cx" and "_cy" (32-bit unsigned).
#pragma once

#include "platform/com/com_ptr.h"
#include "platform/com/connection_point.h"
#include "platform/com/ole.h"

#include <atomic>
#include <memory>

namespace com {

class Control : public IOleObject,
                public IOleInPlaceObject,
                public IViewObject,
                public IPersistPropertyBag,
                public ConnectionPointContainerImpl {
 public:
  // The extent a control has until it is told or loads another (in the
  // container's units).
  static constexpr SIZEL kDefaultExtent{5080, 5080};
  // What GetMiscStatus answers unless the control says otherwise: set the
  // client site first, inside-out, activate when visible, cannot link inside,
  // recompose on resize.
  static constexpr DWORD kDefaultMiscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE |
                                              OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE |
                                              OLEMISC_RECOMPOSEONRESIZE;

  // Answers IOleObject, IOleWindow, IOleInPlaceObject, IViewObject, IPersist,
  // IPersistPropertyBag and IConnectionPointContainer (IUnknown through
  // IOleObject); E_NOINTERFACE for everything else.
  HRESULT InternalQueryInterface(REFIID riid, void** ppv);

  // Called by the final object just before it is deleted: the window goes, so
  // no message reaches a half-destroyed control. A control that overrides it
  // calls this one at its end.
  virtual void FinalRelease();

  // IOleObject
  HRESULT SetClientSite(IOleClientSite* site) override;
  HRESULT GetClientSite(IOleClientSite** site) override;
  HRESULT Close(DWORD saveOption) override;
  HRESULT DoVerb(LONG verb, const win::MSG* msg, IOleClientSite* activeSite, LONG index, HWND parent,
                 const RECT* posRect) override;
  HRESULT GetUserClassID(CLSID* clsid) override;
  HRESULT SetExtent(DWORD drawAspect, SIZEL* size) override;
  HRESULT GetExtent(DWORD drawAspect, SIZEL* size) override;
  HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;

  // IOleWindow, IOleInPlaceObject
  HRESULT GetWindow(HWND* window) override;
  HRESULT InPlaceDeactivate() override;
  HRESULT UIDeactivate() override;
  HRESULT SetObjectRects(const RECT* posRect, const RECT* clipRect) override;

  // IViewObject
  HRESULT Draw(DWORD drawAspect, LONG index, HDC hdcDraw, const RECTL* bounds) override;

  // IPersist, IPersistPropertyBag
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT InitNew() override;
  HRESULT Load(IPropertyBag* bag, IUnknown* errorLog) override;
  HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAllProperties) override;

  // The control's window while it is in-place active, else 0. Worker threads
  // may read it to post to the window.
  std::atomic<HWND> m_hWnd{0};

 protected:
  explicit Control(const CLSID& clsid, DWORD miscStatus = kDefaultMiscStatus);
  ~Control() override;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // A message to the control's window, on the window's thread. Returns true
  // when handled, with the result in `result`; unhandled messages get 0.
  // WM_DESTROY arrives here when the window goes.
  virtual bool ProcessWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // Draws the control on `hdc` within `bounds` (the framework draws nothing).
  virtual HRESULT OnDraw(HDC hdc, const RECTL& bounds);

  bool IsInPlaceActive() const { return m_hWnd != 0; }
  const SIZEL& extent() const { return m_sizeExtent; }
  const RECT& position() const { return m_rcPos; }
  IOleClientSite* clientSite() const { return m_spClientSite.get(); }

  // The control's IPropertyNotifySink connection point (nothing fires it here).
  ConnectionPoint m_propertyNotifyPoint{this, IPropertyNotifySink::iid};

 private:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  HRESULT ActivateInPlace(IOleClientSite* site, const RECT* posRect, bool uiActivate);

  CLSID clsid_;
  DWORD miscStatus_;
  SIZEL m_sizeExtent = kDefaultExtent;
  RECT m_rcPos;
  ComPtr<IOleClientSite> m_spClientSite;
  ComPtr<IOleInPlaceSite> m_spInPlaceSite;
  // Shared with the window procedure, cleared when the control goes, so that
  // a message dispatched late reaches nothing.
  std::shared_ptr<std::atomic<Control*>> windowTarget_;
};

}  // namespace com
