// The configuration file, as a player may write it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/store/Config.h"
#include "game/shell/GameSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The process id keeps parallel fuzzing processes from overwriting each other's input.
  static const std::string file = "/tmp/popit-fuzz-config-" + std::to_string(::getpid()) + ".toml";
  {
    // Truncation drops the previous input, and the end of the block closes the stream, flushing
    // the bytes before loadSettings is called.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  game::GameSettings settings;
  (void)engine::loadSettings(file, settings);
  return 0;
}
