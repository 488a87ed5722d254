// Records a type library in the classes registry, and removes it again:
//   TypeLib\{LIBID}\1.0            = help text of the library
//   TypeLib\{LIBID}\1.0\0\linux64  = path of the library that carries it
//   TypeLib\{LIBID}\1.0\FLAGS      = "0"
//   TypeLib\{LIBID}\1.0\HELPDIR    = folder of help files
//   Interface\{IID}                = interface name, with ProxyStubClsid32 and
//                                    TypeLib (value Version) below it
#pragma once

#include "platform/com/hresult.h"
#include "platform/com/registry.h"
#include "platform/com/type_info.h"

#include <string>

namespace com {

HRESULT RegisterTypeLib(const TypeLibInfo& lib, const std::string& libraryPath, const std::string& helpDir,
                        Registry registry = Registry());
// Removes the version key (and the library's key when no other version is
// left) and the Interface keys of the library's interfaces.
HRESULT UnRegisterTypeLib(const TypeLibInfo& lib, Registry registry = Registry());

// "{LIBID}" key path and "major.minor" version text, as registration writes them.
std::string TypeLibVersionText(const TypeLibInfo& lib);

}  // namespace com
