// Type information as plain tables: a library with its interfaces, their
// members (DISPID, name, parameters, help text) and its classes. It answers
// GetIDsOfNames (names compared without regard to ASCII case), gives the
// parameter list that Invoke checks arguments against, and is what
// registration records (see typelib_registration.h).
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"

#include <string>
#include <vector>

namespace com {

struct ParamInfo {
  std::string name;
  // VT_BSTR or VT_I4 for an input; VT_BYREF | VT_BSTR or VT_BYREF | VT_I4 for
  // an output.
  VARTYPE type = VT_I4;
};

struct MemberInfo {
  DISPID dispid = DISPID_UNKNOWN;
  std::string name;
  std::vector<ParamInfo> params;
  std::string helpString;
};

// Interface flags, as the type library marks them.
constexpr WORD TYPEFLAG_FDUAL = 0x40;
constexpr WORD TYPEFLAG_FDISPATCHABLE = 0x1000;
// Not a library flag: marks the interface a class raises its events through.
constexpr WORD TYPEFLAG_SOURCE = 0x8000;

struct InterfaceInfo {
  IID iid;
  std::string name;
  std::string helpString;
  WORD flags = TYPEFLAG_FDISPATCHABLE;
  std::vector<MemberInfo> members;

  const MemberInfo* FindMember(DISPID dispid) const;
  // Case-insensitive (ASCII); nullptr when unknown.
  const MemberInfo* FindMember(std::string_view name) const;
};

struct CoClassInfo {
  CLSID clsid;
  std::string name;
  std::string helpString;
  IID defaultInterface;
  IID defaultSource;  // GUID_NULL when the class raises no events
};

struct TypeLibInfo {
  GUID libid;
  WORD majorVersion = 1;
  WORD minorVersion = 0;
  std::string name;
  std::string helpString;
  std::vector<InterfaceInfo> interfaces;
  std::vector<CoClassInfo> coclasses;

  const InterfaceInfo* FindInterface(REFIID iid) const;
};

// IDispatch::GetIDsOfNames over one interface: the first name gives the
// member's DISPID, the following ones the positions of its parameters. Every
// unknown name gets DISPID_UNKNOWN and the result is DISP_E_UNKNOWNNAME.
HRESULT GetIDsOfNames(const InterfaceInfo& info, LPOLESTR* names, UINT count, DISPID* ids);

// A minimal ITypeInfo: what a caller can learn of an interface at run time.
struct TYPEATTR {
  GUID guid;
  WORD cFuncs = 0;
  WORD wTypeFlags = 0;
  WORD wMajorVerNum = 0;
  WORD wMinorVerNum = 0;
};

struct ITypeInfo : IUnknown {
  static constexpr IID iid = MakeGuid("{00020401-0000-0000-C000-000000000046}");

  virtual HRESULT GetTypeAttr(TYPEATTR** attr) = 0;
  virtual void ReleaseTypeAttr(TYPEATTR* attr) = 0;
  virtual HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) = 0;
  // The member's name, then its parameter names.
  virtual HRESULT GetNames(MEMBERID memid, BSTR* names, UINT maxNames, UINT* count) = 0;
  // MEMBERID_NIL describes the interface itself. Any out pointer may be null.
  virtual HRESULT GetDocumentation(MEMBERID memid, BSTR* name, BSTR* docString, DWORD* helpContext,
                                   BSTR* helpFile) = 0;
};

inline constexpr const IID& IID_ITypeInfo = ITypeInfo::iid;

// A type info object over `info` (which must outlive it, as static tables do).
HRESULT CreateTypeInfo(const InterfaceInfo& info, WORD majorVersion, WORD minorVersion, ITypeInfo** out);

}  // namespace com
