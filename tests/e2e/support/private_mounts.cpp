/*
 * Keeps the outcome of entering a mount namespace in one static string, empty on success, that
 * SmallDisk checks before it mounts. So EnterPrivateMountNamespace must run before any SmallDisk
 * is made, or every disk reports the initial reason and mounts nothing.
 */
#include "tests/e2e/support/private_mounts.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace e2e {

namespace {

// The string starts with a reason of its own, so asking before the namespace was entered reports
// that it was not entered.
std::string& UnavailableReason() {
  static std::string reason = "the program did not enter a mount namespace of its own";
  return reason;
}

}  // namespace

bool EnterPrivateMountNamespace() {
  if (::unshare(CLONE_NEWNS) != 0) {
    UnavailableReason() = std::string("no mount namespace of our own: ") + std::strerror(errno);
    return false;
  }
  // Nothing mounted here may reach the rest of the system.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    UnavailableReason() = std::string("mounts cannot be made private: ") + std::strerror(errno);
    return false;
  }
  UnavailableReason().clear();
  return true;
}

const std::string& PrivateMountsUnavailable() { return UnavailableReason(); }

SmallDisk::SmallDisk(const std::string& folder, long bytes) : folder_(folder) {
  if (!PrivateMountsUnavailable().empty()) {
    error_ = PrivateMountsUnavailable();
    return;
  }
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  // The size option caps the tmpfs at `bytes`; nosuid and nodev keep set-user-ID bits and device
  // files from taking effect there.
  mounted_ = ::mount("tolvarine-small-disk", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  if (!mounted_) error_ = std::string("tmpfs cannot be mounted: ") + std::strerror(errno);
}

SmallDisk::~SmallDisk() {
  // MNT_DETACH detaches at once and finishes the unmount when nothing uses the mount any more, so
  // files still open under the folder do not make it fail.
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

}  // namespace e2e
