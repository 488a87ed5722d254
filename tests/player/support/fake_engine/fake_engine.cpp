/*
 * Implements an in-process component under the engine's class identifier, whose IDispatch Invoke
 * turns each late-bound call into a log entry in one process-wide State. Invoke reads DISPPARAMS
 * in parameter order, logs the call, then may fail it, answer GetMenuInfo, run the test's hook, or
 * let pending messages run. Events reach connected sinks either at once through Raise, or through
 * Post, which queues them and posts a private message to the newest control's window, where
 * ProcessWindowMessage fires them. A recursive mutex guards the shared state. The exported Dll
 * functions let the component system create the control through a class factory and write or
 * remove its registry keys.
 */
#include "tests/player/support/fake_engine/fake_engine.h"

#include "engine/application/application_interface.h"
#include "platform/com/bstr.h"
#include "platform/com/class_factory.h"
#include "platform/com/control.h"
#include "platform/com/event_firing.h"
#include "platform/com/exports.h"
#include "platform/com/self_registration.h"
#include "platform/win/message_queue.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>

using namespace com;
namespace ts = tolvarine_stream;

namespace fake_engine {
namespace {

constexpr CLSID kClassId = MakeGuid(ts::kClassId);
constexpr IID kEventsIid = MakeGuid(ts::kEventsInterfaceId);
// A private window message. Each one posted fires one queued event.
constexpr win::UINT kPostedEventMessage = win::WM_USER + 77;

// The same keys the engine's own script writes, pointing at this library.
constexpr std::string_view kRegistryScript = R"(HKCR
{
	TolvarineStream.Application.1 = s 'Recording stand-in'
	{
		CLSID = s '{9604791E-17E0-461E-8CFF-B69BAA100AEE}'
	}
	TolvarineStream.Application = s 'Recording stand-in'
	{
		CLSID = s '{9604791E-17E0-461E-8CFF-B69BAA100AEE}'
		CurVer = s 'TolvarineStream.Application.1'
	}
	NoRemove CLSID
	{
		ForceRemove {9604791E-17E0-461E-8CFF-B69BAA100AEE} = s 'Recording stand-in'
		{
			ProgID = s 'TolvarineStream.Application.1'
			VersionIndependentProgID = s 'TolvarineStream.Application'
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
		}
	}
}
)";

// Only these DISPIDs are callable; any other gets DISP_E_MEMBERNOTFOUND and is not logged.
const std::map<DISPID, std::string>& MethodNames() {
  static const std::map<DISPID, std::string> names = {
      {ts::kStartStream, "StartStream"},
      {ts::kStopStream, "StopStream"},
      {ts::kSetWorkingDirectory, "SetWorkingDirectory"},
      {ts::kSetRewindCacheEnabled, "SetRewindCacheEnabled"},
      {ts::kSetOutputFormat, "SetOutputFormat"},
      {ts::kRequestStationURL, "RequestStationURL"},
      {ts::kSetRecordDirectory, "SetRecordDirectory"},
      {ts::kSetRecordEnabled, "SetRecordEnabled"},
      {ts::kCaptureCurrentTrack, "CaptureCurrentTrack"},
      {ts::kAddInclusionArtist, "AddInclusionArtist"},
      {ts::kAddExclusionArtist, "AddExclusionArtist"},
      {ts::kClearInclusionArtists, "ClearInclusionArtists"},
      {ts::kClearExclusionArtists, "ClearExclusionArtists"},
      {ts::kGetMenuInfo, "GetMenuInfo"},
      {ts::kDownloadMenuUpdate, "DownloadMenuUpdate"},
  };
  return names;
}

// An event DISPID missing here is logged as "On?" followed by its number, so Entry::isEvent still
// counts it as an event.
const std::map<DISPID, std::string>& EventNames() {
  static const std::map<DISPID, std::string> names = {
      {ts::kOnNewMedia, "OnNewMedia"},
      {ts::kOnNewStation, "OnNewStation"},
      {ts::kOnFileCached, "OnFileCached"},
      {ts::kOnHaveStationURL, "OnHaveStationURL"},
      {ts::kOnConnectionDropped, "OnConnectionDropped"},
      {ts::kOnStationOffline, "OnStationOffline"},
      {ts::kOnFileDeleted, "OnFileDeleted"},
      {ts::kOnReceivingMenuUpdate, "OnReceivingMenuUpdate"},
      {ts::kOnMenuUpdateComplete, "OnMenuUpdateComplete"},
  };
  return names;
}

class FakeControl;

struct PostedEvent {
  DISPID dispid;
  std::vector<Argument> arguments;
};

// Everything the test reads and sets, shared by all controls of the process.
struct State {
  // Recursive, so a thread already holding the lock may call a function that locks it again.
  std::recursive_mutex mutex;
  std::vector<Entry> log;
  CallHook hook;
  std::string menuFile;
  std::int32_t menuSize = 0;
  bool menuAnswered = false;
  // Kept in creation order; the back is the newest, which Raise and Post use.
  std::vector<FakeControl*> live;
  // One entry per pending failure. A name listed twice fails its next two calls.
  std::vector<std::string> failing;
  // First in, first out: each window message takes the front.
  std::deque<PostedEvent> posted;
  int depth = 0;  // calls and events under way (all on the player's thread)
};

State& S() {
  static State* state = new State;  // outlives every control, also at exit
  return *state;
}

// Logs the current depth and then raises it, so a top-level call logs 0 and an event its hook
// raises logs 1. Returns the entry's index so the caller can read the entry again later.
int BeginEntry(const std::string& name, std::vector<Argument> arguments) {
  std::lock_guard lock(S().mutex);
  S().log.push_back(Entry{name, std::move(arguments), S().depth});
  ++S().depth;
  return static_cast<int>(S().log.size()) - 1;
}

// Must pair with BeginEntry. Invoke's failing path lowers the depth itself instead.
void EndEntry() {
  std::lock_guard lock(S().mutex);
  --S().depth;
}

std::vector<Variant> ToVariants(const std::vector<Argument>& arguments) {
  std::vector<Variant> variants;
  for (const Argument& argument : arguments) {
    if (const std::string* text = std::get_if<std::string>(&argument)) {
      variants.emplace_back(std::string_view(*text));
    } else {
      // Any alternative that is not a string is the int32 one, handed over as LONG.
      variants.emplace_back(static_cast<LONG>(std::get<std::int32_t>(argument)));
    }
  }
  return variants;
}

// Answers QueryInterface for the engine's application interface, with IDispatch's methods below as
// its whole surface.
struct IFakeApplication : IDispatch {
  static constexpr IID iid = MakeGuid(ts::kApplicationInterfaceId);
  using base_interface = IDispatch;
};

class FakeControl : public Control, public IFakeApplication {
 public:
  FakeControl() : Control(kClassId) {
    AddConnectionPoint(&events_);
    std::lock_guard lock(S().mutex);
    // Registered as live from construction, so it is the newest control until a later one is made.
    S().live.push_back(this);
  }

