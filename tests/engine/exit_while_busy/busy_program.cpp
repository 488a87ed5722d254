// A program whose main thread calls exit() while a thread of its own is busy
// in the platform or engine code, as when the toolkit or the X library ends
// the program under a running engine. It is built with AddressSanitizer,
// together with the code it exercises; the test runs it and wants the status
// given to exit(), no report and no hang.
//
//   busy_program <job> <folder>
//
// Jobs: watch (arms and disarms a wake descriptor), queue (posts, peeks and
// dispatches messages, with a window made and destroyed each round), wait
// (waits without a time limit for an event nobody sets), tags (writes tags
// into an MP3 file of `folder` again and again: once exit() has begun, no tag
// editor may open any more, as TagLib's own objects go soon after), work-files
// (marks an engine work file in use and releases it), relay-ring (writes into
// the relay ring, reads it out and empties it, as the stream reader and a relay
// client do).
#include "engine/application/work_files.h"
#include "engine/relay/relay_ring.h"
#include "platform/media/metadata_editor.h"
#include "platform/win/message_queue.h"
#include "platform/win/thread.h"
#include "platform/win/waitable.h"
#include "platform/win/wake_descriptor.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int kExitStatus = 3;
constexpr int kUsageStatus = 2;
constexpr int kTagsAfterExitStatus = 4;
// Rounds the busy thread makes before exit(), so that everything it uses
// is made, and after the destructors of statics ran, so that it meets what
// they left. The looks for them give up after a while (in ms): on a loaded
// machine the thread may be slow to get on, and after exit() began it may
// have stopped in what it met.
constexpr long kRoundsBefore = 20;
constexpr long kRoundsAfter = 20;
constexpr int kLookBeforeMs = 30000;
constexpr int kLookAfterMs = 5000;

std::atomic<long> g_rounds{0};
std::atomic<long> g_tagEditorsOpened{0};
std::atomic<bool> g_looping{false};
std::atomic<pid_t> g_busyThread{0};

template <class Done>
bool LookUntil(int limitMs, Done done) {
  for (int step = 0; step < limitMs; ++step) {
    if (done()) return true;
    ::usleep(1000);
  }
  return false;
}

// Registered before anything the job uses is made, so exit() runs it after
// the destructors of the statics the job's code made, and after the tag
// editor's own exit step: the busy thread then goes on for a while, and no
// tag editor may open meanwhile.
void LetTheJobGoOnAfterTheDestructors() {
  if (!g_looping) return;
  const long seen = g_rounds.load();
  const long opened = g_tagEditorsOpened.load();
  LookUntil(kLookAfterMs, [seen] { return g_rounds.load() >= seen + kRoundsAfter; });
  if (g_tagEditorsOpened.load() != opened) {
    std::fprintf(stderr, "busy_program: a tag editor opened after exit() began\n");
    std::_Exit(kTagsAfterExitStatus);
  }
}

void Loop(const std::function<void()>& round) {
  g_looping = true;
  for (;;) {
    round();
    ++g_rounds;
  }
}

void Watch() {
  const win::HANDLE event = win::CreateEvent(true, false);
  win::WakeDescriptor wake;
  Loop([&] {
    wake.Arm({event});
    wake.Disarm();
  });
}

void Queue() {
  Loop([] {
    win::PostThreadMessage(win::GetCurrentThreadId(), win::WM_USER, 0, 0);
    const win::HWND window = win::CreateMessageWindow([](win::HWND, win::UINT, win::WPARAM, win::LPARAM) { return 0; });
    win::PostMessage(window, win::WM_USER + 1, 0, 0);
    win::DispatchPendingMessages();
    win::DestroyWindow(window);
  });
}

void Wait() {
  g_busyThread = static_cast<pid_t>(::syscall(SYS_gettid));
  win::WaitForSingleObject(win::CreateEvent(true, false), win::INFINITE);
}

// A few MPEG-1 layer III frames (128 kbit/s, 44.1 kHz) of silence.
std::string WriteSilentMp3(const std::string& folder) {
  const std::string path = folder + "/busy.mp3";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const unsigned char header[] = {0xFF, 0xFB, 0x90, 0x64};
  const std::string body(417 - sizeof header, '\0');
  for (int frame = 0; frame < 20; ++frame) {
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out << body;
  }
  return path;
}

void Tags(const std::string& folder) {
  const std::string path = WriteSilentMp3(folder);
  Loop([&] {
    media::MetadataEditor editor;
    if (editor.Open(path)) {
      ++g_tagEditorsOpened;
      editor.SetAttribute(0, "Title", "Busy " + std::to_string(g_rounds.load()));
      editor.Flush();
    }
  });
}

void WorkFiles(const std::string& folder) {
  const std::string path = folder + "/busy-work.mp3";
  Loop([&] {
    MarkWorkFileInUse(path);
    IsWorkFileInUse(path);
    ReleaseWorkFile(path);
  });
}

// The ring gets its buffer once, as when a stream starts; each round then
// writes and reads at the positions the ring holds, as the stream reader and
// the relay clients do, so a ring destroyed under the thread shows as a use of
// its freed buffer.
void RelayRingJob() {
  constexpr win::LONG kChunk = 4096;
  {
    const win::Lock lock(RelayRingLock());
    RelayRing& ring = TheRelayRing();
    ring.pBase = std::make_unique<char[]>(kChunk);
    ring.nCapacity = kChunk;
    ring.pRead = ring.pWrite = ring.pBase.get();
  }
  std::array<char, kChunk> audio{};
  Loop([&] {
    const win::Lock lock(RelayRingLock());
    RelayRing& ring = TheRelayRing();
    std::memcpy(ring.pWrite, audio.data(), audio.size());
    ring.nCount = kChunk;
    std::memcpy(audio.data(), ring.pRead, audio.size());
    ring.nCount = 0;
    ring.pRead = ring.pWrite = ring.pBase.get();
  });
}

// The state letter of a thread of this process, as the kernel shows it.
char ThreadState(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t end = line.rfind(')');
  return end == std::string::npos || end + 2 >= line.size() ? '?' : line[end + 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::atexit(LetTheJobGoOnAfterTheDestructors);
  if (argc != 3) {
    std::fprintf(stderr, "usage: busy_program watch|queue|wait|tags|work-files|relay-ring folder\n");
    return kUsageStatus;
  }
  const std::string job = argv[1];
  const std::string folder = argv[2];
  const std::map<std::string, std::function<void()>> jobs = {
      {"watch", Watch}, {"queue", Queue}, {"wait", Wait},
      {"tags", [&] { Tags(folder); }}, {"work-files", [&] { WorkFiles(folder); }},
      {"relay-ring", RelayRingJob},
  };
  const auto found = jobs.find(job);
  if (found == jobs.end()) return kUsageStatus;
  std::thread(found->second).detach();

  // exit() comes while the thread loops, or once it sleeps in its wait.
  const bool busy =
      job == "wait" ? LookUntil(kLookBeforeMs, [] { return g_busyThread && ThreadState(g_busyThread) == 'S'; })
                    : LookUntil(kLookBeforeMs, [] { return g_rounds.load() >= kRoundsBefore; });
  if (!busy) {
    std::fprintf(stderr, "busy_program: the %s thread never got on\n", job.c_str());
    return kUsageStatus;
  }
  std::exit(kExitStatus);
}
