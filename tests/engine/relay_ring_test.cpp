/*
 * Exercises the process-wide relay ring through the Application. Writes are stored only between
 * StartRelayFeed and StopRelayFeed. A drain takes everything stored, in order, and bytes that do
 * not fit are dropped rather than overwriting what waits.
 */
#include "engine/application/application.h"
#include "engine/relay/relay_ring.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string Drain(Application& app) {
  // One read into 1 MiB takes all the ring holds, which is more than any test here writes.
  std::vector<char> buffer(1 << 20);
  win::LONG count = -1;
  app.ReadRelayRing(buffer.data(), &count);
  return std::string(buffer.data(), static_cast<std::size_t>(count));
}

void Write(Application& app, const std::string& bytes) {
  app.WriteRelayRing(bytes.data(), static_cast<win::LONG>(bytes.size()));
}

}  // namespace

TEST(RelayRing, StoresOnlyWhileFedKeepsOrderAcrossTheWrapAndDropsWhatDoesNotFit) {
  auto app = std::make_shared<Application>();
  app->ResetRelayRing(10);
  Write(*app, "early");
  EXPECT_EQ(Drain(*app), "");

  app->StartRelayFeed();
  struct Step {
    std::vector<std::string> writes;
    std::string drained;
  };
  // With capacity 10, a 13-byte write keeps only the first 10. Writes of 5, 4 and 3 bytes keep the
  // first 9 bytes plus "A".
  const Step steps[] = {
      {{"abcdef"}, "abcdef"},
      {{"ghij", "kl"}, "ghijkl"},  // wraps past the buffer's end
      {{"0123456789XYZ"}, "0123456789"},
      {{"12345", "6789", "ABC"}, "123456789A"},
      {{""}, ""},
  };
  for (const Step& step : steps) {
    for (const std::string& bytes : step.writes) Write(*app, bytes);
    EXPECT_EQ(Drain(*app), step.drained);
  }

  Write(*app, "held");
  app->StopRelayFeed();
  EXPECT_EQ(Drain(*app), "");
  Write(*app, "late");
  EXPECT_EQ(Drain(*app), "");
}

TEST(RelayRing, WithoutAUsableCapacityTheRingStillHoldsTenSecondsAt320k) {
  auto app = std::make_shared<Application>();
  app->ResetRelayRing(0);
  EXPECT_EQ(TheRelayRing().nCapacity, kRelayFallbackCapacity);
  app->StartRelayFeed();
  std::string audio(500000, '\0');
  // The bytes cycle through 251 values, so a shifted or repeated stretch fails the compare.
  for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<char>(i % 251);
  Write(*app, audio);
  EXPECT_EQ(Drain(*app), audio.substr(0, kRelayFallbackCapacity));

  // A ring without buffer takes nothing and yields nothing.
  FreeRelayRing();
  Write(*app, "after");
  EXPECT_EQ(Drain(*app), "");
  app->StopRelayFeed();
}
