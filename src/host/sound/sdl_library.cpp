#include "host/sound/sdl_library.h"

#include <dlfcn.h>

namespace host {

namespace {

// The dynamic linker's reason for the last failure about `what`.
std::string linker_error(const char* what) {
  const char* why = dlerror();
  return why != nullptr ? why : std::string(what) + ": not found";
}

// One function of the library into its slot; false, with the reason, when
// the library lacks it.
template <typename Function>
bool look_up(void* handle, const char* symbol, Function& slot, std::string& error) {
  dlerror();
  void* address = dlsym(handle, symbol);
  if (address == nullptr) {
    error = linker_error(symbol);
    return false;
  }
  slot = reinterpret_cast<Function>(address);
  return true;
}

}  // namespace

std::optional<SdlLibrary> SdlLibrary::load(const char* name, std::string& error) {
  // Bound at once, so that a missing function shows here and not at its
  // first call; kept local, so that SDL's dependencies lend the program
  // none of their symbols.
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = linker_error(name);
    return std::nullopt;
  }
  SdlLibrary sdl;
  sdl.handle = handle;
  if (look_up(handle, "SDL_SetHint", sdl.set_hint, error) && look_up(handle, "SDL_WasInit", sdl.was_init, error) &&
      look_up(handle, "SDL_InitSubSystem", sdl.init_subsystem, error) &&
      look_up(handle, "SDL_GetError", sdl.get_error, error) &&
      look_up(handle, "SDL_OpenAudioDevice", sdl.open_audio_device, error) &&
      look_up(handle, "SDL_PauseAudioDevice", sdl.pause_audio_device, error) &&
      look_up(handle, "SDL_CloseAudioDevice", sdl.close_audio_device, error) &&
      look_up(handle, "SDL_GetCurrentAudioDriver", sdl.get_current_audio_driver, error))
    return sdl;
  // Nothing of it has run yet, so it may go again.
  dlclose(handle);
  return std::nullopt;
}

}  // namespace host
