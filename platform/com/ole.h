// The interfaces through which a container hosts a control: client and
// in-place sites on the container's side; activation, window, view and
// persistence on the control's side. Only what hosting here needs is declared;
// the identifiers of the control interfaces nobody here uses are listed at the
// end (a control answers E_NOINTERFACE for them).
#pragma once

#include "platform/com/canvas.h"
#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

#include "platform/win/message_queue.h"

namespace com {

constexpr LONG OLEIVERB_PRIMARY = 0;
constexpr LONG OLEIVERB_SHOW = -1;
constexpr LONG OLEIVERB_OPEN = -2;
constexpr LONG OLEIVERB_HIDE = -3;
constexpr LONG OLEIVERB_UIACTIVATE = -4;
constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;

constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
constexpr DWORD OLECLOSE_NOSAVE = 1;

constexpr DWORD DVASPECT_CONTENT = 1;

constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;

struct IOleClientSite : IUnknown {
  static constexpr IID iid = MakeGuid("{00000118-0000-0000-C000-000000000046}");
  virtual HRESULT SaveObject() = 0;
  virtual HRESULT ShowObject() = 0;
  virtual HRESULT OnShowWindow(BOOL show) = 0;
  virtual HRESULT RequestNewObjectLayout() = 0;
};

struct IOleWindow : IUnknown {
  static constexpr IID iid = MakeGuid("{00000114-0000-0000-C000-000000000046}");
  virtual HRESULT GetWindow(HWND* window) = 0;
};

struct IOleInPlaceSite : IOleWindow {
  static constexpr IID iid = MakeGuid("{00000119-0000-0000-C000-000000000046}");
  using base_interface = IOleWindow;
  virtual HRESULT CanInPlaceActivate() = 0;
  virtual HRESULT OnInPlaceActivate() = 0;
  virtual HRESULT OnUIActivate() = 0;
  // Where the control sits in the container's window.
  virtual HRESULT GetWindowContext(RECT* posRect, RECT* clipRect) = 0;
  virtual HRESULT OnUIDeactivate(BOOL undoable) = 0;
  virtual HRESULT OnInPlaceDeactivate() = 0;
  virtual HRESULT OnPosRectChange(const RECT* posRect) = 0;
};

struct IOleObject : IUnknown {
  static constexpr IID iid = MakeGuid("{00000112-0000-0000-C000-000000000046}");
  virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
  virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
  virtual HRESULT Close(DWORD saveOption) = 0;
  // OLEIVERB_INPLACEACTIVATE (and SHOW, PRIMARY, UIACTIVATE) activates the
  // control in place on the calling thread, which gives it its window.
  virtual HRESULT DoVerb(LONG verb, const win::MSG* msg, IOleClientSite* activeSite, LONG index, HWND parent,
                         const RECT* posRect) = 0;
  virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
  virtual HRESULT SetExtent(DWORD drawAspect, SIZEL* size) = 0;
  virtual HRESULT GetExtent(DWORD drawAspect, SIZEL* size) = 0;
  virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
};

struct IOleInPlaceObject : IOleWindow {
  static constexpr IID iid = MakeGuid("{00000113-0000-0000-C000-000000000046}");
  using base_interface = IOleWindow;
  // Destroys the control's window.
  virtual HRESULT InPlaceDeactivate() = 0;
  virtual HRESULT UIDeactivate() = 0;
  virtual HRESULT SetObjectRects(const RECT* posRect, const RECT* clipRect) = 0;
};

struct IViewObject : IUnknown {
  static constexpr IID iid = MakeGuid("{0000010D-0000-0000-C000-000000000046}");
  virtual HRESULT Draw(DWORD drawAspect, LONG index, HDC hdcDraw, const RECTL* bounds) = 0;
};

struct IPersist : IUnknown {
  static constexpr IID iid = MakeGuid("{0000010C-0000-0000-C000-000000000046}");
  virtual HRESULT GetClassID(CLSID* clsid) = 0;
};

struct IPropertyBag : IUnknown {
  static constexpr IID iid = MakeGuid("{55272A00-42CB-11CE-8135-00AA004BB851}");
  // `value->vt` on entry is the type wanted (VT_EMPTY: as stored). A missing
  // property is E_INVALIDARG. `errorLog` may be null.
  virtual HRESULT Read(LPCOLESTR name, VARIANT* value, IUnknown* errorLog) = 0;
  virtual HRESULT Write(LPCOLESTR name, VARIANT* value) = 0;
};

struct IPersistPropertyBag : IPersist {
  static constexpr IID iid = MakeGuid("{37D84F60-42CB-11CE-8135-00AA004BB851}");
  using base_interface = IPersist;
  virtual HRESULT InitNew() = 0;
  virtual HRESULT Load(IPropertyBag* bag, IUnknown* errorLog) = 0;
  virtual HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAllProperties) = 0;
};

struct IPropertyNotifySink : IUnknown {
  static constexpr IID iid = MakeGuid("{9BFBBC02-EFF1-101A-84ED-00AA00C0A4EE}");
  virtual HRESULT OnChanged(DISPID dispid) = 0;
  virtual HRESULT OnRequestEdit(DISPID dispid) = 0;
};

inline constexpr const IID& IID_IOleClientSite = IOleClientSite::iid;
inline constexpr const IID& IID_IOleWindow = IOleWindow::iid;
inline constexpr const IID& IID_IOleInPlaceSite = IOleInPlaceSite::iid;
inline constexpr const IID& IID_IOleObject = IOleObject::iid;
inline constexpr const IID& IID_IOleInPlaceObject = IOleInPlaceObject::iid;
inline constexpr const IID& IID_IViewObject = IViewObject::iid;
inline constexpr const IID& IID_IPersist = IPersist::iid;
inline constexpr const IID& IID_IPropertyBag = IPropertyBag::iid;
inline constexpr const IID& IID_IPersistPropertyBag = IPersistPropertyBag::iid;
inline constexpr const IID& IID_IPropertyNotifySink = IPropertyNotifySink::iid;

// Control interfaces that no container here asks for; controls answer
// E_NOINTERFACE for them.
inline constexpr IID IID_IViewObject2 = MakeGuid("{00000127-0000-0000-C000-000000000046}");
inline constexpr IID IID_IViewObjectEx = MakeGuid("{3AF24292-0C96-11CE-A0CF-00AA00600AB8}");
inline constexpr IID IID_IOleInPlaceObjectWindowless = MakeGuid("{1C2056CC-5EF4-101B-8BC8-00AA003E3B29}");
inline constexpr IID IID_IOleInPlaceActiveObject = MakeGuid("{00000117-0000-0000-C000-000000000046}");
inline constexpr IID IID_IOleControl = MakeGuid("{B196B288-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IPersistStreamInit = MakeGuid("{7FD52380-4E07-101B-AE2D-08002B2EC713}");
inline constexpr IID IID_IPersistStorage = MakeGuid("{0000010A-0000-0000-C000-000000000046}");
inline constexpr IID IID_ISpecifyPropertyPages = MakeGuid("{B196B28B-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IQuickActivate = MakeGuid("{CF51ED10-62FE-11CF-BF86-00A0C9034836}");
inline constexpr IID IID_IDataObject = MakeGuid("{0000010E-0000-0000-C000-000000000046}");
inline constexpr IID IID_IProvideClassInfo = MakeGuid("{B196B283-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IProvideClassInfo2 = MakeGuid("{A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851}");

}  // namespace com
