/*
 * Turns encoded image bytes into an RGBA texture: size checks, a header probe, the full decode
 * with stb_image, then a copy into the texture's own buffer. Every refusal goes through the fail
 * lambda, which sets the optional error text and yields nullptr.
 */
#include "platform/ImageDecode.h"

#include <stb_image.h>

#include <climits>
#include <cstring>

namespace engine {

std::shared_ptr<Texture> decodeImageToTexture(std::string_view bytes, std::string name, std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<Texture> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (bytes.empty()) return fail("empty image");
  // stb_image takes the length as an int, so a larger size would not survive the cast below.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return fail("image too large");
  auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  // Read the size first so a tiny file claiming a huge picture costs nothing.
  if (!stbi_info_from_memory(data, len, &w, &h, &channels)) return fail("not an image");
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
    return fail("image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large");
  // The final 4 forces four channels whatever the file holds; the buffer size below relies on it,
  // a 2 x 3 picture taking 24 bytes.
  stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
  if (!pixels) {
    const char* why = stbi_failure_reason();
    return fail(std::string("cannot decode image: ") + (why ? why : "unknown reason"));
  }
  auto tex = std::make_shared<Texture>();
  tex->name = std::move(name);
  tex->width = w;
  tex->height = h;
  tex->rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  std::memcpy(tex->rgba.data(), pixels, tex->rgba.size());
  tex->version = 1;
  stbi_image_free(pixels);
  return tex;
}

}  // namespace engine
