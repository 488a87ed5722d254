/*
 * Hosts the test library's control in a ControlSite, the way a program embeds a control. The
 * fixture loads the component library and registers it in the registry of this test, and each test
 * then creates the control by ProgID. The tests follow activation and the control's window on the
 * container thread, the extent saved to a property bag and loaded again, drawing onto a recording
 * Canvas, and the set of interfaces the control answers.
 */
#include "platform/com/component_library.h"
#include "platform/com/control_site.h"
#include "platform/com/property_bag.h"
#include "platform/win/message_queue.h"
#include "platform/win/thread.h"

#include "tests/platform/com/component_fixture.h"
#include "tests/platform/com/recording_sink.h"
#include "tests/platform/com/test_component.h"

using namespace com;

namespace {

// A container hosting the test library's control, created by ProgID through
// the registry as a program would.
class ControlSiteTest : public ComponentTest {
 protected:
  // The base SetUp has already pointed XDG_DATA_HOME at a fresh folder, so registerServer writes
  // the entries that CreateControl looks up by ProgID there.
  void SetUp() override {
    ComponentTest::SetUp();
    library_ = ComponentLibrary::Load(ComponentPath());
    ASSERT_NE(library_, nullptr);
    ASSERT_EQ(library_->registerServer(), S_OK);
  }

  // Kept so the tests can ask CanUnloadNow.
  const ComponentLibrary* library_ = nullptr;
};

// A 200 by 40 rectangle at the origin, used for each activation.
constexpr RECT kPosition{0, 0, 200, 40};

}  // namespace

TEST_F(ControlSiteTest, ActivatedControlGetsAWindowOnTheContainerThread) {
  ControlSite site;
  ASSERT_EQ(site.CreateControl(widget::kProgId), S_OK);
  // The control exists after CreateControl, but it has no window until InPlaceActivate.
  EXPECT_EQ(site.ControlWindow(), 0u);  // no window before activation

  auto first = MakeObject<RecordingSink>(widget::kDiidWidgetEvents);
  auto second = MakeObject<RecordingSink>(widget::kDiidWidgetEvents);
  DWORD cookie1 = 0, cookie2 = 0;
  ASSERT_EQ(site.Advise(widget::kDiidWidgetEvents, static_cast<IDispatch*>(first.get()), &cookie1), S_OK);
  ASSERT_EQ(site.Advise(widget::kDiidWidgetEvents, static_cast<IDispatch*>(second.get()), &cookie2), S_OK);

  ASSERT_EQ(site.InPlaceActivate(kPosition), S_OK);
  const HWND window = site.ControlWindow();
  ASSERT_NE(window, 0u);
  // The window belongs to the thread that activated it, which is the test's own thread.
  EXPECT_EQ(win::GetWindowThreadId(window), win::GetCurrentThreadId());

  // A worker posts to the control's window; the control handles the messages
  // (and fires its event) only when the container's thread dispatches them.
  win::HANDLE worker = win::CreateThread([window]() -> DWORD {
    // Posts pings 1 and 2; the thread exits with 0 only when both posts succeed.
    return win::PostMessage(window, widget::kPingMessage, 1, 0) && win::PostMessage(window, widget::kPingMessage, 2, 0)
               ? 0
               : 1;
  });
  // Joining first means both messages are queued before anything is dispatched, so the check for
  // no calls below shows that posting alone fires nothing.
  win::JoinThread(worker);
  DWORD code = 1;
  ASSERT_TRUE(win::GetExitCodeThread(worker, &code));
  ASSERT_EQ(code, 0u);
  EXPECT_TRUE(first->calls.empty());
  // Dispatching on this thread makes the control fire one event per ping. Both sinks record
  // "1:n|ping" in the order posted, and every call runs on the container thread.
  win::DispatchPendingMessages();
  EXPECT_EQ(first->calls, (std::vector<std::string>{"1:1|ping", "1:2|ping"}));
  EXPECT_EQ(second->calls, first->calls);
  EXPECT_EQ(first->threads, (std::vector<DWORD>{win::GetCurrentThreadId(), win::GetCurrentThreadId()}));

  ASSERT_EQ(site.Unadvise(widget::kDiidWidgetEvents, cookie1), S_OK);
  // Deactivation destroys the window, so a post to the old handle fails.
  ASSERT_EQ(site.InPlaceDeactivate(), S_OK);
  EXPECT_FALSE(win::IsWindow(window));
  EXPECT_EQ(site.ControlWindow(), 0u);
  EXPECT_FALSE(win::PostMessage(window, widget::kPingMessage, 3, 0));

  // Activating again gives a new window.
  ASSERT_EQ(site.InPlaceActivate(kPosition), S_OK);
  // A new activation makes a new window. The first sink, cut above, receives nothing more, while
  // the second records ping 4.
  ASSERT_NE(site.ControlWindow(), 0u);
  ASSERT_TRUE(win::PostMessage(site.ControlWindow(), widget::kPingMessage, 4, 0));
  win::DispatchPendingMessages();
  EXPECT_EQ(first->calls.size(), 2u);  // unadvised
  EXPECT_EQ(second->calls.back(), "1:4|ping");

  const HWND last = site.ControlWindow();
  // Destroy releases the control, after which the library reports that it can unload.
  site.Destroy();
  EXPECT_FALSE(win::IsWindow(last));
  EXPECT_EQ(library_->CanUnloadNow(), S_OK);  // the control is gone
}

