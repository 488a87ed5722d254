/*
 * Answers type questions from static InterfaceInfo and TypeLibInfo tables. Lookups are linear
 * scans that return the first match. TypeInfo exposes one InterfaceInfo through ITypeInfo and
 * shares the name-to-id mapping with the free GetIDsOfNames.
 */
#include "platform/com/type_info.h"

#include "platform/com/names.h"
#include "platform/com/object.h"

namespace com {

const MemberInfo* InterfaceInfo::FindMember(DISPID dispid) const {
  for (const MemberInfo& member : members) {
    if (member.dispid == dispid) return &member;
  }
  return nullptr;
}

const MemberInfo* InterfaceInfo::FindMember(std::string_view memberName) const {
  for (const MemberInfo& member : members) {
    if (EqualsIgnoreCase(member.name, memberName)) return &member;
  }
  return nullptr;
}

const InterfaceInfo* TypeLibInfo::FindInterface(REFIID interfaceId) const {
  for (const InterfaceInfo& info : interfaces) {
    if (info.iid == interfaceId) return &info;
  }
  return nullptr;
}

HRESULT GetIDsOfNames(const InterfaceInfo& info, LPOLESTR* names, UINT count, DISPID* ids) {
  // A count of zero succeeds before the pointers are checked.
  if (count == 0) return S_OK;
  if (!names || !ids) return E_POINTER;
  // Every id starts as DISPID_UNKNOWN, so names that match nothing stay marked that way.
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  const MemberInfo* member = names[0] ? info.FindMember(Utf16ToUtf8(names[0])) : nullptr;
  if (!member) return DISP_E_UNKNOWNNAME;
  ids[0] = member->dispid;
  HRESULT result = S_OK;
  // Names after the first are parameter names, mapped to their zero-based position. Example: for
  // Add(a, b), names {"add", "B"} give {Add's dispid, 1}. An unmatched parameter still leaves the
  // matched ids filled and returns DISP_E_UNKNOWNNAME.
  for (UINT i = 1; i < count; ++i) {
    const std::string name = names[i] ? Utf16ToUtf8(names[i]) : std::string();
    for (std::size_t p = 0; p < member->params.size(); ++p) {
      if (EqualsIgnoreCase(member->params[p].name, name)) ids[i] = static_cast<DISPID>(p);
    }
    if (ids[i] == DISPID_UNKNOWN) result = DISP_E_UNKNOWNNAME;
  }
  return result;
}

namespace {

HRESULT PutText(BSTR* out, std::string_view text) {
  // A null out pointer means the caller does not want that piece, which is not an error.
  if (!out) return S_OK;
  *out = BstrFromUtf8(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

class TypeInfo : public ITypeInfo {
 public:
  TypeInfo(const InterfaceInfo& info, WORD major, WORD minor) : info_(info), major_(major), minor_(minor) {}

  HRESULT InternalQueryInterface(REFIID riid, void** ppv) { return QueryInterfaceOf<ITypeInfo>(this, riid, ppv); }

  HRESULT GetTypeAttr(TYPEATTR** attr) override {
    if (!attr) return E_POINTER;
    *attr = new TYPEATTR{info_.iid, static_cast<WORD>(info_.members.size()), info_.flags, major_, minor_};
    return S_OK;
  }
  void ReleaseTypeAttr(TYPEATTR* attr) override { delete attr; }

  HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
    return com::GetIDsOfNames(info_, names, count, ids);
  }

  HRESULT GetNames(MEMBERID memid, BSTR* names, UINT maxNames, UINT* count) override {
    if (!names || !count) return E_POINTER;
    *count = 0;
    const MemberInfo* member = info_.FindMember(memid);
    if (!member) return TYPE_E_ELEMENTNOTFOUND;
    if (maxNames == 0) return S_OK;
    // The first slot holds the member name and the rest hold its parameters, up to maxNames.
    // Example: maxNames 2 on a member with three parameters fills the name and the first parameter
    // and sets count to 2.
    names[(*count)++] = BstrFromUtf8(member->name);
    for (const ParamInfo& param : member->params) {
      if (*count == maxNames) break;
      names[(*count)++] = BstrFromUtf8(param.name);
    }
    return S_OK;
  }

  HRESULT GetDocumentation(MEMBERID memid, BSTR* name, BSTR* docString, DWORD* helpContext,
                           BSTR* helpFile) override {
    std::string_view memberName = info_.name;
    std::string_view help = info_.helpString;
    // MEMBERID_NIL asks about the interface itself rather than one of its members.
    if (memid != MEMBERID_NIL) {
      const MemberInfo* member = info_.FindMember(memid);
      if (!member) return TYPE_E_ELEMENTNOTFOUND;
      memberName = member->name;
      help = member->helpString;
    }
    if (helpContext) *helpContext = 0;
    if (helpFile) *helpFile = nullptr;
    if (HRESULT hr = PutText(name, memberName); FAILED(hr)) return hr;
    return PutText(docString, help);
  }

 private:
  // This is held by reference, so the InterfaceInfo must outlive the object.
  const InterfaceInfo& info_;
  WORD major_;
  WORD minor_;
};

}  // namespace

HRESULT CreateTypeInfo(const InterfaceInfo& info, WORD majorVersion, WORD minorVersion, ITypeInfo** out) {
  if (!out) return E_POINTER;
  *out = MakeObject<TypeInfo>(info, majorVersion, minorVersion).Detach();
  return S_OK;
}

}  // namespace com
