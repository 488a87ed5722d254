// The media player's GStreamer parts, loaded ahead of the first player on a
// thread of their own: playbin's plugin, and that of the audio sink the
// tests choose (fakesink), are in the process before any player exists.
#include "platform/mediaplayer/playback_check.h"

#include <gtest/gtest.h>

#include <link.h>

#include <string>
#include <thread>

namespace {

bool LibraryLoaded(const std::string& fileName) {
  auto find = [](dl_phdr_info* info, size_t, void* wanted) -> int {
    const std::string name = info->dlpi_name ? info->dlpi_name : "";
    const std::string& file = *static_cast<const std::string*>(wanted);
    return name.size() >= file.size() && name.compare(name.size() - file.size(), file.size(), file) == 0 ? 1 : 0;
  };
  return dl_iterate_phdr(find, const_cast<std::string*>(&fileName)) != 0;
}

TEST(PlayerElements, AreLoadedAheadOnAnotherThread) {
  ASSERT_FALSE(LibraryLoaded("/libgstplayback.so"));
  std::thread([] {
    const mediaplayer::PlaybackSupport support = mediaplayer::CheckPlayback();
    ASSERT_TRUE(support.missing.isEmpty());
    mediaplayer::LoadPlayerElements();
  }).join();
  EXPECT_TRUE(LibraryLoaded("/libgstplayback.so"));
  EXPECT_TRUE(LibraryLoaded("/libgstcoreelements.so"));
}

}  // namespace
