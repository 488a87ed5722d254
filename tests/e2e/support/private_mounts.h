// Mounts that only this test process sees: a program whose main enters a
// mount namespace of its own (before it starts any thread, so that every
// thread of the process shares it) can mount a small file system over a
// folder, and the mount goes with the process however it ends.
#pragma once

#include <string>

namespace e2e {

// Call first thing in main. False when the system does not allow it (not
// root, or no capability to mount); the reason is kept for the tests that
// need it.
bool EnterPrivateMountNamespace();
// Empty when EnterPrivateMountNamespace succeeded.
const std::string& PrivateMountsUnavailable();

// A tmpfs of `bytes` mounted over `folder` while it lives.
class SmallDisk {
 public:
  SmallDisk(const std::string& folder, long bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }

 private:
  std::string folder_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace e2e
