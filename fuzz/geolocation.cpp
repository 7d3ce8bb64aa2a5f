// The geolocation service's reply, as any server on the way may send it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/leaderboard/IpApiData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  game::IpApiData::CreateFromJSON(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
