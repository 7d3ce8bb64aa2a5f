#pragma once
// Flag badges for the local flag service: a small flag-like picture drawn
// from a hash of the country name, so each name always gets the same one.
#include <string>

namespace services {

constexpr int kFlagWidth = 120;
constexpr int kFlagHeight = 80;

// The badge as RGBA pixels, top row first.
std::string flagBadgePixels(const std::string& name);
// The badge as a PNG file.
std::string flagBadgePng(const std::string& name);

}  // namespace services
