// What a library's DllRegisterServer and DllUnregisterServer do: run its
// registry script with %MODULE% = the library's full path (plus any other
// replacements given) and record or remove its type library, which the library
// itself carries.
#pragma once

#include "platform/com/hresult.h"
#include "platform/com/module.h"
#include "platform/com/type_info.h"

#include <map>
#include <string>
#include <string_view>

namespace com {

struct ServerRegistration {
  std::string_view script;
  const TypeLibInfo* typeLib = nullptr;  // may be null
  std::map<std::string, std::string> replacements;
};

HRESULT RegisterServer(const ServerRegistration& server, const Module& module = ThisModule());
HRESULT UnregisterServer(const ServerRegistration& server, const Module& module = ThisModule());

}  // namespace com
