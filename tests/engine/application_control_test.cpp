// The engine control as a container meets it: created by ProgID through the
// classes registry (the real library, loaded by path), hosted on a container
// thread of its own, called by DISPID, and heard from through two sinks.
#include "application_fixtures/container_thread.h"
#include "application_fixtures/engine_library.h"
#include "application_fixtures/event_sink.h"
#include "engine/application/application_interface.h"
#include "engine/library/application_control.h"
#include "engine/relay/relay_server.h"
#include "platform/com/class_factory.h"
#include "platform/com/component_library.h"
#include "platform/com/control_site.h"
#include "platform/com/create.h"
#include "tools/icy_station/icy_stream.h"
#include "tools/icy_station/scripted_station.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace com;
using namespace tolvarine_stream;
using icy_station::Script;
using icy_station::ScriptedStation;
using win::DWORD;
using win::HANDLE;

namespace {

// Tests the engine control along the path a container takes. A ControlSite on a ContainerThread
// creates the control by ProgID, connects two RecordingSink objects that write into one shared
// EventLog, and calls members by name through IDispatch. EngineControl holds the site, the sinks
// and the log, creates them on the container thread and releases them there in TearDown. Worker
// threads raise events straight through the engine behind the control, and order checks compare
// step numbers taken from the log. ScriptedStation servers on the loopback answer the network
// requests, their addresses passed through environment variables.
constexpr const char* kTestFolderVariable = "TOLVARINE_TEST_TMP";

// Each call empties and recreates the folder, so a test never sees files of an earlier run. With
// the variable unset, TestFolder("methods") gives "/tmp/application_control_methods", with no
// trailing slash.
std::string TestFolder(const std::string& name) {
  const char* base = std::getenv(kTestFolderVariable);
  const std::filesystem::path folder = std::filesystem::path(base ? base : "/tmp") / ("application_control_" + name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

// Calls a member by name, as a late-bound caller does: its DISPID first, then
// Invoke with the arguments in reverse order.
HRESULT CallByName(IDispatch* dispatch, const std::string& name, const std::vector<VARIANT>& arguments,
                   DISPID* dispidOut = nullptr) {
  // The wide copy must live until GetIDsOfNames returns, because names points into its buffer.
  std::u16string wide = Utf8ToUtf16(name);
  LPOLESTR names[] = {wide.data()};
  DISPID dispid = DISPID_UNKNOWN;
  // When the lookup fails, for instance with DISP_E_UNKNOWNNAME, Invoke is never called and
  // dispidOut is left as it was.
  if (HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid); FAILED(hr)) return hr;
  if (dispidOut) *dispidOut = dispid;
  // IDispatch expects positional arguments last-first, so {id, date, 56, file, size} is passed as
  // {size, file, 56, date, id}.
  std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
  // No named arguments, result, exception info or argument error index are asked for, so the
  // returned HRESULT is the only outcome a test sees.
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  return dispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                          nullptr);
}

// What the catalog service sends back for one request.
std::string HttpReply(const std::string& body) {
  // Content-Length follows the body: a body of "catalog" gives "Content-Length: 7". "Connection:
  // close" ends the exchange after one reply.
  return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// "127.0.0.1:port", as the service host variables take it.
std::string HostOf(const ScriptedStation& server) { return "127.0.0.1:" + std::to_string(server.Port()); }

VARIANT Text(const Bstr& text) {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = text.get();
  return v;
}

// The tests pass -1, the VARIANT_TRUE value, for boolean flags, and the engine keeps that -1 (see
// the m_bRecord check).
VARIANT Number(LONG value) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

// True when something accepts connections on 127.0.0.1:port.
bool Listening(int port) {
  // The socket is closed whether or not the connect succeeded, so a probe never leaves a
  // connection open.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  // connect returns 0 only when a listener accepted on that port.
  const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(s);
  return connected;
}

// at() throws on an index past the end, and std::get throws when the argument at that index holds
// no string; either way the test fails.
std::string StringArg(const ReceivedEvent& event, std::size_t index) {
  return std::get<std::string>(event.arguments.at(index));
}

// Fixture for every test here: it owns the container thread, the event log and the site hosting
// one control, and it clears the sinks before releasing the site.
class EngineControl : public ::testing::Test {
 protected:
  // Registers the engine library once for the whole suite; a nonzero result fails the setup.
  static void SetUpTestSuite() { ASSERT_EQ(RunRegsvr(""), 0); }

  // The sinks and the site were created on the container thread, so they are released there too,
  // and the sinks go before the site.
  void TearDown() override {
    container.Call([&] {
      sinks.clear();
      site.reset();
    });
  }

  // On the container thread: a new control by ProgID, with two sinks
  // connected (the first answers every event with a failure).
  void CreateWithSinks(bool activate) {
    // container.Call runs the lambda on the container thread and hands its HRESULT back to this
    // thread.
    HRESULT hr = container.Call([&] {
      site = std::make_unique<ControlSite>();
      // When creation fails, its HRESULT comes back at once and no sink is connected.
      if (HRESULT created = site->CreateControl(kVersionIndependentProgId); FAILED(created)) return created;
      for (int id : {1, 2}) {
        // Sink 1 answers each event with E_FAIL and sink 2 with S_OK, so the tests can show that a
        // failing first sink does not keep the event from the second.
        auto sink = MakeObject<RecordingSink>(log, id, id == 1 ? E_FAIL : S_OK);
        DWORD cookie = 0;
        if (HRESULT advised = site->Advise(DIID__IApplicationEvents, sink.get(), &cookie); FAILED(advised)) {
          return advised;
        }
        // A sink is kept only once Advise has accepted it.
        sinks.push_back(sink);
      }
      // Activation is optional because, without it, the control drops the events raised by workers
      // (see WithoutAWindowEventsAreDroppedAndNoWorkerWaits).
      return activate ? site->InPlaceActivate(RECT{0, 0, 120, 30}) : S_OK;
    });
    ASSERT_EQ(hr, S_OK) << HResultText(hr);
  }

  // Valid only while site exists, that is between CreateWithSinks and TearDown.
  IDispatch* Dispatch() { return site->dispatch().get(); }

  // The engine inside the control, for raising events from test threads.
  Application& Engine() {
    // The local ComPtr goes at return, but the engine stays reachable because the site still holds
    // the control.
    ComPtr<IApplication> application;
    ComPtr<IUnknown>(site->control()).As(&application);
    // The cast depends on the control's IApplication pointer being the ApplicationControl object
    // itself.
    return static_cast<ApplicationControl*>(application.get())->engine();
  }

  // A worker that raises events through the engine's posters and notes the
  // step at which each poster returned.
  HANDLE RaiseOnWorker(std::vector<std::function<void(Application&)>> posts, std::vector<int>* returnedAt) {
    // The engine is looked up here rather than on the worker, because Engine() goes through site,
    // which the container thread owns.
    Application* engine = &Engine();
    // The caller must join the returned handle; the lambda uses this and returnedAt, which must
    // outlive the thread.
    return win::CreateThread([this, engine, posts = std::move(posts), returnedAt] {
      for (const auto& post : posts) {
        post(*engine);
        // Taking the step only after the poster returns lets a test check that it is later than
        // the sinks' returnedAt, which shows the worker waited for delivery.
        returnedAt->push_back(log->Step());
      }
      return DWORD{0};
    });
  }

  // Every COM call on the control goes through this thread; the sinks record its id as the thread
  // that delivered each event.
  ContainerThread container;
  // Shared with each RecordingSink, so the log lives as long as any sink.
  std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
  std::unique_ptr<ControlSite> site;
  // Keep the sinks alive after Advise; TearDown clears them.
  std::vector<ComPtr<ComObject<RecordingSink>>> sinks;
};

}  // namespace

// Covers what the control offers a container without activation: its interfaces, one COM identity,
// both connection points, name lookup and the type library's help texts.
TEST_F(EngineControl, AnswersItsInterfacesNamesAndHelpTexts) {
  CreateWithSinks(false);
  container.Call([&] {
    IUnknown* control = site->control();
    const IID answered[] = {IApplication::iid, IDispatch::iid, IOleObject::iid, IOleWindow::iid,
                            IOleInPlaceObject::iid, IViewObject::iid, IPersist::iid, IPersistPropertyBag::iid,
                            IConnectionPointContainer::iid};
    // The framework's other control interfaces are not offered.
    const IID refused[] = {IID_IViewObjectEx, IID_IViewObject2, IID_IOleInPlaceObjectWindowless,
                           IID_IOleInPlaceActiveObject, IID_IOleControl, IID_IPersistStreamInit,
                           IID_IPersistStorage, IID_ISpecifyPropertyPages, IID_IQuickActivate, IID_IDataObject,
                           IID_IProvideClassInfo, IID_IProvideClassInfo2};
    for (const IID& iid : answered) {
      ComPtr<IUnknown> asked;
      EXPECT_EQ(control->QueryInterface(iid, asked.PutVoid()), S_OK) << GuidToString(iid);
    }
    for (const IID& iid : refused) {
      ComPtr<IUnknown> asked;
      EXPECT_EQ(control->QueryInterface(iid, asked.PutVoid()), E_NOINTERFACE) << GuidToString(iid);
    }
    // One identity whichever interface is asked.
    ComPtr<IUnknown> viaDispatch = site->dispatch().As<IUnknown>();
    ComPtr<IUnknown> viaOle = ComPtr<IUnknown>(control).As<IOleObject>().As<IUnknown>();
    EXPECT_EQ(viaDispatch.get(), viaOle.get());

    ComPtr<IConnectionPointContainer> points = ComPtr<IUnknown>(control).As<IConnectionPointContainer>();
    ComPtr<IConnectionPoint> point;
    // Property notifications and the application's events each have their own connection point.
    EXPECT_EQ(points->FindConnectionPoint(IPropertyNotifySink::iid, point.Put()), S_OK);
    EXPECT_EQ(points->FindConnectionPoint(DIID__IApplicationEvents, point.Put()), S_OK);

    // Member and parameter names, without regard to case.
    std::u16string names[] = {u"getmenuinfo", u"plUpdateFileSize", u"BSTRLASTUPDATE"};
    // After the member name, GetIDsOfNames takes parameter names and gives their positions, so
    // "BSTRLASTUPDATE" gets 1 and "plUpdateFileSize" gets 4. These are the positions of the date
    // and size in the GetMenuInfo call further down.
    LPOLESTR pointers[] = {names[0].data(), names[1].data(), names[2].data()};
    DISPID ids[3] = {};
    ASSERT_EQ(Dispatch()->GetIDsOfNames(IID_NULL, pointers, 3, LOCALE_USER_DEFAULT, ids), S_OK);
    EXPECT_EQ(ids[0], kGetMenuInfo);
    EXPECT_EQ(ids[1], 4);
    EXPECT_EQ(ids[2], 1);
    std::u16string unknown = u"StartStreaming";
    LPOLESTR unknownName[] = {unknown.data()};
    // A name the interface lacks fails the whole lookup.
    EXPECT_EQ(Dispatch()->GetIDsOfNames(IID_NULL, unknownName, 1, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);

    ComPtr<ITypeInfo> typeInfo;
    // Index 0 is the only type info an IDispatch hands out.
    ASSERT_EQ(Dispatch()->GetTypeInfo(0, LOCALE_USER_DEFAULT, typeInfo.Put()), S_OK);
    Bstr doc;
    // MEMBERID_NIL asks for the interface's own help text rather than a member's.
    ASSERT_EQ(typeInfo->GetDocumentation(MEMBERID_NIL, nullptr, doc.Put(), nullptr, nullptr), S_OK);
    EXPECT_EQ(doc.utf8(), "IApplication Interface");
    // Texts are kept exactly, spacing included.
    ASSERT_EQ(typeInfo->GetDocumentation(kSetOutputFormat, nullptr, doc.Put(), nullptr, nullptr), S_OK);
    EXPECT_EQ(doc.utf8(), "Sets the output format for the decoded files.  1=MP3, 2=WMA");
    ASSERT_EQ(typeInfo->GetDocumentation(kAddExclusionArtist, nullptr, doc.Put(), nullptr, nullptr), S_OK);
    EXPECT_EQ(doc.utf8(), "Adds an artist name to the list of artists that will not be recorded. ");
  });
}

TEST_F(EngineControl, MethodsCalledByNameReachTheEngine) {
  CreateWithSinks(true);
  // A file put in the folder beforehand must still be there after SetWorkingDirectory (checked
  // below).
  const std::string work = TestFolder("methods");
  std::ofstream(work + "/mine.mp3") << "user music";
  const Bstr workText(work), records("/music/records"), artist("Some Artist"), other("Other");

  struct Call {
    const char* name;
    std::vector<VARIANT> arguments;
    DISPID dispid;
  };
  // AddInclusionArtist is called twice with one name to show that duplicates are both kept.
  // ClearExclusionArtists then removes the one exclusion just added.
  const Call calls[] = {
      {"SetWorkingDirectory", {Text(workText)}, kSetWorkingDirectory},
      {"SetRewindCacheEnabled", {Number(-1), Number(250)}, kSetRewindCacheEnabled},
      {"SetOutputFormat", {Number(2)}, kSetOutputFormat},
      {"SetRecordDirectory", {Text(records)}, kSetRecordDirectory},
      {"SetRecordEnabled", {Number(-1)}, kSetRecordEnabled},
      {"CaptureCurrentTrack", {}, kCaptureCurrentTrack},
      {"AddInclusionArtist", {Text(artist)}, kAddInclusionArtist},
      {"AddInclusionArtist", {Text(artist)}, kAddInclusionArtist},
      {"AddExclusionArtist", {Text(other)}, kAddExclusionArtist},
      {"ClearExclusionArtists", {}, kClearExclusionArtists},
      {"StopStream", {}, kStopStream},
  };
  container.Call([&] {
    for (const Call& call : calls) {
      DISPID dispid = 0;
      // The DISPID that name lookup produced is checked against the constant the engine's headers
      // give for that member.
      EXPECT_EQ(CallByName(Dispatch(), call.name, call.arguments, &dispid), S_OK) << call.name;
      EXPECT_EQ(dispid, call.dispid) << call.name;
    }
    // A number given as text is taken as the number; a missing argument is refused.
    const Bstr five("5");
    // "5" is converted to the number before the call; this is also the last output format set.
    EXPECT_EQ(CallByName(Dispatch(), "SetOutputFormat", {Text(five)}), S_OK);
    EXPECT_EQ(CallByName(Dispatch(), "SetOutputFormat", {}), DISP_E_BADPARAMCOUNT);
  });

  Application& engine = Engine();
  // The fields are read under the engine's own lock, because its threads may touch them too.
  win::Lock lock(engine.m_cs);
  // The engine adds a trailing slash: the work folder "/tmp/application_control_methods" becomes
  // ".../application_control_methods/".
  EXPECT_EQ(engine.m_strWorkingDir, work + "/");
  EXPECT_TRUE(std::filesystem::exists(work + "/mine.mp3"));
  EXPECT_EQ(engine.m_bRewindCache, -1);
  EXPECT_EQ(engine.m_lMaxRewindSpaceMB, 250);
  // After format 2 and then "5", the MP3 flag reads 0.
  EXPECT_EQ(engine.m_bOutputMP3, 0);
  EXPECT_EQ(engine.m_strRecordDir, "/music/records/");
  EXPECT_EQ(engine.m_bRecord, -1);
  // CaptureCurrentTrack stores 1, unlike the -1 the flag setters keep.
  EXPECT_EQ(engine.m_bCaptureTrack, 1);
  EXPECT_EQ(engine.m_aInclusionArtists, (std::vector<std::string>{"Some Artist", "Some Artist"}));
  EXPECT_TRUE(engine.m_aExclusionArtists.empty());
}

// GetMenuInfo hands back through its by-reference outputs only what the
// service announced; the rest keeps what the caller put there.
TEST_F(EngineControl, GetMenuInfoWritesOnlyTheAnnouncedOutputs) {
  // No activation is needed because GetMenuInfo raises no event.
  CreateWithSinks(false);
  struct Case {
    std::string reply;  // "" = no service at all
    std::string file;
    LONG size;
  };
  // With both lines, both outputs are written. With the path alone, only the file is written. A
  // length with no path leaves both outputs untouched, just as no service at all does.
  const Case cases[] = {
      {"Tolvarine Menu UpdateFile: [/menus/update 7.txt]\nTolvarine Menu UpdateFile Length: [25000]\n",
       "/menus/update 7.txt", 25000},
      {"Tolvarine Menu UpdateFile: [/menus/only-path.txt]\n", "/menus/only-path.txt", 77},
      {"Tolvarine Menu UpdateFile Length: [123]\n", "before", 77},
      {"", "before", 77},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ScriptedStation> server;
    // A case with an empty reply gets no server, so the variable points at port 1.
    if (!c.reply.empty()) server = std::make_unique<ScriptedStation>(std::vector{Script().Send(HttpReply(c.reply))});
    // A port nothing listens on stands for an unreachable service.
    setenv("TOLVARINE_CATALOG_HOST", server ? HostOf(*server).c_str() : "127.0.0.1:1", 1);
    Bstr file("before");
    LONG size = 77;
    const Bstr id("installation-1"), date("2004-01-01 12:00:00");
    // The slot is handed over by reference, so the callee may put a new string in it. Adopt then
    // takes ownership of whatever string is left there, the old one or the new one.
    BSTR fileSlot = file.Detach();
    VARIANT fileOut;
    fileOut.vt = VT_BYREF | VT_BSTR;
    fileOut.pbstrVal = &fileSlot;
    VARIANT sizeOut;
    sizeOut.vt = VT_BYREF | VT_I4;
    sizeOut.plVal = &size;
    const HRESULT hr = container.Call([&] {
      // The arguments are listed in declaration order; CallByName reverses them for Invoke.
      return CallByName(Dispatch(), "GetMenuInfo", {Text(id), Text(date), Number(56), fileOut, sizeOut});
    });
    file = Bstr::Adopt(fileSlot);
    // Even with an unreachable service the call succeeds; only the outputs show what was received.
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(file.utf8(), c.file) << c.reply;
    EXPECT_EQ(size, c.size) << c.reply;
  }
  // Cleared so that later tests do not reach a server that no longer exists.
  unsetenv("TOLVARINE_CATALOG_HOST");
}

// Workers raise events at the same time; each event reaches both sinks on
// the container thread, in connection order, with its own arguments, and
// each worker goes on only after both sinks returned.
TEST_F(EngineControl, EventsOfWorkersReachBothSinksOnTheContainerThreadWhileTheWorkersWait) {
  CreateWithSinks(true);
  std::vector<int> firstReturns, secondReturns;
  // The two workers raise four and five different events, so each sink must log nine.
  HANDLE first = RaiseOnWorker(
      {[](Application& a) { a.FireNewMedia("Artist A", "Track A"); },
       [](Application& a) { a.FireNewStation("Station One", "http://one.example", 128); },
       [](Application& a) { a.FireHaveStationURL("http://one.example:8000/"); },
       [](Application& a) { a.FireConnectionDropped(); }},
      &firstReturns);
  HANDLE second = RaiseOnWorker(
      {[](Application& a) {
         a.FireFileCached("/cache/Artist B - Track B.mp3", "Artist B", "Track B", "Rock", "Station One", 215,
                          128000, 3440000);
       },
       [](Application& a) { a.FireFileDeleted("/cache/old.mp3"); },
       [](Application& a) { a.FireStationOffline(); },
       [](Application& a) { a.FireReceivingMenuUpdate(); },
       [](Application& a) { a.FireMenuUpdateComplete("/work/menuupdate.txt"); }},
      &secondReturns);
  // Both workers have finished here, so every event has been delivered or lost.
  win::JoinThread(first);
  win::JoinThread(second);

  const std::vector<ReceivedEvent> one = log->EventsOf(1);
  const std::vector<ReceivedEvent> two = log->EventsOf(2);
  ASSERT_EQ(one.size(), 9u);
  ASSERT_EQ(two.size(), 9u);

  struct Expected {
    DISPID dispid;
    std::vector<EventArgument> arguments;
    const std::vector<int>* returns;
    std::size_t index;
  };
  const Expected expected[] = {
      {kOnNewMedia, {"Artist A", "Track A"}, &firstReturns, 0},
      // The relay never ran: the port it would have tried first.
      {kOnNewStation, {"Station One", "http://one.example", 128, CRelayServer::kBasePort}, &firstReturns, 1},
      {kOnHaveStationURL, {"http://one.example:8000/"}, &firstReturns, 2},
      {kOnConnectionDropped, {}, &firstReturns, 3},
      {kOnFileCached,
       {"/cache/Artist B - Track B.mp3", "Artist B", "Track B", "Rock", "Station One", 215, 128000, 3440000},
       &secondReturns,
       0},
      {kOnFileDeleted, {"/cache/old.mp3"}, &secondReturns, 1},
      {kOnStationOffline, {}, &secondReturns, 2},
      {kOnReceivingMenuUpdate, {}, &secondReturns, 3},
      {kOnMenuUpdateComplete, {"/work/menuupdate.txt"}, &secondReturns, 4},
  };
  // For each worker, the step at which its previous poster returned; 0 before its first event.
  int previousOfWorker[2] = {0, 0};
  for (const Expected& e : expected) {
    // Each DISPID occurs once in these lists, so the first match is the only one.
    auto find = [&](const std::vector<ReceivedEvent>& events) {
      for (const auto& event : events) {
        if (event.dispid == e.dispid) return event;
      }
      ADD_FAILURE() << "event " << e.dispid << " missing";
      return ReceivedEvent{};
    };
    const ReceivedEvent a = find(one);
    const ReceivedEvent b = find(two);
    EXPECT_EQ(a.arguments, e.arguments) << e.dispid;
    EXPECT_EQ(b.arguments, e.arguments) << e.dispid;
    EXPECT_EQ(a.thread, container.threadId());
    EXPECT_EQ(b.thread, container.threadId());
    // Sink 1 finished before sink 2 started, so one event is not delivered to both sinks at once.
    EXPECT_LT(a.returnedAt, b.startedAt) << "connection order, despite the first sink's failure";
    // The worker's poster returned only after the second sink had returned.
    EXPECT_LT(b.returnedAt, e.returns->at(e.index)) << "the worker went on before the sinks returned";
    int& previous = previousOfWorker[e.returns == &firstReturns ? 0 : 1];
    // An event starts only after the previous poster of that worker returned, so one worker's
    // events neither overlap nor change order.
    EXPECT_GT(a.startedAt, previous) << "events of one worker in the order raised";
    previous = e.returns->at(e.index);
  }
}

TEST_F(EngineControl, WithoutAWindowEventsAreDroppedAndNoWorkerWaits) {
  CreateWithSinks(false);
  auto raiseAll = [&] {
    std::vector<int> returns;
    // All three events come from one worker, joined before the count is read.
    HANDLE worker = RaiseOnWorker({[](Application& a) { a.FireNewMedia("a", "t"); },
                                   [](Application& a) { a.FireFileCached("f", "a", "t", "g", "s", 1, 2, 3); },
                                   [](Application& a) { a.FireMenuUpdateComplete("m"); }},
                                  &returns);
    // The count is 3 only if each poster returned without any dispatch on the container thread.
    win::JoinThread(worker);  // the container thread is idle meanwhile
    return returns.size();
  };
  EXPECT_EQ(raiseAll(), 3u);  // never activated
  ASSERT_EQ(container.Call([&] {
    // The activation result is not checked; the test only needs the window gone after
    // deactivation.
    site->InPlaceActivate(RECT{0, 0, 10, 10});
    return site->InPlaceDeactivate();
  }),
            S_OK);
  EXPECT_EQ(raiseAll(), 3u);  // activated and deactivated again
  // Any message still queued would be dispatched here and logged, so an empty log shows nothing
  // was queued.
  container.Call([] { win::DispatchPendingMessages(); });
  EXPECT_TRUE(log->Events().empty());
}

TEST_F(EngineControl, DeactivationReleasesAWorkerWhoseEventIsStillQueued) {
  CreateWithSinks(true);
  // The whole test runs on the container thread, which dispatches no message while this lambda
  // runs.
  const bool released = container.Call([&] {
    std::vector<int> returns;
    HANDLE worker = RaiseOnWorker({[](Application& a) { a.FireNewMedia("queued", "never fired"); }}, &returns);
    const HWND window = site->ControlWindow();
    win::MSG msg;
    while (!win::PeekMessage(&msg, window, 0, 0, win::PM_NOREMOVE)) win::Sleep(1);
    // Without this releasing the waiting worker, the JoinThread below would block for ever, since
    // nothing here dispatches the queued event.
    site->InPlaceDeactivate();
    // Plain wait: nothing on this thread dispatches the queued event.
    win::JoinThread(worker);
    return returns.size() == 1;
  });
  EXPECT_TRUE(released);
  // Dispatching afterwards shows that the dropped event does not reach the sinks later either.
  container.Call([] { win::DispatchPendingMessages(); });
  EXPECT_TRUE(log->Events().empty());
}

// The player's handlers stop the stream from inside an engine event. The
// stream thread that raised that event waits for it, and StopStream waits for
// the stream thread: the stop releases it, and the finishing thread's event
// raised meanwhile is fired inside the stop's wait.
TEST_F(EngineControl, ASinkThatStopsTheStreamReleasesItsRaiserAndTheStopFiresEventsWhileItWaits) {
  CreateWithSinks(true);
  int stopReturnedAt = 0;
  // Only sink 1 reacts, and only to OnNewMedia, calling StopStream on the container thread while
  // the stream worker is still waiting inside FireNewMedia.
  sinks[0]->onEvent = [&](const ReceivedEvent& event) {
    if (event.dispid != kOnNewMedia) return;
    EXPECT_EQ(CallByName(Dispatch(), "StopStream", {}), S_OK);
    // Nonzero from here on, which is what the polling loop below waits for.
    stopReturnedAt = log->Step();
  };

  Application& engine = Engine();
  // The finisher and the stream worker both block on this handle; the test depends on StopStream
  // setting it.
  const HANDLE stop = engine.StreamStopEvent();
  std::vector<int> streamReturns;
  HANDLE finisherReady = win::CreateEvent(true, false);
  {
    // m_listTrackThreads and m_hStreamThread are written under the engine's lock, which guards
    // them.
    win::Lock lock(engine.m_cs);
    DWORD id = 0;
    // This thread's FireFileCached runs after StopStream set the handle and while StopStream waits
    // for the threads, so its event can only arrive if the stop keeps delivering events during
    // that wait.
    HANDLE finisher = engine.StartWorkerThread(
        [&engine, stop, finisherReady] {
          win::SetEvent(finisherReady);
          win::WaitForSingleObject(stop, win::INFINITE);
          engine.FireFileCached("/cache/last.mp3", "Artist", "Last", "Jazz", "Station", 60, 96000, 720000);
          return DWORD{0};
        },
        &id);
    // Listed as a track thread, so StopStream waits for it and empties the list (checked at the
    // end).
    engine.m_listTrackThreads.push_back(TrackThread{finisher, id});
    // The worker becomes the engine's stream thread, the thread StopStream waits for. It raises
    // OnNewMedia and then blocks on the stop handle.
    engine.m_hStreamThread = RaiseOnWorker(
        {[stop](Application& a) {
          a.FireNewMedia("Artist", "Next");
          win::WaitForSingleObject(stop, win::INFINITE);
        }},
        &streamReturns);
  }
  // The finisher must be running and waiting on the stop handle before the test goes on.
  win::WaitForSingleObject(finisherReady, win::INFINITE);

  // Wait (plainly) until the stop inside the sink has come back.
  while (container.Call([&] { return stopReturnedAt; }) == 0) win::Sleep(5);

  const std::vector<ReceivedEvent> events = log->EventsOf(1);
  // The log is in return order: OnFileCached is first because it was delivered inside the sink's
  // handling of OnNewMedia.
  ASSERT_EQ(events.size(), 2u);
  const ReceivedEvent& cached = events[0];  // returned first: it ran inside the other
  const ReceivedEvent& media = events[1];
  EXPECT_EQ(media.dispid, kOnNewMedia);
  EXPECT_EQ(cached.dispid, kOnFileCached);
  // Index 3 is the genre in FireFileCached's arguments (path, artist, title, genre, ...).
  EXPECT_EQ(StringArg(cached, 3), "Jazz");
  EXPECT_GT(cached.startedAt, media.startedAt);
  EXPECT_LT(cached.returnedAt, stopReturnedAt);
  // The stream worker's one poster returned, so the stop released it.
  EXPECT_EQ(streamReturns.size(), 1u);
  win::Lock lock(engine.m_cs);
  EXPECT_FALSE(engine.m_hStreamThread);
  EXPECT_TRUE(engine.m_listTrackThreads.empty());
}

// StartStream brings up the relay and the stream thread: the station's header
// comes back as OnNewStation with the port the relay really bound, its title
// as OnNewMedia, and StopStream ends the stream thread.
TEST_F(EngineControl, AStreamReportsItsStationWithTheRelaysPortAndStopsCleanly) {
  CreateWithSinks(true);
  using namespace icy_station;
  // With icy-metaint 16, the stream carries a metadata block after each 16 audio bytes, so the
  // script sends 16 bytes, the title block and 16 more. Hold keeps the connection open so the
  // stream does not end by itself.
  const std::string header =
      IcyHeader({{"icy-name", "Test FM"}, {"icy-url", "http://test.example"}, {"icy-br", "128"}, {"icy-metaint", "16"}});
  ScriptedStation station({Script()
                               .Send(header + AudioBytes(0, 16) + MetadataBlock(TitleText("Some Artist - Some Title")) +
                                     AudioBytes(16, 16))
                               .Hold()});
  const Bstr work(TestFolder("stream")), url(station.Url("/stream"));
  container.Call([&] {
    EXPECT_EQ(CallByName(Dispatch(), "SetWorkingDirectory", {Text(work)}), S_OK);
    EXPECT_EQ(CallByName(Dispatch(), "StartStream", {Text(url)}), S_OK);
  });
  // OnNewMedia carries the title, so once it arrives the station event has been logged too.
  auto heardTitle = [&] {
    for (const auto& event : log->EventsOf(2)) {
      if (event.dispid == kOnNewMedia) return true;
    }
    return false;
  };
  while (!heardTitle()) win::Sleep(5);

  const std::vector<ReceivedEvent> events = log->EventsOf(2);
  // The station event comes before the title, and as the first event at all.
  ASSERT_EQ(events[0].dispid, kOnNewStation);
  ASSERT_EQ(events[0].arguments.size(), 4u);
  EXPECT_EQ(StringArg(events[0], 0), "Test FM");
  EXPECT_EQ(StringArg(events[0], 1), "http://test.example");
  EXPECT_EQ(std::get<LONG>(events[0].arguments[2]), 128);
  const LONG port = std::get<LONG>(events[0].arguments[3]);
  // The fourth argument is the port the relay bound, and something must accept connections there.
  EXPECT_TRUE(Listening(port)) << port;

  container.Call([&] { EXPECT_EQ(CallByName(Dispatch(), "StopStream", {}), S_OK); });
  win::Lock lock(Engine().m_cs);
  // StopStream returns only after clearing the stream thread handle.
  EXPECT_FALSE(Engine().m_hStreamThread);
}

// A real catalog download thread: its events arrive on the container thread.
TEST_F(EngineControl, ADownloadThreadsEventsArriveOnTheContainerThread) {
  CreateWithSinks(true);
  const std::string work = TestFolder("download");
  // The body of 25000 bytes gives the download something to report progress on; its size is
  // checked against the saved file.
  ScriptedStation server({Script().Send(HttpReply(std::string(25000, 'm')))});
  setenv("TOLVARINE_CATALOG_HOST", HostOf(server).c_str(), 1);
  const Bstr workText(work), path("/menus/update file.txt");
  container.Call([&] {
    EXPECT_EQ(CallByName(Dispatch(), "SetWorkingDirectory", {Text(workText)}), S_OK);
    EXPECT_EQ(CallByName(Dispatch(), "DownloadMenuUpdate", {Text(path)}), S_OK);
  });
  // The download ends with OnMenuUpdateComplete, so waiting for it as the last event covers all
  // the rest.
  auto complete = [&] {
    const auto events = log->EventsOf(2);
    return !events.empty() && events.back().dispid == kOnMenuUpdateComplete;
  };
  while (!complete()) win::Sleep(5);
  unsetenv("TOLVARINE_CATALOG_HOST");

  const std::vector<ReceivedEvent> events = log->EventsOf(2);
  ASSERT_GE(events.size(), 2u);
  // The number of progress events is not fixed; at least one is required because the list holds
  // two or more events.
  for (std::size_t i = 0; i + 1 < events.size(); ++i) EXPECT_EQ(events[i].dispid, kOnReceivingMenuUpdate);
  // The file is saved as menuupdate.txt in the working folder, whatever name the requested path
  // had.
  EXPECT_EQ(events.back().arguments, (std::vector<EventArgument>{work + "/menuupdate.txt"}));
  for (const auto& event : events) EXPECT_EQ(event.thread, container.threadId());
  EXPECT_EQ(std::filesystem::file_size(work + "/menuupdate.txt"), 25000u);
}

// The library may go only when no control, class factory or server lock is
// left.
TEST_F(EngineControl, TheLibraryStaysWhileObjectsOrLocksRemain) {
  const ComponentLibrary* library = ComponentLibrary::Load(EngineLibraryPath());
  ASSERT_NE(library, nullptr);
  while (library->CanUnloadNow() != S_OK) win::Sleep(5);  // threads of earlier tests end by themselves

  ComPtr<IClassFactory> factory;
  // Just holding a class factory keeps the library from unloading.
  ASSERT_EQ(CoGetClassObject(CLSID_Application, CLSCTX_INPROC_SERVER, IClassFactory::iid, factory.PutVoid()), S_OK);
  EXPECT_EQ(library->CanUnloadNow(), S_FALSE);
  // After the lock, the only factory reference is released, so the lock alone must keep the
  // library.
  factory->LockServer(1);
  IClassFactory* lockedBy = factory.Detach();
  lockedBy->Release();
  EXPECT_EQ(library->CanUnloadNow(), S_FALSE);  // the lock alone
  // The unlock goes through a second factory object, and once that is released nothing is left.
  ASSERT_EQ(CoGetClassObject(CLSID_Application, CLSCTX_INPROC_SERVER, IClassFactory::iid, factory.PutVoid()), S_OK);
  factory->LockServer(0);
  factory.reset();
  EXPECT_EQ(library->CanUnloadNow(), S_OK);

  // A live control counts too, until the sinks and site are released on the container thread.
  CreateWithSinks(true);
  EXPECT_EQ(library->CanUnloadNow(), S_FALSE);
  container.Call([&] {
    sinks.clear();
    site.reset();
  });
  EXPECT_EQ(library->CanUnloadNow(), S_OK);
}

// A control that goes takes its station lookups and catalog downloads with
// it: they give up their exchanges with services that take their time, and
// the last release returns once they ended, so no engine thread outlives
// the program's close (the library could go at once).
TEST_F(EngineControl, ReleasingTheControlEndsItsLookupsAndDownloadsUnderWay) {
  const ComponentLibrary* library = ComponentLibrary::Load(EngineLibraryPath());
  ASSERT_NE(library, nullptr);
  while (library->CanUnloadNow() != S_OK) win::Sleep(5);  // threads of earlier tests end by themselves

  CreateWithSinks(true);
  // Both servers hold their reply until the gate opens, so the lookup and the download are still
  // mid-exchange when the control goes.
  ScriptedStation directory({Script().WaitForGate().Send(HttpReply("no such station"))});
  ScriptedStation catalog({Script().WaitForGate().Send(HttpReply("catalog"))});
  setenv("TOLVARINE_DIRECTORY_HOST", HostOf(directory).c_str(), 1);
  setenv("TOLVARINE_CATALOG_HOST", HostOf(catalog).c_str(), 1);
  const Bstr work(TestFolder("release")), path("/menus/update.txt"), station("Slow Station");
  container.Call([&] {
    EXPECT_EQ(CallByName(Dispatch(), "SetWorkingDirectory", {Text(work)}), S_OK);
    EXPECT_EQ(CallByName(Dispatch(), "RequestStationURL", {Text(station), Number(128)}), S_OK);
    EXPECT_EQ(CallByName(Dispatch(), "DownloadMenuUpdate", {Text(path)}), S_OK);
  });
  while (directory.Connections() == 0 || catalog.Connections() == 0) win::Sleep(5);
  container.Call([&] {
    sinks.clear();
    site.reset();
  });
  // Checked right after the release with no waiting, so the engine's threads must already have
  // ended.
  EXPECT_EQ(library->CanUnloadNow(), S_OK);

  // The gates open only after the release; the late replies find no thread to read them.
  directory.OpenGate();
  catalog.OpenGate();
  unsetenv("TOLVARINE_DIRECTORY_HOST");
  unsetenv("TOLVARINE_CATALOG_HOST");
  EXPECT_TRUE(log->Events().empty());  // their events found no control
}

TEST_F(EngineControl, DrawsARectangleOverTheBoundsAndItsNameCentred) {
  CreateWithSinks(true);
  // The second rectangle checks integer centring: (3 + 10) / 2 = 6 and (5 + 12) / 2 = 8.
  const RECTL bounds[] = {{0, 0, 200, 40}, {3, 5, 10, 12}};
  for (const RECTL& rect : bounds) {
    Canvas canvas;
    // Draw goes through the site on the container thread and records onto the canvas instead of
    // painting.
    ASSERT_EQ(container.Call([&] { return site->Draw(&canvas, rect); }), S_OK);
    // Exactly two operations: the frame first, then the name.
    ASSERT_EQ(canvas.operations().size(), 2u);
    const DrawOperation& box = canvas.operations()[0];
    const DrawOperation& text = canvas.operations()[1];
    EXPECT_EQ(box.kind, DrawOperation::Kind::Rectangle);
    EXPECT_EQ(box.rect, rect);
    EXPECT_EQ(text.kind, DrawOperation::Kind::Text);
    // The text drawn is the control's version-independent name, not a caption the container chose.
    EXPECT_EQ(text.text, "TolvarineStream.Application");
    EXPECT_EQ(text.textAlign, TA_CENTER | TA_BASELINE);
    EXPECT_EQ(text.point.x, (rect.left + rect.right) / 2);
    EXPECT_EQ(text.point.y, (rect.top + rect.bottom) / 2);
  }
}
