// What the player's benchmarks share: a private data folder with the engine
// registered in it.
#pragma once

#include "bench/bench_measure.h"
#include "platform/com/component_library.h"

#include <cstdlib>
#include <string>

namespace player_bench {

// The build folder (the benchmark programs live in build/bench).
inline std::string BuildFolder() {
  const std::string self = bench::OwnExecutable();
  const std::string folder = self.substr(0, self.rfind('/'));
  return folder.substr(0, folder.rfind('/'));
}

// A fresh $XDG_DATA_HOME with the built engine registered; no catalog service.
inline bool PrepareDataFolder() {
  char folder[] = "/tmp/tolvarine-bench-XXXXXX";
  if (!mkdtemp(folder)) return false;
  setenv("XDG_DATA_HOME", folder, 1);
  setenv("TOLVARINE_CATALOG_HOST", "127.0.0.1:9", 1);
  setenv("TOLVARINE_AUDIO_SINK", "fakesink", 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const com::ComponentLibrary* engine = com::ComponentLibrary::Load(BuildFolder() + "/libTolvarineStream.so");
  return engine && engine->registerServer && com::SUCCEEDED(engine->registerServer());
}

}  // namespace player_bench
