/*
 * An IPropertyBag kept in memory. Names arrive as UTF-16, are converted to UTF-8 and are looked up
 * without regard to ASCII case. Values are stored as copies, and Read converts a stored value to
 * the type the caller asks for.
 */
#include "platform/com/property_bag.h"

namespace com {

HRESULT PropertyBag::Read(LPCOLESTR name, VARIANT* value, IUnknown*) {
  if (!name || !value) return E_POINTER;
  auto it = values_.find(Utf16ToUtf8(name));
  if (it == values_.end()) return E_INVALIDARG;
  // The requested type has to be saved before VariantInit resets *value. VT_EMPTY means the caller
  // wants the value as it is stored.
  const VARTYPE wanted = value->vt;
  VariantInit(value);
  if (wanted == VT_EMPTY) return VariantCopy(value, &it->second);
  return VariantChangeType(value, &it->second, 0, wanted);
}

HRESULT PropertyBag::Write(LPCOLESTR name, VARIANT* value) {
  if (!name || !value) return E_POINTER;
  Set(Utf16ToUtf8(name), *value);
  return S_OK;
}

std::optional<Variant> PropertyBag::Get(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void PropertyBag::Set(const std::string& name, const VARIANT& value) {
  // Overwrites any value whose name matches ignoring case, for example "Color" after "COLOR".
  values_.insert_or_assign(name, Variant::Copy(value));
}

ComPtr<ComObject<PropertyBag>> MakePropertyBag() { return MakeObject<PropertyBag>(); }

}  // namespace com
