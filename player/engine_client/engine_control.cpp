/*
 * Hosts the stream engine as an in-place COM control and bridges it to Qt: calls go out through
 * its IDispatch, and events come back through an event sink as Qt signals. The constructor creates
 * the control from its ProgID, takes its dispatch interface, advises the sink and activates the
 * control in place, throwing EngineLoadError with a user-facing text at the first step that fails.
 * Each public method packs its arguments into VARIANTs through Call, which throws when the engine
 * refuses. Hosting owns the COM pieces and takes them down in reverse order, detaching the sink
 * first.
 */
#include "player/engine_client/engine_control.h"

#include "engine/application/application_interface.h"
#include "platform/com/bstr.h"
#include "platform/com/control_site.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/shell/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <string>
#include <vector>

namespace player {

namespace {

using namespace com;
namespace ts = tolvarine_stream;

constexpr char kEngineLibraryName[] = "libTolvarineStream.so";

// The events interface is a plain IDispatch under the engine's events id, so every event arrives
// as an Invoke with a DISPID.
struct IApplicationEvents : IDispatch {
  static constexpr IID iid = MakeGuid(ts::kEventsInterfaceId);
  using base_interface = IDispatch;
};

// Any non-string variant, including the empty one used for a missing argument, reads as empty
// text.
QString TextOf(const VARIANT& v) {
  return v.vt == VT_BSTR ? QString::fromUtf8(Utf8FromBstr(v.bstrVal)) : QString();
}

// Coerces the variant to a 32-bit integer; a value that cannot be converted reads as 0.
qint32 NumberOf(const VARIANT& v) {
  Variant number;
  if (FAILED(VariantChangeType(&number, &v, 0, VT_I4))) return 0;
  return number.lVal;
}

// Where the engine library most likely lies: beside the program or one
// folder up (the build tree), else only its name.
QString EngineLibraryHint() {
  // The program folder is tried first, then its parent; canonicalFilePath resolves the "../" so
  // the message shows a plain path.
  const QDir programFolder(shell::ProgramFolder());
  for (const QString& candidate : {programFolder.filePath(kEngineLibraryName),
                                   programFolder.filePath(QStringLiteral("../") + kEngineLibraryName)}) {
    if (QFileInfo::exists(candidate)) return QFileInfo(candidate).canonicalFilePath();
  }
  // Neither candidate exists: the message names the library alone.
  return QString::fromLatin1(kEngineLibraryName);
}

QString LoadFailureText(HRESULT hr) {
  // These four results mean the class could not be found or its library could not be loaded, so
  // the text tells the user how to register it; every other failure gets the generic text.
  if (hr == CO_E_CLASSSTRING || hr == REGDB_E_CLASSNOTREG || hr == CO_E_DLLNOTFOUND || hr == CO_E_ERRORINDLL) {
    return QStringLiteral(
               "The stream engine \"%1\" is not registered for this user (%2). Register it with the command "
               "\"regsvr %3\" and start Tolvarine again.")
        .arg(QString::fromLatin1(EngineControl::kProgId), QString::fromStdString(HResultText(hr)),
             EngineLibraryHint());
  }
  return QStringLiteral("The stream engine could not be started (%1).").arg(QString::fromStdString(HResultText(hr)));
}

}  // namespace

// The sink of the engine's events: turns each Invoke into the control's signal.
class EventSink : public IApplicationEvents {
 public:
  explicit EventSink(EngineControl* owner) : owner_(owner) {}

  HRESULT InternalQueryInterface(REFIID riid, void** ppv) {
    return QueryInterfaceOf<IApplicationEvents>(this, riid, ppv);
  }

  // Called from Hosting's destructor; Invoke then ignores events so none reaches a control being
  // destroyed.
  void Detach() { owner_ = nullptr; }

