#include "FlagBadge.h"

#include "CountryNames.h"
#include "engine/core/Log.h"

#include <stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>

namespace services {

namespace {

std::string asciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Lower-cased name -> file stem, built once from the system's ISO 3166 list.
const std::map<std::string, std::string>& namesToFiles() {
  static const std::map<std::string, std::string> table = [] {
    std::map<std::string, std::string> t;
    std::ifstream in("/usr/share/iso-codes/json/iso_3166-1.json");
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_object() && doc.contains("3166-1") && doc["3166-1"].is_array()) {
      for (auto& e : doc["3166-1"]) {
        if (!e.is_object()) continue;
        std::string code = asciiLower(e.value("alpha_2", ""));
        if (code.size() != 2 || !std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
          continue;
        for (const char* key : {"name", "common_name", "official_name"}) {
          std::string name = e.value(key, "");
          if (!name.empty()) t.emplace(asciiLower(name), code);
        }
      }
    }
    for (auto& [name, code] : otherCountryNames()) t.emplace(asciiLower(name), code);
    // The local geolocation's answer for a machine that names no country.
    t.emplace("earth", "_earth_pernefeldt");
    return t;
  }();
  return table;
}

struct Rgb {
  float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// The cloth sits where Debian's flags have theirs, so the neutral one lines
// up with them in the list: a rounded 266 x 186 rectangle from (27, 27).
constexpr float kLeft = 27, kTop = 27, kRight = 293, kBottom = 213, kRadius = 14;

// Signed distance to the cloth's rounded rectangle (negative inside).
float clothDistance(float x, float y) {
  float cx = (kLeft + kRight) / 2, cy = (kTop + kBottom) / 2;
  float hx = (kRight - kLeft) / 2 - kRadius, hy = (kBottom - kTop) / 2 - kRadius;
  float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - kRadius;
}

// A globe drawn in lines: its rim, the equator, two parallels and two
// meridians. No country's flag, so it stands for "somewhere".
bool onGlobe(float x, float y) {
  constexpr float cx = 160, cy = 120, r = 62, half = 4.0f;
  float dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
  if (d > r + half) return false;
  if (std::abs(d - r) < half) return true;
  if (std::abs(dy) < half) return true;                              // equator
  if (std::abs(std::abs(dy) - r * 0.5f) < half * 0.8f) return true;  // parallels
  if (std::abs(dx) < half) return true;                              // the middle meridian
  float ex = r * 0.5f;                                               // a meridian seen at an angle
  float e = (dx * dx) / (ex * ex) + (dy * dy) / (r * r);
  return std::abs(std::sqrt(e) - 1.0f) * ex < half * 0.8f;
}

Rgb neutralColourAt(float x, float y, float inside) {
  constexpr Rgb field{176, 188, 200}, line{246, 248, 250};
  Rgb c = onGlobe(x, y) ? line : field;
  // Light from above, and a darker rim as the real flags have.
  float light = 1.08f - 0.16f * (y - kTop) / (kBottom - kTop);
  float rim = std::clamp(-inside / 6.0f, 0.0f, 1.0f);
  c = mix(Rgb{c.r * 0.72f, c.g * 0.72f, c.b * 0.72f}, c, rim);
  return {std::min(255.0f, c.r * light), std::min(255.0f, c.g * light), std::min(255.0f, c.b * light)};
}

std::string encodePng(const std::string& pixels) {
  std::string out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
      &out, kFlagWidth, kFlagHeight, 4, pixels.data(), kFlagWidth * 4);
  return out;
}

bool isPng(const std::string& bytes) { return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

}  // namespace

std::optional<std::string> flagFileFor(const std::string& countryName) {
  const auto& table = namesToFiles();
  auto it = table.find(asciiLower(countryName));
  if (it == table.end()) return std::nullopt;
  return it->second + ".png";
}

std::string neutralFlagPixels() {
  constexpr int W = kFlagWidth, H = kFlagHeight, S = 4;  // S x S samples a pixel
  std::string px(static_cast<size_t>(W) * H * 4, '\0');
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      float r = 0, g = 0, b = 0, cover = 0;
      for (int sy = 0; sy < S; ++sy) {
        for (int sx = 0; sx < S; ++sx) {
          float fx = x + (sx + 0.5f) / S, fy = y + (sy + 0.5f) / S;
          float inside = clothDistance(fx, fy);
          if (inside > 0) continue;
          Rgb c = neutralColourAt(fx, fy, inside);
          r += c.r;
          g += c.g;
          b += c.b;
          cover += 1;
        }
      }
      if (cover == 0) continue;
      size_t i = (static_cast<size_t>(y) * W + x) * 4;
      px[i] = static_cast<char>(static_cast<uint8_t>(r / cover + 0.5f));
      px[i + 1] = static_cast<char>(static_cast<uint8_t>(g / cover + 0.5f));
      px[i + 2] = static_cast<char>(static_cast<uint8_t>(b / cover + 0.5f));
      px[i + 3] = static_cast<char>(static_cast<uint8_t>(255.0f * cover / (S * S) + 0.5f));
    }
  }
  return px;
}

std::string neutralFlagPng() {
  static const std::string png = encodePng(neutralFlagPixels());
  return png;
}

std::string flagPng(const std::string& countryName) {
  auto file = flagFileFor(countryName);
  if (!file) return neutralFlagPng();
  std::string path = std::string(kFlagFolder) + "/" + *file;
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  if (in) {
    // Debian's pictures are a few kilobytes; anything far larger is not one.
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    in.seekg(0);
    if (size > 0 && size < (1 << 20)) bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  if (isPng(bytes)) return bytes;
  static std::atomic<bool> said{false};
  if (!said.exchange(true))
    engine::writeLog(engine::LogLevel::Warning,
                     "no flag picture " + path + ", so flags are neutral (install iso-flags-png-320x240)");
  return neutralFlagPng();
}

}  // namespace services
