// The titles by which the start-up benchmark recognises the two windows it
// waits for.
#pragma once

namespace player_bench {

inline constexpr char kMainWindowTitle[] = "Tolvarine Streaming Media Recorder";
inline constexpr char kBareWindowTitle[] = "Bare Qt window";

}  // namespace player_bench
