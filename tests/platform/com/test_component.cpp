// A small component library with the four exports, used by the creation,
// regsvr and hosting tests.
#include "tests/platform/com/test_component.h"

#include "platform/com/class_factory.h"
#include "platform/com/control.h"
#include "platform/com/dispatch_impl.h"
#include "platform/com/event_firing.h"
#include "platform/com/exports.h"
#include "platform/com/self_registration.h"

#include <cstring>

using namespace com;

namespace {

// Type library shared by DispatchImpl and registration. interfaces[0] is IWidget, and its only
// member, Describe, is what InvokeMember serves. The event interface's OnPing takes a long and a
// string, which are the two Variants that ProcessWindowMessage fires.
const TypeLibInfo kTypeLib{
    widget::kLibid,
    1,
    0,
    "COMTESTLib",
    "ComTest 1.0 Type Library",
    {
        {widget::kIidWidget,
         "IWidget",
         "IWidget Interface",
         TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE,
         {{widget::kDispDescribe,
           "Describe",
           {{"bstrName", VT_BSTR}, {"pbstrText", VT_BYREF | VT_BSTR}, {"plLength", VT_BYREF | VT_I4}},
           "Describes a name."}}},
        {widget::kDiidWidgetEvents,
         "_IWidgetEvents",
         "_IWidgetEvents Interface",
         TYPEFLAG_FDISPATCHABLE | TYPEFLAG_SOURCE,
         {{widget::kDispOnPing, "OnPing", {{"lValue", VT_I4}, {"strText", VT_BSTR}}, "Pinged."}}},
    },
    {{widget::kClsid, "Widget", "Widget Class", widget::kIidWidget, widget::kDiidWidgetEvents}},
};

// The CLSID and TypeLib GUIDs in this script repeat widget::kClsid and widget::kLibid, and its
// ProgIDs repeat kProgId and kVersionIndependentProgId. Changing one side alone registers a class
// that DllGetClassObject refuses.
constexpr char kScript[] = R"(
HKCR
{
	ComTest.Widget.1 = s 'Widget Class'
	{
		CLSID = s '{5E1A7C3B-2D4F-4B8A-9C6E-1F0A2B3C4D5E}'
	}
	ComTest.Widget = s 'Widget Class'
	{
		CurVer = s 'ComTest.Widget.1'
	}
	NoRemove CLSID
	{
		ForceRemove {5E1A7C3B-2D4F-4B8A-9C6E-1F0A2B3C4D5E} = s 'Widget Class'
		{
			ProgID = s 'ComTest.Widget.1'
			VersionIndependentProgID = s 'ComTest.Widget'
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
			'Control'
			TypeLib = s '{5E1A7C3B-2D4F-4B8A-9C6E-1F0A2B3C4D60}'
		}
	}
}
)";

struct IWidget : IDispatch {
  static constexpr IID iid = widget::kIidWidget;
  using base_interface = IDispatch;
};

class Widget : public Control, public DispatchImpl<IWidget> {
 public:
  // events_ is a member, so it is already constructed when this body runs and can be registered
  // here.
  Widget() : Control(widget::kClsid), DispatchImpl(kTypeLib.interfaces[0]) { AddConnectionPoint(&events_); }

  HRESULT InternalQueryInterface(REFIID riid, void** ppv) {
    if (SUCCEEDED(QueryInterfaceOf<IWidget>(this, riid, ppv))) return S_OK;
    return Control::InternalQueryInterface(riid, ppv);
  }

 protected:
  // Arguments follow the type library's order: 0 is the name passed in, and 1 and 2 are the
  // by-reference text and length passed out. For the name "Ann" the text is "Widget named Ann" and
  // the length is 16. Any other dispid gets DISP_E_MEMBERNOTFOUND.
  HRESULT InvokeMember(const MemberInfo& member, DispArgs& args, VARIANT*) override {
    if (member.dispid != widget::kDispDescribe) return DISP_E_MEMBERNOTFOUND;
    const std::string text = "Widget named " + args.String(0);
    args.SetString(1, text);
    args.SetLong(2, static_cast<LONG>(text.size()));
    return S_OK;
  }

  bool ProcessWindowMessage(UINT msg, WPARAM wParam, LPARAM, LRESULT& result) override {
    if (msg != widget::kPingMessage) return false;
    // wParam becomes OnPing's lValue, so wParam 42 fires OnPing(42, "ping"). result 1 is returned
    // as the message's result.
    FireDispatchEvent(events_, widget::kDispOnPing, {Variant(static_cast<LONG>(wParam)), Variant("ping")});
    result = 1;
    return true;
  }

  HRESULT OnDraw(HDC hdc, const RECTL& bounds) override {
    static constexpr char kText[] = "ComTest.Widget";
    Rectangle(hdc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    // With centre and baseline alignment the text sits at the rectangle's midpoint, for example at
    // (100, 50) for bounds 0,0,200,100.
    SetTextAlign(hdc, TA_CENTER | TA_BASELINE);
    TextOut(hdc, (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2, kText,
            static_cast<int>(std::strlen(kText)));
    return S_OK;
  }

 private:
  ConnectionPoint events_{this, widget::kDiidWidgetEvents};
};

const ServerRegistration kServer{kScript, &kTypeLib, {}};

}  // namespace

HRESULT DllCanUnloadNow() { return ThisModule().CanUnloadNow(); }

HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** ppv) {
  // *ppv is cleared before the CLSID check, so any later failure leaves it null. Only the Widget
  // class is served.
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (clsid != widget::kClsid) return CLASS_E_CLASSNOTAVAILABLE;
  return GetClassFactory<Widget>(iid, ppv);
}

HRESULT DllRegisterServer() { return RegisterServer(kServer); }

HRESULT DllUnregisterServer() { return UnregisterServer(kServer); }
