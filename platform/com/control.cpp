/*
 * Implements a control's side of hosting: activation verbs, in-place activation with a message
 * window, extent get/set, drawing and property-bag persistence of the extent. DoVerb picks
 * ActivateInPlace or InPlaceDeactivate. ActivateInPlace negotiates with the container's in-place
 * site and creates a window whose procedure reaches the control only through the shared
 * windowTarget_ pointer. InPlaceDeactivate destroys that window on its owning thread and tells the
 * site. The destructor and FinalRelease clear windowTarget_, so late messages are dropped. Load
 * and Save move the extent through the "_cx" and "_cy" bag entries.
 */
#include "platform/com/control.h"

#include "platform/com/bstr.h"
#include "platform/win/thread.h"

#include <limits>

namespace com {
namespace {

constexpr char16_t kExtentX[] = u"_cx";
constexpr char16_t kExtentY[] = u"_cy";

// Returns true only when the bag held a VT_UI4 value that fits in a LONG, and then writes it to
// *part. A failed read, another type, or a value above 2147483647 (for example 0x80000000) records
// an error in *failure and leaves *part alone.
bool ReadExtentPart(IPropertyBag* bag, LPCOLESTR name, LONG* part, HRESULT* failure) {
  Variant value;
  // Asks the bag for an unsigned 32-bit value; the result's vt is still checked after the read.
  value.vt = VT_UI4;
  const HRESULT hr = bag->Read(name, &value, nullptr);
  if (hr == E_INVALIDARG) return false;  // not saved: the part keeps its value
  if (FAILED(hr) || value.vt != VT_UI4 || value.ulVal > static_cast<ULONG>(std::numeric_limits<LONG>::max())) {
    *failure = FAILED(hr) ? hr : DISP_E_TYPEMISMATCH;
    return false;
  }
  *part = static_cast<LONG>(value.ulVal);
  return true;
}

}  // namespace

Control::Control(const CLSID& clsid, DWORD miscStatus)
    : clsid_(clsid), miscStatus_(miscStatus), windowTarget_(std::make_shared<std::atomic<Control*>>(this)) {
  AddConnectionPoint(&m_propertyNotifyPoint);
}

Control::~Control() {
  // A window that outlives the control (destroyed from the wrong thread, or a
  // control released without Close) must not reach it any more.
  windowTarget_->store(nullptr);
}

HRESULT Control::InternalQueryInterface(REFIID riid, void** ppv) {
  return QueryInterfaceOf<IOleObject, IOleInPlaceObject, IViewObject, IPersistPropertyBag,
                          IConnectionPointContainer>(this, riid, ppv);
}

void Control::FinalRelease() {
  // Destroys the window while the control is still whole, so no message is dispatched into a
  // half-destroyed object.
  if (IsInPlaceActive()) InPlaceDeactivate();
  windowTarget_->store(nullptr);
}

HRESULT Control::SetClientSite(IOleClientSite* site) {
  m_spClientSite = site;
  return S_OK;
}

HRESULT Control::GetClientSite(IOleClientSite** site) { return CopyOut(m_spClientSite.get(), site); }

HRESULT Control::Close(DWORD) {
  InPlaceDeactivate();
  m_spInPlaceSite.reset();
  return S_OK;
}

// Primary, show and in-place verbs activate without UI activation; OLEIVERB_UIACTIVATE also calls
// OnUIActivate. A null activeSite falls back to the stored client site. Any other verb gives
// E_NOTIMPL.
HRESULT Control::DoVerb(LONG verb, const win::MSG*, IOleClientSite* activeSite, LONG, HWND, const RECT* posRect) {
  switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
      return ActivateInPlace(activeSite ? activeSite : m_spClientSite.get(), posRect, false);
    case OLEIVERB_UIACTIVATE:
      return ActivateInPlace(activeSite ? activeSite : m_spClientSite.get(), posRect, true);
    case OLEIVERB_HIDE:
      return InPlaceDeactivate();
    default:
      return E_NOTIMPL;
  }
}

HRESULT Control::ActivateInPlace(IOleClientSite* site, const RECT* posRect, bool uiActivate) {
  // Activating again only updates the position and, when asked, repeats UI activation; no second
  // window is made.
  if (IsInPlaceActive()) {
    if (posRect) m_rcPos = *posRect;
    if (uiActivate && m_spInPlaceSite) m_spInPlaceSite->OnUIActivate();
    return S_OK;
  }
  if (!site) return E_UNEXPECTED;
  ComPtr<IOleInPlaceSite> inPlaceSite;
  if (FAILED(site->QueryInterface(IOleInPlaceSite::iid, inPlaceSite.PutVoid()))) return E_NOINTERFACE;
  // Anything but S_OK, including S_FALSE, means the site refuses activation.
  if (inPlaceSite->CanInPlaceActivate() != S_OK) return E_FAIL;
  if (HRESULT hr = inPlaceSite->OnInPlaceActivate(); FAILED(hr)) return hr;

  RECT position;
  RECT clip;
  inPlaceSite->GetWindowContext(&position, &clip);
  // A position given by the caller wins over the one the site reports.
  m_rcPos = posRect ? *posRect : position;

  // The window belongs to the activating (container's) thread; messages
  // posted to it are dispatched there.
  std::shared_ptr<std::atomic<Control*>> target = windowTarget_;
  const HWND window = win::CreateMessageWindow([target](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    Control* control = target->load();
    return control ? control->WindowProc(msg, wParam, lParam) : 0;
  });
  if (window == 0) {
    // Undoes the OnInPlaceActivate above so the site does not stay marked active without a window.
    inPlaceSite->OnInPlaceDeactivate();
    return E_FAIL;
  }
  // The site and window are stored only after every step has succeeded, so a failed activation
  // leaves the control inactive.
  m_spInPlaceSite = inPlaceSite;
  m_hWnd = window;
  if (uiActivate) m_spInPlaceSite->OnUIActivate();
  return S_OK;
}

