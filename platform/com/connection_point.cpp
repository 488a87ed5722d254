/*
 * Implements connection points and their container: each ConnectionPoint keeps its sinks in
 * cookie-tagged slots under a mutex, and both enumerators hand out snapshots taken when they were
 * made. Sinks are released outside the lock, since a release may run sink code that calls back in.
 * A point counts its references on its owner, so the owner stays alive while any point is held.
 */
#include "platform/com/connection_point.h"

#include "platform/com/object.h"

#include <algorithm>

namespace com {
namespace {

// Enumerates a snapshot of items; `Item` is what Next hands out (each with a
// new reference), `Interface` the enumerator interface.
template <class Interface, class Item>
class Enumerator : public Interface {
 public:
  // The snapshot holds its own reference to each item for as long as the enumerator lives, and the
  // destructor drops them.
  explicit Enumerator(std::vector<Item> items) : items_(std::move(items)) {
    for (Item& item : items_) AddRefItem(item);
  }
  ~Enumerator() override {
    for (Item& item : items_) ReleaseItem(item);
  }

  HRESULT InternalQueryInterface(REFIID riid, void** ppv) { return QueryInterfaceOf<Interface>(this, riid, ppv); }

  HRESULT Next(ULONG count, Item* out, ULONG* fetched) override {
    // fetched may be null only when asking for a single item.
    if (!out || (count > 1 && !fetched)) return E_POINTER;
    ULONG taken = 0;
    while (taken < count && position_ < items_.size()) {
      out[taken] = items_[position_++];
      AddRefItem(out[taken++]);
    }
    if (fetched) *fetched = taken;
    // Getting fewer than asked gives S_FALSE: with 3 items at position 2, Next(2) hands out one
    // item and returns S_FALSE.
    return taken == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    const std::size_t left = items_.size() - position_;
    // Clamps at the end, so position_ stays within items_.size().
    position_ += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT Clone(Interface** out) override {
    if (!out) return E_POINTER;
    // The copy takes fresh references through the constructor and starts at the same position as
    // this one.
    auto copy = MakeObject<Enumerator>(items_);
    copy->position_ = position_;
    *out = copy.Detach();
    return S_OK;
  }

 private:
  static void AddRefItem(CONNECTDATA& item) { item.pUnk->AddRef(); }
  static void ReleaseItem(CONNECTDATA& item) { item.pUnk->Release(); }
  static void AddRefItem(IConnectionPoint*& item) { item->AddRef(); }
  static void ReleaseItem(IConnectionPoint*& item) { item->Release(); }

  std::vector<Item> items_;
  std::size_t position_ = 0;
};

}  // namespace

ConnectionPoint::ConnectionPoint(IConnectionPointContainer* owner, const IID& iid, std::size_t limit)
    : owner_(owner), iid_(iid), limit_(limit) {}

ConnectionPoint::~ConnectionPoint() { UnadviseAll(); }

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
  return QueryInterfaceOf<IConnectionPoint>(this, riid, ppv);
}

ULONG ConnectionPoint::AddRef() { return owner_->AddRef(); }

ULONG ConnectionPoint::Release() { return owner_->Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* piid) {
  if (!piid) return E_POINTER;
  *piid = iid_;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
  return CopyOut(owner_, out);
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  void* events = nullptr;
  // The slot holds the reference this QueryInterface returns, not the caller's pointer, and that
  // interface is what GetAt hands out.
  if (FAILED(sink->QueryInterface(iid_, &events)) || !events) return CONNECT_E_CANNOTCONNECT;
  std::lock_guard lock(mutex_);
  // Only occupied slots count toward the limit, so emptied slots make room again.
  const auto connected = std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.sink; });
  if (limit_ != 0 && static_cast<std::size_t>(connected) >= limit_) {
    static_cast<IUnknown*>(events)->Release();
    return CONNECT_E_ADVISELIMIT;
  }
  // Cookies are never reused, so a stale cookie cannot cut another sink's connection.
  const Slot slot{static_cast<IUnknown*>(events), nextCookie_++};
  // Reusing the first empty slot keeps every other connection at its index.
  auto empty = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.sink; });
  if (empty != slots_.end()) {
    *empty = slot;
  } else {
    slots_.push_back(slot);
  }
  *cookie = slot.cookie;
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
  IUnknown* sink = nullptr;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(slots_.begin(), slots_.end(),
                           [cookie](const Slot& s) { return s.sink && s.cookie == cookie; });
    if (cookie == 0 || it == slots_.end()) return CONNECT_E_NOCONNECTION;
    sink = it->sink;
    *it = Slot{};
  }
  sink->Release();  // outside the lock: the sink may end and call back
  return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** out) {
  if (!out) return E_POINTER;
  std::vector<CONNECTDATA> items;
  {
    std::lock_guard lock(mutex_);
    for (const Slot& slot : slots_) {
      if (slot.sink) items.push_back(CONNECTDATA{slot.sink, slot.cookie});
    }
  }
  *out = MakeObject<Enumerator<IEnumConnections, CONNECTDATA>>(std::move(items)).Detach();
  return S_OK;
}

// This counts empty slots too; a firing loop runs over 0..GetSize()-1 and skips the null results
// GetAt gives for empty slots.
int ConnectionPoint::GetSize() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(slots_.size());
}

ComPtr<IUnknown> ConnectionPoint::GetAt(int index) const {
  std::lock_guard lock(mutex_);
  if (index < 0 || static_cast<std::size_t>(index) >= slots_.size()) return nullptr;
  // Returns a new reference; an empty slot gives a null ComPtr.
  return ComPtr<IUnknown>(slots_[index].sink);
}

void ConnectionPoint::UnadviseAll() {
  std::vector<Slot> slots;
  {
    std::lock_guard lock(mutex_);
    // Swapping leaves the point with no slots before any sink is released.
    slots.swap(slots_);
  }
  for (const Slot& slot : slots) {
    if (slot.sink) slot.sink->Release();
  }
}

HRESULT ConnectionPointContainerImpl::EnumConnectionPoints(IEnumConnectionPoints** out) {
  if (!out) return E_POINTER;
  std::vector<IConnectionPoint*> items(points_.begin(), points_.end());
  *out = MakeObject<Enumerator<IEnumConnectionPoints, IConnectionPoint*>>(std::move(items)).Detach();
  return S_OK;
}

HRESULT ConnectionPointContainerImpl::FindConnectionPoint(REFIID riid, IConnectionPoint** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (ConnectionPoint* point : points_) {
    // The first point with a matching interface wins, and CopyOut adds the reference the caller
    // releases.
    if (point->connectionIid() == riid) return CopyOut<IConnectionPoint>(point, out);
  }
  return CONNECT_E_NOCONNECTION;
}

}  // namespace com
