// The module object of a component library (or of a program): how many of its
// objects live and how many server locks its callers hold. A library can be
// unloaded when both are zero. Each library that links this layer has a module
// object of its own.
#pragma once

#include "platform/com/hresult.h"
#include "platform/com/types.h"

#include <atomic>
#include <string>

namespace com {

class Module {
 public:
  void ObjectCreated() { ++objects_; }
  void ObjectDestroyed() { --objects_; }
  LONG ObjectCount() const { return objects_; }

  // IClassFactory::LockServer.
  void Lock() { ++locks_; }
  void Unlock() { --locks_; }
  LONG ServerLockCount() const { return locks_; }

  // Objects and server locks together: the count that keeps the library loaded.
  LONG GetLockCount() const { return objects_ + locks_; }

  // What DllCanUnloadNow answers: S_OK when nothing keeps the library, else S_FALSE.
  HRESULT CanUnloadNow() const { return GetLockCount() == 0 ? S_OK : S_FALSE; }

  // Full path of the library (or program) this module object belongs to.
  std::string FileName() const;

 private:
  std::atomic<LONG> objects_{0};
  std::atomic<LONG> locks_{0};
};

// The module object of the library or program that the calling code is linked
// into (never shared across libraries).
__attribute__((visibility("hidden"))) Module& ThisModule();

}  // namespace com
