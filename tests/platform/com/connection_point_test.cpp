/*
 * Tests the connection point helpers against a small Source with two points; the second takes one
 * sink only. RecordingSink objects record each dispatched call as the DISPID followed by its
 * arguments, and can be made to fail every call. The tests cover firing order and the count of
 * sinks called, how Unadvise leaves a hole that a later Advise fills, the refusal of wrong
 * interfaces and of sinks beyond a limit, and the enumeration of points and connections.
 */
#include "platform/com/connection_point.h"
#include "platform/com/event_firing.h"

#include "tests/platform/com/recording_sink.h"

#include <gtest/gtest.h>

using namespace com;

namespace {

// The two IIDs differ only in their last digit, one for each point.
constexpr IID kEvents = MakeGuid("{E0E0E0E0-0000-1111-2222-333344445555}");
constexpr IID kOtherEvents = MakeGuid("{E0E0E0E0-0000-1111-2222-333344445556}");

// An object with two connection points, the second allowing one sink.
class Source : public ConnectionPointContainerImpl {
 public:
  // The points are registered in this order, and EnumConnectionPoints returns them in the same
  // order.
  Source() {
    AddConnectionPoint(&events);
    AddConnectionPoint(&single);
  }
  HRESULT InternalQueryInterface(REFIID riid, void** ppv) {
    return QueryInterfaceOf<IConnectionPointContainer>(this, riid, ppv);
  }

  // Members are initialised before the constructor body runs, so AddConnectionPoint receives fully
  // built points.
  ConnectionPoint events{this, kEvents};
  ConnectionPoint single{this, kOtherEvents, 1};
};

}  // namespace

TEST(ConnectionPoint, TwoSinksReceiveEachEventInConnectionOrder) {
  auto source = MakeObject<Source>();
  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(source->FindConnectionPoint(kEvents, point.Put()), S_OK);

  // The first sink fails every call: the second is called all the same.
  auto failing = MakeObject<RecordingSink>(kEvents, E_FAIL);
  auto second = MakeObject<RecordingSink>(kEvents);
  std::vector<int> order;
  failing->onCall = [&] { order.push_back(1); };
  second->onCall = [&] { order.push_back(2); };
  DWORD firstCookie = 0;
  DWORD secondCookie = 0;
  // Each sink gets its own cookie, so each can be cut on its own.
  ASSERT_EQ(point->Advise(static_cast<IDispatch*>(failing.get()), &firstCookie), S_OK);
  ASSERT_EQ(point->Advise(static_cast<IDispatch*>(second.get()), &secondCookie), S_OK);
  EXPECT_NE(firstCookie, secondCookie);

  // FireDispatchEvent returns the number of sinks it called: here 2, even though the first
  // returned E_FAIL.
  EXPECT_EQ(FireDispatchEvent(source->events, 3, {Variant("Artist"), Variant(LONG{128})}), 2);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(failing->calls, std::vector<std::string>{"3:Artist|128"});
  EXPECT_EQ(second->calls, std::vector<std::string>{"3:Artist|128"});
}

