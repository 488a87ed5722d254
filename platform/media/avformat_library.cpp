#include "platform/media/avformat_library.h"

#include "platform/win/loaded_library.h"

#include <cstdio>

namespace media::detail {
namespace {

// Every call is looked up when the library is loaded: a missing one shows
// then, not in the middle of a write.
bool FindAll(win::LoadedLibrary& library, AvformatCalls* calls) {
  return library.Find("avformat_alloc_output_context2", &calls->allocOutputContext) &&
         library.Find("avformat_free_context", &calls->freeContext) &&
         library.Find("avformat_new_stream", &calls->newStream) && library.Find("avio_open", &calls->open) &&
         library.Find("avio_closep", &calls->close) && library.Find("avformat_write_header", &calls->writeHeader) &&
         library.Find("av_interleaved_write_frame", &calls->writeFrame) &&
         library.Find("av_write_trailer", &calls->writeTrailer);
}

}  // namespace

const char* AvformatLibraryName() { return "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR); }

bool LoadAvformatCalls(const char* library, AvformatCalls* calls, std::string* error) {
  return win::LoadCalls(library, FindAll, calls, error);
}

const AvformatCalls* Avformat() {
  static AvformatCalls calls;
  static const bool loaded = [] {
    std::string error;
    const bool found = LoadAvformatCalls(AvformatLibraryName(), &calls, &error);
    // The writer only fails to begin; this is the one place that says why.
    if (!found) std::fprintf(stderr, "Tolvarine: WMA files cannot be written: %s\n", error.c_str());
    return found;
  }();
  return loaded ? &calls : nullptr;
}

}  // namespace media::detail