  HRESULT InternalQueryInterface(REFIID riid, void** ppv) {
    if (SUCCEEDED(QueryInterfaceOf<IFakeApplication>(this, riid, ppv))) return S_OK;
    return Control::InternalQueryInterface(riid, ppv);
  }

  // Leaves the live list before its sinks are unadvised, so Raise and Post stop finding it first.
  void FinalRelease() override {
    {
      std::lock_guard lock(S().mutex);
      std::erase(S().live, this);
    }
    events_.UnadviseAll();
    Control::FinalRelease();
  }

  // The log entry brackets the firing. Calls a sink makes while handling the event are therefore
  // logged one level deeper.
  void Fire(DISPID dispid, const std::vector<Argument>& arguments) {
    auto name = EventNames().find(dispid);
    BeginEntry(name == EventNames().end() ? "On?" + std::to_string(dispid) : name->second, arguments);
    FireDispatchEvent(events_, dispid, ToVariants(arguments));
    EndEntry();
  }

  // Read atomically because Post may run on another thread; 0 until the control has a window.
  HWND window() const { return m_hWnd.load(); }

  // IDispatch: late-bound calls only, by DISPID.
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    auto name = MethodNames().find(dispid);
    if (name == MethodNames().end()) return DISP_E_MEMBERNOTFOUND;
    std::vector<Argument> arguments;
    // rgvarg is stored in reverse: with cArgs 2, rgvarg[1] is the first parameter. By-reference
    // strings and ints are read through their pointers. Any other type ends the call with
    // DISP_E_TYPEMISMATCH before anything is logged.
    for (UINT i = params->cArgs; i-- > 0;) {  // the last parameter comes first
      const VARIANT& v = params->rgvarg[i];
      if (v.vt == VT_BSTR) {
        arguments.emplace_back(Utf8FromBstr(v.bstrVal));
      } else if (v.vt == VT_I4) {
        arguments.emplace_back(static_cast<std::int32_t>(v.lVal));
      } else if (v.vt == (VT_BYREF | VT_BSTR)) {
        arguments.emplace_back(Utf8FromBstr(*v.pbstrVal));
      } else if (v.vt == (VT_BYREF | VT_I4)) {
        arguments.emplace_back(static_cast<std::int32_t>(*v.plVal));
      } else {
        return DISP_E_TYPEMISMATCH;
      }
    }
    // Logged before the failure check, so a call made to fail still appears in the log.
    const int index = BeginEntry(name->second, arguments);
    {
      std::lock_guard lock(S().mutex);
      auto failing = std::find(S().failing.begin(), S().failing.end(), name->second);
      // Each failure is consumed once. The depth is lowered here because EndEntry is never reached
      // on this path.
      if (failing != S().failing.end()) {
        S().failing.erase(failing);
        --S().depth;
        return E_FAIL;
      }
    }
    if (dispid == ts::kGetMenuInfo) AnswerMenuInfo(params);
    CallHook hook;
    Entry call;
    {
      // Both the hook and the entry are copied under the lock and used after it is released. The
      // hook may raise events that append to the log, which could move the vector and invalidate a
      // reference to log[index].
      std::lock_guard lock(S().mutex);
      hook = S().hook;
      call = S().log[index];
    }
    if (hook) hook(call);
    // The engine's stop waits with messages: events already on their way
    // are raised inside it.
    if (dispid == ts::kStopStream) win::DispatchPendingMessages();
    EndEntry();
    return S_OK;
  }

