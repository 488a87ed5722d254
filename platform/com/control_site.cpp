/*
 * Implements the container's side of hosting one control. The private Site object answers the
 * control's client-site and in-place-site calls and keeps the position and an active flag that
 * OnInPlaceActivate and OnInPlaceDeactivate set. ControlSite creates or attaches the control,
 * hands it the Site, loads or initialises its state, and then reaches it through IOleObject and
 * interfaces queried on demand for activation, drawing, saving and events. Destroy releases the
 * references before closing the control and taking the site back.
 */
#include "platform/com/control_site.h"

#include "platform/com/create.h"
#include "platform/com/object.h"

namespace com {

// The client and in-place site the control talks to.
class ControlSite::Site : public IOleClientSite, public IOleInPlaceSite {
 public:
  HRESULT InternalQueryInterface(REFIID riid, void** ppv) {
    return QueryInterfaceOf<IOleClientSite, IOleInPlaceSite>(this, riid, ppv);
  }

  HRESULT SaveObject() override { return S_OK; }
  HRESULT ShowObject() override { return S_OK; }
  HRESULT OnShowWindow(BOOL) override { return S_OK; }
  HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

  // The container has no window of this layer's own.
  HRESULT GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = 0;
    return S_OK;
  }
  HRESULT CanInPlaceActivate() override { return S_OK; }
  // This flag is what ControlSite::IsInPlaceActive and ControlWindow report.
  HRESULT OnInPlaceActivate() override {
    active = true;
    return S_OK;
  }
  HRESULT OnUIActivate() override { return S_OK; }
  HRESULT GetWindowContext(RECT* posRect, RECT* clipRect) override {
    if (!posRect || !clipRect) return E_POINTER;
    *posRect = position;
    *clipRect = position;
    return S_OK;
  }
  HRESULT OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT OnInPlaceDeactivate() override {
    active = false;
    return S_OK;
  }
  HRESULT OnPosRectChange(const RECT* posRect) override {
    if (!posRect) return E_POINTER;
    position = *posRect;
    return S_OK;
  }

  RECT position;
  bool active = false;
};

ControlSite::ControlSite() : site_(MakeObject<Site>()) {}

ControlSite::~ControlSite() { Destroy(); }

HRESULT ControlSite::CreateControl(REFCLSID clsid, IPropertyBag* saved) {
  ComPtr<IUnknown> control;
  if (HRESULT hr = CoCreateInstance(clsid, &control); FAILED(hr)) return hr;
  return AttachControl(control.get(), saved);
}

HRESULT ControlSite::CreateControl(std::string_view progId, IPropertyBag* saved) {
  CLSID clsid;
  if (HRESULT hr = CLSIDFromProgID(progId, &clsid); FAILED(hr)) return hr;
  return CreateControl(clsid, saved);
}

HRESULT ControlSite::AttachControl(IUnknown* control, IPropertyBag* saved) {
  if (!control) return E_POINTER;
  // A second attach, by any route, fails until Destroy has cleared control_.
  if (control_) return E_UNEXPECTED;  // one control per site
  ComPtr<IOleObject> oleObject;
  if (HRESULT hr = control->QueryInterface(IOleObject::iid, oleObject.PutVoid()); FAILED(hr)) return hr;

  // The site goes first when the control asks for it, so that loading can
  // already consult the container.
  DWORD misc = 0;
  // If GetMiscStatus fails, misc stays 0 and the site is set after loading.
  oleObject->GetMiscStatus(DVASPECT_CONTENT, &misc);
  const bool siteFirst = (misc & OLEMISC_SETCLIENTSITEFIRST) != 0;
  if (siteFirst) oleObject->SetClientSite(site_.get());

  ComPtr<IPersistPropertyBag> persist;
  if (SUCCEEDED(control->QueryInterface(IPersistPropertyBag::iid, persist.PutVoid()))) {
    // A null bag means a fresh control, so InitNew is called instead of Load. Controls without
    // IPersistPropertyBag skip this step.
    const HRESULT hr = saved ? persist->Load(saved, nullptr) : persist->InitNew();
    if (FAILED(hr)) {
      // Takes the site back after a failed load; control_ is still unset, so the object is
      // released when the local pointers go.
      oleObject->SetClientSite(nullptr);
      return hr;
    }
  }
  if (!siteFirst) oleObject->SetClientSite(site_.get());
  control_ = control;
  oleObject_ = oleObject;
  return S_OK;
}

