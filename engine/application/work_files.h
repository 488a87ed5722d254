// The process-wide set of engine work files still in use: being written by a
// stream, or handed to a finisher that has not ended. The working-directory
// purge skips them, and a new work file never takes the name of one of them.
#pragma once

#include <string>

void MarkWorkFileInUse(const std::string& path);
void ReleaseWorkFile(const std::string& path);
bool IsWorkFileInUse(const std::string& path);

// Name of the engine's own subfolder of the working directory.
inline constexpr const char* kEngineWorkFolderName = ".tolvarine-work";
