#pragma once
// The windowed back end's entry points. This header names no SDL or OpenGL
// type, so the program's main can choose the back end without them.
#include <memory>
#include <string>

#include "engine/core/FrameDriver.h"
#include "engine/core/Result.h"
#include "engine/device/Services.h"
#include "engine/scene/Audio.h"

namespace engine {
class Engine;
}

namespace backends::sdl {

using namespace engine;

struct WindowOptions {
  std::string title = "Pop-it";
  int width = 540;  // window points; the drawable may hold more pixels on high-DPI screens
  int height = 960;
  bool fullscreen = false;
  bool vsync = true;
  // Multisampling of the meshes: -1 chooses 4x on a GPU and none on a CPU
  // rasterizer (POPIT_MSAA=N overrides the choice); falls back to none where
  // the display offers no such visual.
  int samples = -1;
  bool hidden = false;  // for tests and benchmarks
  // Scripted runs: the script is the only input, so a mouse resting over
  // the window cannot move the pointer under it (closing still works).
  bool ignoreInput = false;
};

// Opens the window with an OpenGL 3.3 core (OpenGL ES 3.0 on phones)
// context and installs the renderer on `engine`. A failure's one line says
// what is missing and what to install. The driver must be destroyed before
// `engine`.
Result<std::unique_ptr<FrameDriver>> openWindow(Engine& engine, const WindowOptions& options);

// Opens the sound card through SDL_mixer (48 kHz, 512-frame buffer). On
// failure the game runs silent on the recording back end.
Result<std::unique_ptr<AudioBackend>> openAudio();

// The vibration motor through SDL's haptic devices or a game controller's
// rumble; with neither, its pulses go nowhere.
std::unique_ptr<engine::Haptics> openHaptics();

}  // namespace backends::sdl
