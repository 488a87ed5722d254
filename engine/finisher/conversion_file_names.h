// The files a conversion makes beside its work file. The finisher marks them
// in use before it converts and the conversion writes them, so both sides
// name them here, in a header of their own (the conversion may run in a
// module apart from the engine library).
#pragma once

#include <cctype>
#include <string>

// The temporary file the cut is written to: the work file's path with its
// ".mp3" extension (in any case) replaced by ".mpx". The folders of the path
// are kept as they are.
inline std::string Mp3CutTemporaryName(const std::string& workFile) {
  std::string name = workFile;
  if (name.size() >= 4) {
    std::string ending = name.substr(name.size() - 4);
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ending == ".mp3") return name.replace(name.size() - 4, 4, ".mpx");
  }
  return name + ".mpx";
}

// The WMA file a work file turns into: its path without the last four
// characters, followed by ".wma".
inline std::string WmaResultName(const std::string& workFile) {
  return workFile.substr(0, workFile.size() < 4 ? 0 : workFile.size() - 4) + ".wma";
}