  HRESULT GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    QPointer<EngineControl> owner = owner_;
    // Events after Detach, or with no parameters, are answered S_OK and dropped.
    if (!owner || !params) return S_OK;
    // rgvarg holds the last parameter first.
    auto arg = [params](UINT index) -> const VARIANT& {
      // A missing argument reads as an empty VARIANT, which TextOf and NumberOf turn into "" and
      // 0.
      static const VARIANT empty{};
      // With cArgs 3, argument 0 is rgvarg[2] and argument 2 is rgvarg[0].
      return index < params->cArgs ? params->rgvarg[params->cArgs - 1 - index] : empty;
    };
    switch (dispid) {
      case ts::kOnNewMedia: emit owner->OnNewMedia(TextOf(arg(0)), TextOf(arg(1))); break;
      case ts::kOnNewStation:
        emit owner->OnNewStation(TextOf(arg(0)), TextOf(arg(1)), NumberOf(arg(2)), NumberOf(arg(3)));
        break;
      case ts::kOnFileCached:
        emit owner->OnFileCached(TextOf(arg(0)), TextOf(arg(1)), TextOf(arg(2)), TextOf(arg(3)), TextOf(arg(4)),
                                 NumberOf(arg(5)), NumberOf(arg(6)), NumberOf(arg(7)));
        break;
      case ts::kOnHaveStationURL: emit owner->OnHaveStationURL(TextOf(arg(0))); break;
      case ts::kOnConnectionDropped: emit owner->OnConnectionDropped(); break;
      case ts::kOnStationOffline: emit owner->OnStationOffline(); break;
      case ts::kOnFileDeleted: emit owner->OnFileDeleted(TextOf(arg(0))); break;
      case ts::kOnReceivingMenuUpdate: emit owner->OnReceivingMenuUpdate(); break;
      case ts::kOnMenuUpdateComplete: emit owner->OnMenuUpdateComplete(TextOf(arg(0))); break;
      // Unknown DISPIDs report DISP_E_MEMBERNOTFOUND to the engine; each handled event returns
      // S_OK.
      default: return DISP_E_MEMBERNOTFOUND;
    }
    return S_OK;
  }

 private:
  EngineControl* owner_;
};

// Owns the hosted control's pieces; its destructor undoes the constructor's steps in reverse.
class EngineControl::Hosting {
 public:
  ControlSite site;
  ComPtr<ComObject<EventSink>> sink;
  // 0 means the sink was never advised, so the destructor skips Unadvise when Advise did not
  // succeed.
  DWORD cookie = 0;
  ComPtr<IDispatch> dispatch;

  ~Hosting() {
    // Detaching first means an event the engine fires during teardown finds no owner.
    if (sink) sink->Detach();
    if (cookie != 0) site.Unadvise(IApplicationEvents::iid, cookie);
    // The dispatch reference is released before the site destroys the control.
    dispatch.reset();
    site.Destroy();
  }
};

EngineControl::EngineControl(QObject* parent) : QObject(parent), hosting_(std::make_unique<Hosting>()) {
  Hosting& h = *hosting_;
  // Each failed step throws; hosting_ is already built, so its destructor releases whatever the
  // earlier steps set up.
  if (HRESULT hr = h.site.CreateControl(kProgId); FAILED(hr)) throw EngineLoadError(LoadFailureText(hr).toStdString());
  h.dispatch = h.site.dispatch();
  if (!h.dispatch) throw EngineLoadError(LoadFailureText(E_NOINTERFACE).toStdString());
  // The sink keeps a raw pointer back to this control, which Hosting cuts before the control goes.
  h.sink = MakeObject<EventSink>(this);
  if (HRESULT hr = h.site.Advise(IApplicationEvents::iid, h.sink.get(), &h.cookie); FAILED(hr)) {
    throw EngineLoadError(LoadFailureText(hr).toStdString());
  }
  // The control draws nothing the player shows; its window is the target of
  // the engine's events on this thread.
  if (HRESULT hr = h.site.InPlaceActivate(RECT{0, 0, 0, 0}); FAILED(hr)) {
    throw EngineLoadError(LoadFailureText(hr).toStdString());
  }
}

EngineControl::~EngineControl() = default;

