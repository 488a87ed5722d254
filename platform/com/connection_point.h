// Connection points: how an object's callers connect the sinks that receive
// its events. Connections live in slots 0..n-1; Advise takes the first empty
// slot (or adds one) and hands out a cookie; Unadvise empties the slot, and
// later slots keep their index. The owner fires an event by reading the slot
// count once and taking the sink of each slot in turn (an empty slot yields
// nothing).
#pragma once

#include "platform/com/com_ptr.h"
#include "platform/com/unknown.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace com {

struct IConnectionPointContainer;
struct IConnectionPoint;

struct CONNECTDATA {
  IUnknown* pUnk = nullptr;
  DWORD dwCookie = 0;
};

struct IEnumConnections : IUnknown {
  static constexpr IID iid = MakeGuid("{B196B287-BAB4-101A-B69C-00AA00341D07}");
  // Each CONNECTDATA handed out holds a reference the caller releases.
  virtual HRESULT Next(ULONG count, CONNECTDATA* items, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnections** out) = 0;
};

struct IEnumConnectionPoints : IUnknown {
  static constexpr IID iid = MakeGuid("{B196B285-BAB4-101A-B69C-00AA00341D07}");
  virtual HRESULT Next(ULONG count, IConnectionPoint** items, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnectionPoints** out) = 0;
};

struct IConnectionPoint : IUnknown {
  static constexpr IID iid = MakeGuid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
  virtual HRESULT GetConnectionInterface(IID* piid) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) = 0;
  // The sink must answer QueryInterface for the connection's interface.
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  virtual HRESULT EnumConnections(IEnumConnections** out) = 0;
};

struct IConnectionPointContainer : IUnknown {
  static constexpr IID iid = MakeGuid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) = 0;
  virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** out) = 0;
};

inline constexpr const IID& IID_IConnectionPoint = IConnectionPoint::iid;
inline constexpr const IID& IID_IConnectionPointContainer = IConnectionPointContainer::iid;

// One connection point of an object. It lives inside its owner (a member) and
// counts its references on the owner.
class ConnectionPoint final : public IConnectionPoint {
 public:
  // `limit` 0 = any number of connections; otherwise Advise fails with
  // CONNECT_E_ADVISELIMIT once that many are connected.
  ConnectionPoint(IConnectionPointContainer* owner, const IID& iid, std::size_t limit = 0);
  ~ConnectionPoint() override;
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetConnectionInterface(IID* piid) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) override;
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;
  HRESULT EnumConnections(IEnumConnections** out) override;

  const IID& connectionIid() const { return iid_; }

  // For the owner: the number of slots, and the sink in one slot (the
  // interface the sink answered on Advise; empty for an empty slot).
  int GetSize() const;
  ComPtr<IUnknown> GetAt(int index) const;
  // Empties every slot (the owner goes away).
  void UnadviseAll();

 private:
  struct Slot {
    IUnknown* sink = nullptr;
    DWORD cookie = 0;
  };

  IConnectionPointContainer* owner_;
  IID iid_;
  std::size_t limit_;
  mutable std::mutex mutex_;
  std::vector<Slot> slots_;
  DWORD nextCookie_ = 1;
};

// IConnectionPointContainer over the connection points an object lists.
class ConnectionPointContainerImpl : public IConnectionPointContainer {
 public:
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override;
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** out) override;

 protected:
  // The object's connection points (members of the object), in order.
  void AddConnectionPoint(ConnectionPoint* point) { points_.push_back(point); }

 private:
  std::vector<ConnectionPoint*> points_;
};

}  // namespace com
