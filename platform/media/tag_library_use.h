// TagLib destroys objects of its own when exit() runs, and a finishing thread
// may be writing tags just then (the toolkit or the X library calls exit()
// from the GUI thread while the engine runs). So each use of TagLib is
// counted, and exit() first lets no new use begin and waits a short while for
// the uses under way to end, before TagLib's own objects go.
#pragma once

namespace media::detail {

// One use of TagLib, for the life of the object.
class TagLibraryUse {
 public:
  TagLibraryUse();
  ~TagLibraryUse();
  TagLibraryUse(const TagLibraryUse&) = delete;
  TagLibraryUse& operator=(const TagLibraryUse&) = delete;

  // False once the process is ending: TagLib must not be touched then.
  bool Began() const { return began_; }

 private:
  bool began_ = false;
};

}  // namespace media::detail
