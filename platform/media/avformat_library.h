// libavformat, which only the writer uses (for the ASF container), loaded the
// first time a file is written rather than with the program: a process that
// only reads MP3 files never maps it and the many libraries it pulls in.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include <string>

namespace media::detail {

// The calls the writer makes into libavformat.
struct AvformatCalls {
  decltype(&avformat_alloc_output_context2) allocOutputContext = nullptr;
  decltype(&avformat_free_context) freeContext = nullptr;
  decltype(&avformat_new_stream) newStream = nullptr;
  decltype(&avio_open) open = nullptr;
  decltype(&avio_closep) close = nullptr;
  decltype(&avformat_write_header) writeHeader = nullptr;
  decltype(&av_interleaved_write_frame) writeFrame = nullptr;
  decltype(&av_write_trailer) writeTrailer = nullptr;
};

// The library this build's headers belong to.
const char* AvformatLibraryName();

// Loads `library` (a file name or path, as dlopen takes it) and fills in every
// call from it. False, with nothing kept loaded and `*error` saying what is
// missing, when the library or one of the calls cannot be found.
bool LoadAvformatCalls(const char* library, AvformatCalls* calls, std::string* error);

// The calls from this build's libavformat, loaded on the first use and kept
// for the life of the process. Null when it cannot be loaded; why is written
// to the standard error once.
const AvformatCalls* Avformat();

}  // namespace media::detail
