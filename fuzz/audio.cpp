// Sound file bytes as a picked file may give them; the first byte picks the type asked for.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/media/AudioDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const engine::AudioType types[] = {engine::AudioType::MPEG, engine::AudioType::WAV, engine::AudioType::OGGVORBIS};
  auto asked = types[data[0] % 3];
  (void)engine::decodeAudio(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), asked, "fuzz");
  return 0;
}
