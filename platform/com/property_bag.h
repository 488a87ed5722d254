// A simple property bag: named values kept in memory, for saving and loading a
// control's state.
#pragma once

#include "platform/com/com_ptr.h"
#include "platform/com/names.h"
#include "platform/com/object.h"
#include "platform/com/ole.h"

#include <map>
#include <optional>
#include <string>

namespace com {

class PropertyBag : public IPropertyBag {
 public:
  HRESULT InternalQueryInterface(REFIID riid, void** ppv) {
    return QueryInterfaceOf<IPropertyBag>(this, riid, ppv);
  }

  HRESULT Read(LPCOLESTR name, VARIANT* value, IUnknown* errorLog) override;
  HRESULT Write(LPCOLESTR name, VARIANT* value) override;

  // For the container that keeps the bag: the stored value, if any.
  std::optional<Variant> Get(const std::string& name) const;
  void Set(const std::string& name, const VARIANT& value);
  bool empty() const { return values_.empty(); }

 private:
  std::map<std::string, Variant, CaseInsensitiveLess> values_;
};

// A new, empty bag.
ComPtr<ComObject<PropertyBag>> MakePropertyBag();

}  // namespace com