HRESULT ControlSite::InPlaceActivate(const RECT& position) {
  if (!oleObject_) return E_UNEXPECTED;
  // Stores the position before DoVerb, so the site's GetWindowContext already reports it during
  // activation.
  site_->position = position;
  return oleObject_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.get(), 0, 0, &position);
}

HRESULT ControlSite::InPlaceDeactivate() {
  if (!control_) return E_UNEXPECTED;
  ComPtr<IOleInPlaceObject> inPlace = control_.As<IOleInPlaceObject>();
  return inPlace ? inPlace->InPlaceDeactivate() : E_NOINTERFACE;
}

bool ControlSite::IsInPlaceActive() const { return site_->active; }

HWND ControlSite::ControlWindow() const {
  // Asks the control only while the site's active flag is set; GetWindow's failure leaves window
  // at 0.
  if (!control_ || !site_->active) return 0;
  ComPtr<IOleInPlaceObject> inPlace = control_.As<IOleInPlaceObject>();
  HWND window = 0;
  if (inPlace) inPlace->GetWindow(&window);
  return window;
}

HRESULT ControlSite::SetExtent(const SIZEL& extent) {
  if (!oleObject_) return E_UNEXPECTED;
  SIZEL size = extent;
  return oleObject_->SetExtent(DVASPECT_CONTENT, &size);
}

HRESULT ControlSite::GetExtent(SIZEL* extent) const {
  if (!oleObject_) return E_UNEXPECTED;
  return oleObject_->GetExtent(DVASPECT_CONTENT, extent);
}

HRESULT ControlSite::SaveState(IPropertyBag* bag) const {
  if (!control_) return E_UNEXPECTED;
  ComPtr<IPersistPropertyBag> persist = control_.As<IPersistPropertyBag>();
  // Passes 1 for both clearDirty and saveAllProperties.
  return persist ? persist->Save(bag, 1, 1) : E_NOINTERFACE;
}

HRESULT ControlSite::Draw(HDC hdc, const RECTL& bounds) const {
  if (!control_) return E_UNEXPECTED;
  ComPtr<IViewObject> view = control_.As<IViewObject>();
  // An index of -1 asks for the whole content.
  return view ? view->Draw(DVASPECT_CONTENT, -1, hdc, &bounds) : E_NOINTERFACE;
}

namespace {

HRESULT FindPoint(IUnknown* control, REFIID eventsIid, ComPtr<IConnectionPoint>* point) {
  // A site with no control gets E_UNEXPECTED here, which Advise and Unadvise then return.
  if (!control) return E_UNEXPECTED;
  ComPtr<IConnectionPointContainer> container;
  if (HRESULT hr = control->QueryInterface(IConnectionPointContainer::iid, container.PutVoid()); FAILED(hr)) {
    return hr;
  }
  return container->FindConnectionPoint(eventsIid, point->Put());
}

}  // namespace

HRESULT ControlSite::Advise(REFIID eventsIid, IUnknown* sink, DWORD* cookie) {
  ComPtr<IConnectionPoint> point;
  if (HRESULT hr = FindPoint(control_.get(), eventsIid, &point); FAILED(hr)) return hr;
  return point->Advise(sink, cookie);
}

HRESULT ControlSite::Unadvise(REFIID eventsIid, DWORD cookie) {
  ComPtr<IConnectionPoint> point;
  if (HRESULT hr = FindPoint(control_.get(), eventsIid, &point); FAILED(hr)) return hr;
  return point->Unadvise(cookie);
}

void ControlSite::Destroy() {
  if (!control_) return;
  // Take the references first: a call below may dispatch messages that reach
  // this site again.
  ComPtr<IOleObject> oleObject = std::move(oleObject_);
  ComPtr<IUnknown> control = std::move(control_);
  // The window is destroyed inside Close; the control object is released when the local pointers
  // leave scope at the end.
  oleObject->Close(OLECLOSE_NOSAVE);
  oleObject->SetClientSite(nullptr);
}

}  // namespace com
