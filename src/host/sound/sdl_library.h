// The SDL2 functions the sound card binding calls, looked up in the shared
// library when the binding is first used rather than linked: SDL2 pulls in
// some forty libraries (PulseAudio, X11, Wayland, codecs), and loading them
// at every start would cost each batch run, which sounds nothing, several
// milliseconds.
#pragma once
#include <SDL.h>

#include <optional>
#include <string>

namespace host {

struct SdlLibrary {
  // Loads `name` with its dependencies and looks up every function; nothing
  // when it cannot be loaded or lacks one of them, and `error` holds the
  // dynamic linker's reason. A library loaded is never unloaded: SDL, once
  // started, keeps threads of its own running for the whole run.
  static std::optional<SdlLibrary> load(const char* name, std::string& error);

  // SDL's own scope: the library and the libraries it needs.
  void* handle = nullptr;
  decltype(&SDL_SetHint) set_hint = nullptr;
  decltype(&SDL_WasInit) was_init = nullptr;
  decltype(&SDL_InitSubSystem) init_subsystem = nullptr;
  decltype(&SDL_GetError) get_error = nullptr;
  decltype(&SDL_OpenAudioDevice) open_audio_device = nullptr;
  decltype(&SDL_PauseAudioDevice) pause_audio_device = nullptr;
  decltype(&SDL_CloseAudioDevice) close_audio_device = nullptr;
  decltype(&SDL_GetCurrentAudioDriver) get_current_audio_driver = nullptr;
};

}  // namespace host
