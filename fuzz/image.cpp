// Picture bytes as a picked file, a stored toy's background or a flag service may give them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/media/ImageDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto texture = engine::decodeImageToTexture(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  if (texture) engine::scaleToFit(*texture, 64);
  return 0;
}
