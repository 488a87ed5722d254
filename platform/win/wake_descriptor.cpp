#include "platform/win/wake_descriptor.h"

#include "platform/win/message_queue.h"
#include "platform/win/thread.h"
#include "platform/win/waitable.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace win {
namespace {

struct Watch {
  int fd;
  DWORD thread;
  // Compared, never followed: the one who armed keeps the objects alive.
  std::vector<const Waitable*> objects;
};

// Every armed descriptor, guarded by detail::WaitMutex(). A handful at most:
// one per thread that waits in poll(). Never destroyed: engine threads arm
// and disarm while exit() runs the destructors of statics.
std::vector<Watch>& Watches() {
  static auto* const watches = new std::vector<Watch>();
  return *watches;
}

void Signal(int fd) {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

void RemoveLocked(int fd) {
  auto& watches = Watches();
  watches.erase(std::remove_if(watches.begin(), watches.end(), [fd](const Watch& w) { return w.fd == fd; }),
                watches.end());
}

}  // namespace

namespace detail {

void WakeWatchersOfObjectLocked(const Waitable* object) {
  for (const Watch& watch : Watches()) {
    if (std::find(watch.objects.begin(), watch.objects.end(), object) != watch.objects.end()) Signal(watch.fd);
  }
}

void WakeWatchersOfThreadLocked(DWORD threadId) {
  for (const Watch& watch : Watches()) {
    if (watch.thread == threadId) Signal(watch.fd);
  }
}

}  // namespace detail

WakeDescriptor::WakeDescriptor() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeDescriptor::~WakeDescriptor() {
  Disarm();
  if (fd_ >= 0) ::close(fd_);
}

void WakeDescriptor::Arm(const std::vector<HANDLE>& objects) {
  if (fd_ < 0) return;
  const DWORD self = GetCurrentThreadId();
  std::lock_guard lock(detail::WaitMutex());
  RemoveLocked(fd_);
  Watch watch{fd_, self, {}};
  bool ready = detail::HasInputLocked();
  for (const HANDLE& object : objects) {
    if (!object) continue;
    watch.objects.push_back(object.get());
    ready = ready || object->IsSignalledLocked();
  }
  Watches().push_back(std::move(watch));
  if (ready) Signal(fd_);
}

void WakeDescriptor::Disarm() {
  if (fd_ < 0) return;
  std::lock_guard lock(detail::WaitMutex());
  RemoveLocked(fd_);
}

void WakeDescriptor::Clear() {
  if (fd_ < 0) return;
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t read = ::read(fd_, &count, sizeof count);
}

}  // namespace win
