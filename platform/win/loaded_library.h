// A shared library loaded at run time and the functions looked up in it, as
// the platform's LoadLibrary and GetProcAddress do: for a layer that loads a
// large library only when it is first needed.
#pragma once

#include <string>

namespace win {

class LoadedLibrary {
 public:
  // Loads `library` (a file name or a path, as the dynamic loader takes it),
  // every symbol bound at once, so that a missing one shows here.
  explicit LoadedLibrary(const char* library);
  // Unloads it again, unless Keep() was called.
  ~LoadedLibrary();
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  // Sets `*call` to the function `name`; false when there is none (or the
  // library did not load).
  template <class Call>
  bool Find(const char* name, Call* call) {
    *call = reinterpret_cast<Call>(Symbol(name));
    return *call != nullptr;
  }
  // The library stays loaded for the life of the process.
  void Keep() { kept_ = true; }
  // What the loader last said went wrong.
  const std::string& Error() const { return error_; }

 private:
  void* Symbol(const char* name);

  void* handle_ = nullptr;
  bool kept_ = false;
  std::string error_;
};

// Loads `library` and has `findAll(loaded, &found)` look up every call a
// layer makes into it. When all are found, `*calls` gets them and the library
// stays loaded for the life of the process; otherwise nothing stays loaded,
// `*calls` is left as it was and `*error` says what is missing.
template <class Calls, class FindAll>
bool LoadCalls(const char* library, FindAll findAll, Calls* calls, std::string* error) {
  LoadedLibrary loaded(library);
  Calls found;
  if (!findAll(loaded, &found)) {
    *error = loaded.Error();
    return false;
  }
  loaded.Keep();
  *calls = found;
  return true;
}

}  // namespace win