namespace {

// One argument of a late-bound call.
struct CallArg {
  // The Out kinds point at caller variables that Call writes back after Invoke.
  enum Kind { kText, kNumber, kTextOut, kNumberOut } kind;
  QString text;
  qint32 number = 0;
  QString* textOut = nullptr;
  qint32* numberOut = nullptr;
};

// Input arguments only; the out pointers stay null.
CallArg Text(const QString& text) { return CallArg{CallArg::kText, text}; }
CallArg Number(qint32 number) { return CallArg{CallArg::kNumber, {}, number}; }

void Call(IDispatch* dispatch, DISPID dispid, const std::vector<CallArg>& args) {
  if (!dispatch) throw std::runtime_error("The stream engine is not available.");
  std::vector<Bstr> texts;  // inputs, owned for the call
  // Reserved up front so adding inputs never reallocates the vector while earlier entries' BSTRs
  // are already stored in reversed.
  texts.reserve(args.size());
  // By-reference slots indexed like args, sized once so the pointers handed to Invoke stay valid;
  // the write-back loop finds each value at the same index.
  std::vector<BSTR> outTexts(args.size(), nullptr);
  std::vector<LONG> outNumbers(args.size(), 0);
  // IDispatch takes arguments last-first, so argument i goes to slot size-1-i; with 3 arguments
  // the first lands in slot 2.
  std::vector<VARIANT> reversed(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    const CallArg& a = args[i];
    VARIANT& v = reversed[args.size() - 1 - i];
    switch (a.kind) {
      case CallArg::kText:
        texts.emplace_back(a.text.toStdString());
        v.vt = VT_BSTR;
        v.bstrVal = texts.back().get();
        break;
      case CallArg::kNumber:
        v.vt = VT_I4;
        v.lVal = a.number;
        break;
      case CallArg::kTextOut:
        // The out text starts as the caller's current value, so the engine receives it in and out.
        outTexts[i] = BstrFromUtf8(a.textOut->toStdString());
        v.vt = VT_BYREF | VT_BSTR;
        v.pbstrVal = &outTexts[i];
        break;
      case CallArg::kNumberOut:
        outNumbers[i] = *a.numberOut;
        v.vt = VT_BYREF | VT_I4;
        v.plVal = &outNumbers[i];
        break;
    }
  }
  // Positional arguments only, with no named ones.
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  // A method call that asks for no result, exception details or argument-error index; only the
  // HRESULT is checked.
  const HRESULT hr =
      dispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  // Out values are copied back before the failure check, so the caller's variables get whatever
  // the engine left in them even when the call failed.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i].kind == CallArg::kTextOut) {
      *args[i].textOut = QString::fromUtf8(Bstr::Adopt(outTexts[i]).utf8());
    } else if (args[i].kind == CallArg::kNumberOut) {
      *args[i].numberOut = outNumbers[i];
    }
  }
  if (FAILED(hr)) throw std::runtime_error("The stream engine refused a call: " + HResultText(hr));
}

}  // namespace

// Passes the hosted dispatch and a brace list of CallArgs; with no arguments the list is empty.
#define ENGINE_CALL(dispid, ...) Call(hosting_->dispatch.get(), dispid, {__VA_ARGS__})

void EngineControl::StartStream(const QString& bstrURL) { ENGINE_CALL(ts::kStartStream, Text(bstrURL)); }
void EngineControl::StopStream() { ENGINE_CALL(ts::kStopStream); }
void EngineControl::SetWorkingDirectory(const QString& bstrDirectory) {
  ENGINE_CALL(ts::kSetWorkingDirectory, Text(bstrDirectory));
}
void EngineControl::SetRewindCacheEnabled(qint32 bEnabled, qint32 lMaxRewindSpaceMB) {
  ENGINE_CALL(ts::kSetRewindCacheEnabled, Number(bEnabled), Number(lMaxRewindSpaceMB));
}
void EngineControl::SetOutputFormat(qint32 lFormat) { ENGINE_CALL(ts::kSetOutputFormat, Number(lFormat)); }
void EngineControl::RequestStationURL(const QString& strStationName, qint32 lBitrate) {
  ENGINE_CALL(ts::kRequestStationURL, Text(strStationName), Number(lBitrate));
}
void EngineControl::SetRecordDirectory(const QString& bstrDirectory) {
  ENGINE_CALL(ts::kSetRecordDirectory, Text(bstrDirectory));
}
void EngineControl::SetRecordEnabled(qint32 bEnabled) { ENGINE_CALL(ts::kSetRecordEnabled, Number(bEnabled)); }
void EngineControl::CaptureCurrentTrack() { ENGINE_CALL(ts::kCaptureCurrentTrack); }
void EngineControl::AddInclusionArtist(const QString& strArtist) {
  ENGINE_CALL(ts::kAddInclusionArtist, Text(strArtist));
}
void EngineControl::AddExclusionArtist(const QString& strArtist) {
  ENGINE_CALL(ts::kAddExclusionArtist, Text(strArtist));
}
void EngineControl::ClearInclusionArtists() { ENGINE_CALL(ts::kClearInclusionArtists); }
void EngineControl::ClearExclusionArtists() { ENGINE_CALL(ts::kClearExclusionArtists); }
void EngineControl::GetMenuInfo(const QString& strInstallationId, const QString& bstrLastUpdate, qint32 lMaxBitrate,
                                QString& pbstrUpdateFile, qint32& plUpdateFileSize) {
  // The last two arguments are out parameters: the engine's update file name and size land in the
  // caller's pbstrUpdateFile and plUpdateFileSize.
  ENGINE_CALL(ts::kGetMenuInfo, Text(strInstallationId), Text(bstrLastUpdate), Number(lMaxBitrate),
              CallArg{CallArg::kTextOut, {}, 0, &pbstrUpdateFile, nullptr},
              CallArg{CallArg::kNumberOut, {}, 0, nullptr, &plUpdateFileSize});
}
void EngineControl::DownloadMenuUpdate(const QString& bstrUpdateFile) {
  ENGINE_CALL(ts::kDownloadMenuUpdate, Text(bstrUpdateFile));
}

#undef ENGINE_CALL

}  // namespace player
