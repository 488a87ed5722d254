/*
 * A COM control wrapping an Application engine. Dispatch calls reach InvokeMember, which maps each
 * dispid to an engine method. The engine hands events to InvokeEvent through the callback attached
 * in the constructor, and InvokeEvent calls every advised sink. Window messages go to the engine
 * first. FinalRelease shuts the engine down before the sinks are unadvised and the base is
 * released.
 */
#include "engine/library/application_control.h"

#include "engine/library/draw_control.h"
#include "engine/web/catalog_exchange.h"

#include <type_traits>
#include <variant>
#include <vector>

using namespace com;
using namespace tolvarine_stream;

ApplicationControl::ApplicationControl()
    : Control(CLSID_Application), DispatchImpl(ApplicationInterfaceInfo()), m_engine(std::make_shared<Application>()) {
  AddConnectionPoint(&m_eventsPoint);
  // The window handle is loaded each time the engine asks for it, not fixed here.
  m_engine->AttachEventWindow([this] { return m_hWnd.load(); },
                              [this](const EngineEvent& event) { InvokeEvent(event); });
}

ApplicationControl::~ApplicationControl() = default;

HRESULT ApplicationControl::InternalQueryInterface(REFIID riid, void** ppv) {
  // IApplication is answered here; any other interface goes to the base control.
  if (SUCCEEDED(QueryInterfaceOf<IApplication>(this, riid, ppv))) return S_OK;
  return Control::InternalQueryInterface(riid, ppv);
}

void ApplicationControl::FinalRelease() {
  m_engine->Shutdown();
  m_eventsPoint.UnadviseAll();
  Control::FinalRelease();
}

HRESULT ApplicationControl::InvokeMember(const MemberInfo& member, DispArgs& args, VARIANT*) {
  Application& app = *m_engine;
  // Arguments are read by position and no return value is set. An unknown dispid gives
  // DISP_E_MEMBERNOTFOUND.
  switch (member.dispid) {
    case kStartStream: app.StartStream(args.String(0)); break;
    case kStopStream: app.StopStream(); break;
    case kSetWorkingDirectory: app.SetWorkingDirectory(args.String(0)); break;
    case kSetRewindCacheEnabled: app.SetRewindCacheEnabled(args.Long(0), args.Long(1)); break;
    case kSetOutputFormat: app.SetOutputFormat(args.Long(0)); break;
    case kRequestStationURL: app.RequestStationURL(args.String(0), args.Long(1)); break;
    case kSetRecordDirectory: app.SetRecordDirectory(args.String(0)); break;
    case kSetRecordEnabled: app.SetRecordEnabled(args.Long(0)); break;
    case kCaptureCurrentTrack: app.CaptureCurrentTrack(); break;
    case kAddInclusionArtist: app.AddInclusionArtist(args.String(0)); break;
    case kAddExclusionArtist: app.AddExclusionArtist(args.String(0)); break;
    case kClearInclusionArtists: app.ClearInclusionArtists(); break;
    case kClearExclusionArtists: app.ClearExclusionArtists(); break;
    case kGetMenuInfo: CallGetMenuInfo(args); break;
    case kDownloadMenuUpdate: app.DownloadMenuUpdate(args.String(0)); break;
    default: return DISP_E_MEMBERNOTFOUND;
  }
  return S_OK;
}

void ApplicationControl::CallGetMenuInfo(DispArgs& args) {
  // The exchange writes only what the service announced; the caller's
  // outputs keep their values otherwise.
  std::string updateFile = args.OutString(3);
  LONG updateFileSize = args.OutLong(4);
  // Copies of the inputs show what changed. Example: in "" and 0, with only a file "u" announced,
  // only argument 3 is written back.
  const std::string fileBefore = updateFile;
  const LONG sizeBefore = updateFileSize;
  GetMenuInfo(args.String(0), args.String(1), args.Long(2), &updateFile, &updateFileSize);
  if (updateFile != fileBefore) args.SetString(3, updateFile);
  if (updateFileSize != sizeBefore) args.SetLong(4, updateFileSize);
}

bool ApplicationControl::ProcessWindowMessage(UINT msg, WPARAM, LPARAM, LRESULT& result) {
  // Returns false so the default handling still runs after the engine is told.
  if (msg == win::WM_DESTROY) {
    m_engine->EventWindowDestroyed();
    return false;
  }
  // Messages the engine does not claim go on; a claimed one gets result 0.
  if (!m_engine->HandleEventMessage(msg)) return false;
  result = 0;
  return true;
}

HRESULT ApplicationControl::OnDraw(HDC hdc, const RECTL& bounds) { return DrawControl(hdc, bounds); }

void ApplicationControl::InvokeEvent(const EngineEvent& event) {
  // A sink may let the control go while it runs.
  ComPtr<IApplication> keepAlive(this);

  // IDispatch takes the last argument first.
  std::vector<VARIANT> arguments(event.arguments.size());
  // Reversed: event arguments a, b, c are stored as c, b, a.
  for (std::size_t i = 0; i < event.arguments.size(); ++i) {
    VARIANT& v = arguments[event.arguments.size() - 1 - i];
    std::visit(
        [&v](const auto& value) {
          // Strings become BSTRs converted from UTF-8; every other alternative is stored as VT_I4.
          if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
            v.vt = VT_BSTR;
            v.bstrVal = BstrFromUtf8(value);
          } else {
            v.vt = VT_I4;
            v.lVal = value;
          }
        },
        event.arguments[i]);
  }
  // No named arguments are passed.
  DISPPARAMS params{arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};

  // The count is taken once. Empty slots give a null sink, which is skipped.
  const int connections = m_eventsPoint.GetSize();
  for (int index = 0; index < connections; ++index) {
    ComPtr<IUnknown> sink = m_eventsPoint.GetAt(index);
    if (!sink) continue;
    // The sink answered Advise with its _IApplicationEvents interface, a
    // dispatch interface.
    auto* dispatch = static_cast<IDispatch*>(sink.get());
    // Each sink's result and exception info are ignored.
    dispatch->Invoke(event.dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                     nullptr);
  }
  // Frees the BSTRs once every sink has been called.
  for (VARIANT& v : arguments) VariantClear(&v);
}
