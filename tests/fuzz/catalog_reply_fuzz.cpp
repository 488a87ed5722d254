// The catalog service's status reply: the update file's path and length,
// each behind its marker and in brackets.
#include "engine/web/catalog_reply.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  const std::string untouched = "untouched";
  std::string updateFile = untouched;
  win::LONG updateFileSize = -77;
  ReadMenuStatusReply(reply, &updateFile, &updateFileSize);

  // Without the path marker nothing is written.
  if (!fuzz::Contains(reply, "Tolvarine Menu UpdateFile:")) {
    FUZZ_CHECK(updateFile == untouched);
    FUZZ_CHECK(updateFileSize == -77);
  }
  // A path written is the text inside one pair of brackets.
  if (updateFile != untouched) {
    FUZZ_CHECK(fuzz::Contains(reply, "[" + updateFile + "]"));
    FUZZ_CHECK(updateFile.find(']') == std::string::npos);
  }
  return 0;
}
