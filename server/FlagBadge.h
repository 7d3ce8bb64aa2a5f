#pragma once
// Flags for the local flag service: Debian's flag pictures
// (iso-flags-png-320x240), found by the country names the geolocation
// answers through the system's ISO 3166 list, and a neutral flag of our own
// for any name that is not a country.
#include <optional>
#include <string>

namespace services {

// Every picture served is this size, the real flags and the neutral one.
constexpr int kFlagWidth = 320;
constexpr int kFlagHeight = 240;
// Where Debian's iso-flags-png-320x240 puts its pictures ("de.png").
constexpr const char* kFlagFolder = "/usr/share/iso-flags-png-320x240";

// The flag picture's file name for a country name ("Germany", "germany",
// "Federal Republic of Germany" -> "de.png"); nothing for a name the list does
// not hold. Only names map to files, so no name ever becomes a path.
std::optional<std::string> flagFileFor(const std::string& countryName);

// The neutral flag as RGBA pixels, top row first, and as a PNG file.
std::string neutralFlagPixels();
std::string neutralFlagPng();

// What /flags/png/NAME serves: the country's flag, or the neutral flag for
// an unknown name (and when the flag pictures are not installed, said once
// on standard error).
std::string flagPng(const std::string& countryName);

}  // namespace services