TEST_F(ControlSiteTest, ExtentIsSavedAsUnsignedAndLoadedAgain) {
  auto bag = MakePropertyBag();
  {
    ControlSite site;
    ASSERT_EQ(site.CreateControl(widget::kProgId), S_OK);
    // SaveState writes the extent as the properties _cx and _cy.
    ASSERT_EQ(site.SetExtent(SIZEL{4233, 1058}), S_OK);
    ASSERT_EQ(site.SaveState(bag.get()), S_OK);
  }
  const auto cx = bag->Get("_cx");
  const auto cy = bag->Get("_cy");
  ASSERT_TRUE(cx && cy);
  // The values are stored as unsigned 32-bit numbers, VT_UI4.
  EXPECT_EQ(cx->vt, VT_UI4);
  EXPECT_EQ(cx->ulVal, 4233u);
  EXPECT_EQ(cy->ulVal, 1058u);

  ControlSite reloaded;
  // Passing the bag to CreateControl loads the saved state into the new control.
  ASSERT_EQ(reloaded.CreateControl(widget::kProgId, bag.get()), S_OK);
  SIZEL extent;
  ASSERT_EQ(reloaded.GetExtent(&extent), S_OK);
  EXPECT_EQ(extent, (SIZEL{4233, 1058}));

  // Text written by hand loads as well; a value that is no number refuses the load.
  auto text = MakePropertyBag();
  // Values given as text are converted to numbers when the state is loaded.
  text->Set("_cx", Variant("300"));
  text->Set("_cy", Variant("200"));
  ControlSite fromText;
  ASSERT_EQ(fromText.CreateControl(widget::kProgId, text.get()), S_OK);
  ASSERT_EQ(fromText.GetExtent(&extent), S_OK);
  EXPECT_EQ(extent, (SIZEL{300, 200}));

  text->Set("_cy", Variant("tall"));
  ControlSite broken;
  // A value that is no number makes the whole creation fail with the conversion's error,
  // DISP_E_TYPEMISMATCH.
  EXPECT_EQ(broken.CreateControl(widget::kProgId, text.get()), DISP_E_TYPEMISMATCH);
}

