// Runs registry scripts written in the usual resource syntax:
//
//   HKCR
//   {
//     NoRemove CLSID
//     {
//       ForceRemove {9604791E-...} = s 'Application Class'
//       {
//         InprocServer32 = s '%MODULE%'
//         {
//           val ThreadingModel = s 'Apartment'
//         }
//         'Programmable'
//       }
//     }
//   }
//
// A key line is [NoRemove | ForceRemove] name [= s 'value'] [{ ... }]; a value
// line is val name = s 'value' (d 'number' is stored as its decimal text).
// Names are bare words or 'quoted'; inside quotes '' is a quote. %NAME% is
// replaced by the value given for NAME (%% is a percent sign). Only the
// HKCR / HKEY_CLASSES_ROOT root is known.
//
// Register: ForceRemove keys are deleted with everything below them first;
// then keys are created and values set. Unregister undoes what the script
// adds: NoRemove keys stay (their children are still visited), ForceRemove
// keys go with everything below them, other keys go when nothing else is left
// below them, and val values are deleted. A script runs as one step: a syntax
// error changes nothing.
#pragma once

#include "platform/com/hresult.h"
#include "platform/com/registry.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace com {

class Registrar {
 public:
  explicit Registrar(Registry registry = Registry()) : registry_(std::move(registry)) {}

  void AddReplacement(std::string_view name, std::string_view value);

  // S_OK on success; E_INVALIDARG for a malformed script or an unknown
  // replacement (described in *error when given); REGDB_E_WRITEREGDB when the
  // registry file cannot be written.
  HRESULT Register(std::string_view script, std::string* error = nullptr);
  HRESULT Unregister(std::string_view script, std::string* error = nullptr);

 private:
  HRESULT Run(std::string_view script, bool registering, std::string* error);

  Registry registry_;
  std::map<std::string, std::string> replacements_;
};

}  // namespace com
