#include "player/menus/popup_sound.h"

#include <dlfcn.h>

#include <cstdint>

namespace player {

namespace {

// The few calls of the desktop's event-sound library we use, looked up at run
// time: the sound is a nicety, and a machine without the library stays silent.
struct ca_context;
using CreateContext = int (*)(ca_context**);
using PlaySound = int (*)(ca_context*, std::uint32_t, ...);

constexpr char kEventIdProperty[] = "event.id";
constexpr char kMenuPopupEvent[] = "menu-popup";

struct EventSoundLibrary {
  ca_context* context = nullptr;
  PlaySound play = nullptr;

  EventSoundLibrary() {
    void* library = dlopen("libcanberra.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!library) return;
    auto create = reinterpret_cast<CreateContext>(dlsym(library, "ca_context_create"));
    play = reinterpret_cast<PlaySound>(dlsym(library, "ca_context_play"));
    if (!create || !play || create(&context) != 0) context = nullptr;
  }
};

}  // namespace

void PlayMenuPopupSound() {
  // The context lives as long as the program: sounds still playing keep it in use.
  static EventSoundLibrary library;
  if (!library.context) return;
  library.play(library.context, 0, kEventIdProperty, kMenuPopupEvent, nullptr);
}

}  // namespace player