TEST(ConnectionPoint, UnadvisedSlotStaysEmptyAndLaterSlotsKeepTheirIndex) {
  auto source = MakeObject<Source>();
  auto a = MakeObject<RecordingSink>(kEvents);
  auto b = MakeObject<RecordingSink>(kEvents);
  auto c = MakeObject<RecordingSink>(kEvents);
  DWORD cookieA = 0, cookieB = 0, cookieC = 0;
  ASSERT_EQ(source->events.Advise(static_cast<IDispatch*>(a.get()), &cookieA), S_OK);
  ASSERT_EQ(source->events.Advise(static_cast<IDispatch*>(b.get()), &cookieB), S_OK);

  // Cutting the first sink empties slot 0 instead of moving b down, so the size stays 2 and a read
  // past the end gives an empty pointer.
  ASSERT_EQ(source->events.Unadvise(cookieA), S_OK);
  EXPECT_EQ(source->events.GetSize(), 2);
  EXPECT_FALSE(source->events.GetAt(0));
  EXPECT_EQ(source->events.GetAt(1).get(), static_cast<IUnknown*>(static_cast<IDispatch*>(b.get())));
  EXPECT_FALSE(source->events.GetAt(2));
  // Only b is left, so 1 sink is called.
  EXPECT_EQ(FireDispatchEvent(source->events, 1, {}), 1);
  EXPECT_TRUE(a->calls.empty());

  // A stale cookie cuts nothing, not even the sink that took its slot again.
  ASSERT_EQ(source->events.Advise(static_cast<IDispatch*>(c.get()), &cookieC), S_OK);
  // The new sink c takes the empty slot 0.
  EXPECT_EQ(source->events.GetAt(0).get(), static_cast<IUnknown*>(static_cast<IDispatch*>(c.get())));
  // Cookie A names the slot that c now holds, yet Unadvise refuses it, so a cookie is more than a
  // slot index; 0 is refused as well.
  EXPECT_EQ(source->events.Unadvise(cookieA), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(source->events.Unadvise(0), CONNECT_E_NOCONNECTION);
  // b and c are both called.
  EXPECT_EQ(FireDispatchEvent(source->events, 1, {}), 2);
}

TEST(ConnectionPoint, RefusesSinksOfOtherInterfacesAndBeyondTheLimit) {
  auto source = MakeObject<Source>();
  auto wrong = MakeObject<RecordingSink>(kOtherEvents);
  auto right = MakeObject<RecordingSink>(kOtherEvents);
  DWORD cookie = 0;
  // events takes only sinks of kEvents, so a sink of kOtherEvents is refused.
  EXPECT_EQ(source->events.Advise(static_cast<IDispatch*>(wrong.get()), &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(source->single.Advise(static_cast<IDispatch*>(right.get()), &cookie), S_OK);
  DWORD second = 0;
  // single holds one sink; a second one is refused until the first is cut.
  EXPECT_EQ(source->single.Advise(static_cast<IDispatch*>(wrong.get()), &second), CONNECT_E_ADVISELIMIT);
  ASSERT_EQ(source->single.Unadvise(cookie), S_OK);
  EXPECT_EQ(source->single.Advise(static_cast<IDispatch*>(wrong.get()), &second), S_OK);
}

TEST(ConnectionPoint, ContainerFindsAndListsItsPoints) {
  auto source = MakeObject<Source>();
  ComPtr<IConnectionPoint> point;
  // An IID that no point serves gives CONNECT_E_NOCONNECTION.
  EXPECT_EQ(source->FindConnectionPoint(MakeGuid("{00000000-0000-0000-0000-000000000001}"), point.Put()),
            CONNECT_E_NOCONNECTION);

  ComPtr<IEnumConnectionPoints> points;
  ASSERT_EQ(source->EnumConnectionPoints(points.Put()), S_OK);
  IConnectionPoint* found[3] = {};
  ULONG fetched = 0;
  // Asking for 3 when only 2 points exist returns S_FALSE with fetched set to 2, and found[2]
  // stays null.
  EXPECT_EQ(points->Next(3, found, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  IID iid;
  found[1]->GetConnectionInterface(&iid);
  EXPECT_EQ(iid, kOtherEvents);
  ComPtr<IConnectionPointContainer> back;
  ASSERT_EQ(found[0]->GetConnectionPointContainer(back.Put()), S_OK);
  EXPECT_EQ(back.get(), static_cast<IConnectionPointContainer*>(source.get()));
  // Next hands out each point with a reference, which the test releases here.
  for (ULONG i = 0; i < fetched; ++i) found[i]->Release();

  // The connections of a point, each handed out with a reference.
  auto sink = MakeObject<RecordingSink>(kEvents);
  DWORD cookie = 0;
  ASSERT_EQ(source->events.Advise(static_cast<IDispatch*>(sink.get()), &cookie), S_OK);
  ComPtr<IEnumConnections> connections;
  ASSERT_EQ(source->events.EnumConnections(connections.Put()), S_OK);
  CONNECTDATA data;
  ASSERT_EQ(connections->Next(1, &data, nullptr), S_OK);
  EXPECT_EQ(data.dwCookie, cookie);
  // Each CONNECTDATA carries a reference to its sink, which the caller releases.
  data.pUnk->Release();
  // There is one connection only, so the second Next reports S_FALSE.
  EXPECT_EQ(connections->Next(1, &data, nullptr), S_FALSE);
}
