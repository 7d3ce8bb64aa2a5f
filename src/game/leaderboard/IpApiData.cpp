/*
 * Pulls one string out of a JSON reply as the parser streams it, with no document tree built. The
 * parser reports each token to the handler, which tracks nesting depth and whether the next value
 * is wanted; its final state then becomes the result or nothing.
 */
#include "game/leaderboard/IpApiData.h"

#include <nlohmann/json.hpp>

namespace game {

namespace {

// Walks the reply without building it: only the top level's "country_name"
// is kept, and the walk stops at the first level too deep.
struct CountrySax : nlohmann::json_sax<nlohmann::json> {
  int depth = 0;
  bool topIsObject = false;
  bool wantValue = false;  // the next value is the top level's "country_name"
  bool tooDeep = false;
  std::string country;

  // Clearing the flag here keeps {"country_name":["X"]} from yielding X.
  bool open() {
    wantValue = false;
    if (++depth > IpApiData::kMaxDepth) {
      tooDeep = true;
      // False makes sax_parse stop and return false.
      return false;
    }
    return true;
  }
  bool value() {
    wantValue = false;
    return true;
  }
  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t& val) override {
    // With a repeated key, the last string wins.
    if (wantValue) country = std::move(val);
    return value();
  }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override {
    // Depth is 0 only at the root, so [{}] leaves this false.
    if (depth == 0) topIsObject = true;
    return open();
  }
  bool key(string_t& val) override {
    // In {"a":{"country_name":"X"}} the key arrives at depth 2 and is ignored.
    wantValue = depth == 1 && val == "country_name";
    return true;
  }
  bool end_object() override {
    --depth;
    return true;
  }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override {
    --depth;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

}  // namespace

std::optional<IpApiData> IpApiData::CreateFromJSON(const std::string& jsonString) {
  CountrySax sax;
  bool ok = nlohmann::json::sax_parse(jsonString, &sax, nlohmann::json::input_format_t::json, /*strict=*/true,
                                      /*ignore_comments=*/false);
  // An object without the name still passes, giving an empty country_name.
  if (!ok || sax.tooDeep || !sax.topIsObject) return std::nullopt;
  IpApiData data;
  data.country_name = std::move(sax.country);
  return data;
}

}  // namespace game