LRESULT Control::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A handler may let the container drop its last reference; the control
  // stays until the handler has returned.
  static_cast<IOleObject*>(this)->AddRef();
  LRESULT result = 0;
  // An unhandled message answers 0, whatever the handler left in result.
  if (!ProcessWindowMessage(msg, wParam, lParam, result)) result = 0;
  static_cast<IOleObject*>(this)->Release();
  return result;
}

bool Control::ProcessWindowMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

HRESULT Control::OnDraw(HDC, const RECTL&) { return S_OK; }

HRESULT Control::GetUserClassID(CLSID* clsid) { return GetClassID(clsid); }

HRESULT Control::SetExtent(DWORD drawAspect, SIZEL* size) {
  if (drawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!size) return E_POINTER;
  if (size->cx < 0 || size->cy < 0) return E_INVALIDARG;
  m_sizeExtent = *size;
  return S_OK;
}

HRESULT Control::GetExtent(DWORD drawAspect, SIZEL* size) {
  if (drawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!size) return E_POINTER;
  *size = m_sizeExtent;
  return S_OK;
}

HRESULT Control::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = miscStatus_;
  return S_OK;
}

HRESULT Control::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = m_hWnd;
  return *window ? S_OK : E_FAIL;
}

HRESULT Control::InPlaceDeactivate() {
  const HWND window = m_hWnd;
  if (window == 0) return S_OK;
  // Only the thread that owns the window can destroy it.
  if (win::GetWindowThreadId(window) != win::GetCurrentThreadId()) return E_UNEXPECTED;
  // Clearing m_hWnd before DestroyWindow means a WM_DESTROY handler that deactivates again returns
  // S_OK at once, and IsInPlaceActive is already false there.
  m_hWnd = 0;
  win::DestroyWindow(window);
  // Copies the site pointer so it stays valid even if OnInPlaceDeactivate's callers reset
  // m_spInPlaceSite.
  if (ComPtr<IOleInPlaceSite> site = m_spInPlaceSite) site->OnInPlaceDeactivate();
  return S_OK;
}

HRESULT Control::UIDeactivate() { return S_OK; }

HRESULT Control::SetObjectRects(const RECT* posRect, const RECT*) {
  if (!posRect) return E_POINTER;
  m_rcPos = *posRect;
  return S_OK;
}

HRESULT Control::Draw(DWORD drawAspect, LONG, HDC hdcDraw, const RECTL* bounds) {
  if (drawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!hdcDraw || !bounds) return E_INVALIDARG;
  return OnDraw(hdcDraw, *bounds);
}

HRESULT Control::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = clsid_;
  return S_OK;
}

HRESULT Control::InitNew() { return S_OK; }

HRESULT Control::Load(IPropertyBag* bag, IUnknown*) {
  if (!bag) return E_POINTER;
  // Starts from the current extent, so a part missing from the bag keeps its value.
  SIZEL extent = m_sizeExtent;
  HRESULT failure = S_OK;
  ReadExtentPart(bag, kExtentX, &extent.cx, &failure);
  ReadExtentPart(bag, kExtentY, &extent.cy, &failure);
  // Both parts are read into a local first; the stored extent changes only when neither part
  // failed.
  if (FAILED(failure)) return failure;  // a damaged value changes nothing
  m_sizeExtent = extent;
  return S_OK;
}

HRESULT Control::Save(IPropertyBag* bag, BOOL, BOOL) {
  if (!bag) return E_POINTER;
  // SetExtent rejects negative parts and Load caps them at the LONG maximum, so the cast to ULONG
  // keeps the value.
  Variant cx = Variant::UnsignedLong(static_cast<ULONG>(m_sizeExtent.cx));
  Variant cy = Variant::UnsignedLong(static_cast<ULONG>(m_sizeExtent.cy));
  // cx is written first; if that fails, cy is not written.
  if (HRESULT hr = bag->Write(kExtentX, &cx); FAILED(hr)) return hr;
  return bag->Write(kExtentY, &cy);
}

}  // namespace com