TEST_F(ControlSiteTest, ControlDrawsOnTheContainersCanvas) {
  ControlSite site;
  ASSERT_EQ(site.CreateControl(widget::kProgId), S_OK);
  Canvas canvas;
  canvas.pen = Pen{RGB(255, 0, 0), 2};
  canvas.brush = Brush{RGB(0, 0, 255)};
  // Draw gives the container's pen and brush to the control, and the control's box uses them
  // unchanged.
  ASSERT_EQ(site.Draw(&canvas, RECTL{10, 20, 111, 61}), S_OK);

  ASSERT_EQ(canvas.operations().size(), 2u);
  const DrawOperation& box = canvas.operations()[0];
  EXPECT_EQ(box.kind, DrawOperation::Kind::Rectangle);
  EXPECT_EQ(box.rect, (RECT{10, 20, 111, 61}));
  EXPECT_EQ(box.pen, (Pen{RGB(255, 0, 0), 2}));
  EXPECT_EQ(box.brush.color, RGB(0, 0, 255));
  const DrawOperation& text = canvas.operations()[1];
  EXPECT_EQ(text.kind, DrawOperation::Kind::Text);
  EXPECT_EQ(text.text, "ComTest.Widget");
  // The centre of 10 to 111 is 121 / 2 = 60, and of 20 to 61 it is 81 / 2 = 40, both rounded down
  // by integer division.
  EXPECT_EQ(text.point.x, 60);  // integer halves
  EXPECT_EQ(text.point.y, 40);
  // The text is centred across and stands on its baseline.
  EXPECT_EQ(text.textAlign, TA_CENTER | TA_BASELINE);
}

TEST_F(ControlSiteTest, ControlAnswersOnlyTheHostingInterfaces) {
  ControlSite site;
  ASSERT_EQ(site.CreateControl(widget::kProgId), S_OK);
  struct Case {
    IID iid;
    const char* name;
    bool answered;
  };
  // Ten interfaces are answered and twelve are refused.
  const Case cases[] = {
      {IID_IUnknown, "IUnknown", true},
      {IID_IDispatch, "IDispatch", true},
      {widget::kIidWidget, "IWidget", true},
      {IID_IOleObject, "IOleObject", true},
      {IID_IOleWindow, "IOleWindow", true},
      {IID_IOleInPlaceObject, "IOleInPlaceObject", true},
      {IID_IViewObject, "IViewObject", true},
      {IID_IPersist, "IPersist", true},
      {IID_IPersistPropertyBag, "IPersistPropertyBag", true},
      {IID_IConnectionPointContainer, "IConnectionPointContainer", true},
      {IID_IViewObject2, "IViewObject2", false},
      {IID_IViewObjectEx, "IViewObjectEx", false},
      {IID_IOleInPlaceObjectWindowless, "IOleInPlaceObjectWindowless", false},
      {IID_IOleInPlaceActiveObject, "IOleInPlaceActiveObject", false},
      {IID_IOleControl, "IOleControl", false},
      {IID_IPersistStreamInit, "IPersistStreamInit", false},
      {IID_IPersistStorage, "IPersistStorage", false},
      {IID_ISpecifyPropertyPages, "ISpecifyPropertyPages", false},
      {IID_IQuickActivate, "IQuickActivate", false},
      {IID_IDataObject, "IDataObject", false},
      {IID_IProvideClassInfo, "IProvideClassInfo", false},
      {IID_IProvideClassInfo2, "IProvideClassInfo2", false},
  };
  ComPtr<IUnknown> identity;
  // The IUnknown of the control is the identity that every answered interface must lead back to.
  ASSERT_EQ(site.control()->QueryInterface(IID_IUnknown, identity.PutVoid()), S_OK);
  for (const Case& c : cases) {
    ComPtr<IUnknown> answer;
    EXPECT_EQ(site.control()->QueryInterface(c.iid, answer.PutVoid()), c.answered ? S_OK : E_NOINTERFACE) << c.name;
    // A refused interface leaves answer empty, so the identity check is skipped for it.
    if (!c.answered) continue;
    // Every interface leads back to the same object.
    ComPtr<IUnknown> back;
    ASSERT_EQ(answer->QueryInterface(IID_IUnknown, back.PutVoid()), S_OK) << c.name;
    EXPECT_EQ(back.get(), identity.get()) << c.name;
  }

  // The control's connection points: property changes and its own events.
  ComPtr<IConnectionPointContainer> container = identity.As<IConnectionPointContainer>();
  // Both property change notification and the widget's own events must have a connection point.
  for (const IID& events : {IID_IPropertyNotifySink, widget::kDiidWidgetEvents}) {
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(events, point.Put()), S_OK);
  }
}
