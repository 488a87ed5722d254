// ConvertTrack as the engine library has it: the conversion runs in the
// conversion module beside the library, loaded the first time a track is
// finished rather than with the library, which the program loads before it
// can show its window.
#include "engine/conversion_module/conversion_entry.h"
#include "platform/com/module.h"
#include "platform/win/loaded_library.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using ConvertTrackEntry = decltype(&TolvarineConvertTrack);

ConvertTrackEntry FindEntry(const std::string& module, std::string* failure) {
  win::LoadedLibrary loaded(module.c_str());
  ConvertTrackEntry entry = nullptr;
  if (!loaded.Find(kConvertTrackEntryName, &entry)) {
    *failure = loaded.Error();  // names the module or the entry
    return nullptr;
  }
  loaded.Keep();
  return entry;
}

// The module from this library's folder; null when it cannot be loaded,
// which is said on stderr: no track can be finished then, and nothing else
// would tell why.
ConvertTrackEntry LoadConversionModule() {
  const std::filesystem::path library = com::ThisModule().FileName();
  const std::string module = (library.parent_path() / TOLVARINE_CONVERSION_MODULE).string();
  std::string failure = "the engine library's own path is unknown";
  const ConvertTrackEntry entry = library.empty() ? nullptr : FindEntry(module, &failure);
  if (!entry) {
    std::fprintf(stderr, "TolvarineStream: no track can be finished: the conversion module cannot be loaded: %s\n",
                 failure.c_str());
  }
  return entry;
}

}  // namespace

TrackConversionResult ConvertTrack(const TrackConversion& request) {
  // Loaded once, by the first finisher; finishers that start meanwhile wait
  // for it. A module that could not be loaded fails every conversion.
  static const ConvertTrackEntry entry = LoadConversionModule();
  TrackConversionResult result;
  if (entry) entry(&request, &result);
  return result;
}