 protected:
  // A message with nothing queued is still reported as handled. The event fires after the lock is
  // released, so sinks may call back in.
  bool ProcessWindowMessage(UINT msg, WPARAM, LPARAM, LRESULT& result) override {
    if (msg != kPostedEventMessage) return false;
    PostedEvent event;
    {
      std::lock_guard lock(S().mutex);
      if (S().posted.empty()) return true;
      event = std::move(S().posted.front());
      S().posted.pop_front();
    }
    Fire(event.dispid, event.arguments);
    result = 0;
    return true;
  }

 private:
  static void AnswerMenuInfo(DISPPARAMS* params) {
    std::lock_guard lock(S().mutex);
    // Does nothing until SetMenuAnswer has run, or when the call does not pass exactly five
    // arguments. In reversed order, rgvarg[1] is the fourth parameter (file) and rgvarg[0] the
    // fifth (size).
    if (!S().menuAnswered || params->cArgs != 5) return;
    VARIANT& file = params->rgvarg[1];
    VARIANT& size = params->rgvarg[0];
    if (file.vt == (VT_BYREF | VT_BSTR)) {
      // The old string is freed before the new one takes its place in the caller's variable.
      SysFreeString(*file.pbstrVal);
      *file.pbstrVal = BstrFromUtf8(S().menuFile);
    }
    if (size.vt == (VT_BYREF | VT_I4)) *size.plVal = S().menuSize;
  }

  ConnectionPoint events_{this, kEventsIid};
};

FakeControl* NewestControl() {
  std::lock_guard lock(S().mutex);
  return S().live.empty() ? nullptr : S().live.back();
}

// The same registration description serves Register, Unregister and the exported Dll functions.
ServerRegistration Server() { return ServerRegistration{kRegistryScript, nullptr, {}}; }

}  // namespace

bool Register() { return SUCCEEDED(RegisterServer(Server())); }
bool Unregister() { return SUCCEEDED(UnregisterServer(Server())); }

// Returns a copy made under the lock, so callers read it without holding the lock.
std::vector<Entry> Log() {
  std::lock_guard lock(S().mutex);
  return S().log;
}

std::vector<std::string> CallNames() {
  std::vector<std::string> names;
  for (const Entry& entry : Log()) {
    if (!entry.isEvent()) names.push_back(entry.name);
  }
  return names;
}

// Empties only the log. Hook, failures and menu answer stay in place.
void Clear() {
  std::lock_guard lock(S().mutex);
  S().log.clear();
}

// Leaves live controls and events already posted untouched.
void Reset() {
  std::lock_guard lock(S().mutex);
  S().log.clear();
  S().hook = nullptr;
  S().failing.clear();
  S().menuAnswered = false;
  S().menuFile.clear();
  S().menuSize = 0;
}

void SetCallHook(CallHook hook) {
  std::lock_guard lock(S().mutex);
  S().hook = std::move(hook);
}

void FailNextCall(const std::string& method) {
  std::lock_guard lock(S().mutex);
  S().failing.push_back(method);
}

void SetMenuAnswer(const std::string& updateFile, std::int32_t fileSize) {
  std::lock_guard lock(S().mutex);
  S().menuFile = updateFile;
  S().menuSize = fileSize;
  S().menuAnswered = true;
}

bool Raise(std::int32_t dispid, const std::vector<Argument>& arguments) {
  FakeControl* control = NewestControl();
  if (!control) return false;
  // Keeps the control referenced while sinks run, in case one of them drops the last outside
  // reference.
  ComPtr<IUnknown> keep(static_cast<IOleObject*>(control));
  control->Fire(dispid, arguments);
  return true;
}

bool Post(std::int32_t dispid, const std::vector<Argument>& arguments) {
  HWND window = 0;
  {
    std::lock_guard lock(S().mutex);
    // The window is read and the event queued under one lock. Without a live control or its
    // window, nothing is queued and false is returned.
    if (S().live.empty() || (window = S().live.back()->window()) == 0) return false;
    S().posted.push_back(PostedEvent{dispid, arguments});
  }
  return win::PostMessage(window, kPostedEventMessage, 0, 0);
}

int LiveControls() {
  std::lock_guard lock(S().mutex);
  return static_cast<int>(S().live.size());
}

}  // namespace fake_engine

HRESULT DllCanUnloadNow() { return ThisModule().CanUnloadNow(); }

HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Only the fake's class identifier is served; any other gets CLASS_E_CLASSNOTAVAILABLE.
  if (clsid != fake_engine::kClassId) return CLASS_E_CLASSNOTAVAILABLE;
  return GetClassFactory<fake_engine::FakeControl>(iid, ppv);
}

HRESULT DllRegisterServer() { return RegisterServer(fake_engine::Server()); }
HRESULT DllUnregisterServer() { return UnregisterServer(fake_engine::Server()); }
