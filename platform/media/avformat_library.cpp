#include "platform/media/avformat_library.h"

#include "platform/win/loaded_library.h"

namespace media::detail {

const char* AvformatLibraryName() { return "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR); }

bool LoadAvformatCalls(const char* library, AvformatCalls* calls) {
  // Bound at once (the library asks for that itself): a missing symbol shows
  // here, not in the middle of a write.
  win::LoadedLibrary loaded(library);
  AvformatCalls found;
  if (!loaded.Find("avformat_alloc_output_context2", &found.allocOutputContext) ||
      !loaded.Find("avformat_free_context", &found.freeContext) ||
      !loaded.Find("avformat_new_stream", &found.newStream) || !loaded.Find("avio_open", &found.open) ||
      !loaded.Find("avio_closep", &found.close) || !loaded.Find("avformat_write_header", &found.writeHeader) ||
      !loaded.Find("av_interleaved_write_frame", &found.writeFrame) ||
      !loaded.Find("av_write_trailer", &found.writeTrailer)) {
    return false;
  }
  loaded.Keep();
  *calls = found;
  return true;
}

const AvformatCalls* Avformat() {
  static const AvformatCalls* const calls = [] {
    static AvformatCalls loaded;
    return LoadAvformatCalls(AvformatLibraryName(), &loaded) ? &loaded : nullptr;
  }();
  return calls;
}

}  // namespace media::detail
