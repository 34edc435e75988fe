#pragma once
// The machine's sound device on Qt Multimedia, built as the program's own
// module so that Qt Multimedia and the audio stack below it are loaded with
// the first sound, not at start-up. Sound.cpp opens it by these names.
#include "platform/win/Sound.h"

namespace win {
inline constexpr char SoundModuleFileName[] = "libtandrel-sound.so";
}  // namespace win

// The device, alive for the life of the process: the module's one export.
extern "C" __attribute__((visibility("default"))) win::TSoundDevice* TandrelSoundDevice();
