#include "platform/media/avformat_library.h"

#include <dlfcn.h>

namespace media::detail {

namespace {

template <class Call>
bool Find(void* library, const char* name, Call* call) {
  *call = reinterpret_cast<Call>(::dlsym(library, name));
  return *call != nullptr;
}

}  // namespace

const char* AvformatLibraryName() { return "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR); }

bool LoadAvformatCalls(const char* library, AvformatCalls* calls) {
  // Bound at once (the library asks for that itself): a missing symbol shows
  // here, not in the middle of a write.
  void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  AvformatCalls found;
  if (Find(handle, "avformat_alloc_output_context2", &found.allocOutputContext) &&
      Find(handle, "avformat_free_context", &found.freeContext) &&
      Find(handle, "avformat_new_stream", &found.newStream) && Find(handle, "avio_open", &found.open) &&
      Find(handle, "avio_closep", &found.close) && Find(handle, "avformat_write_header", &found.writeHeader) &&
      Find(handle, "av_interleaved_write_frame", &found.writeFrame) &&
      Find(handle, "av_write_trailer", &found.writeTrailer)) {
    *calls = found;
    return true;
  }
  ::dlclose(handle);
  return false;
}

const AvformatCalls* Avformat() {
  static const AvformatCalls* const calls = [] {
    static AvformatCalls loaded;
    return LoadAvformatCalls(AvformatLibraryName(), &loaded) ? &loaded : nullptr;
  }();
  return calls;
}

}  // namespace media::detail
