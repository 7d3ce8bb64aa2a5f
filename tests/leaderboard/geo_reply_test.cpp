// The geolocation reply: only the top level's country is read, and a reply
// built to exhaust the parser is refused at once.
#include <gtest/gtest.h>

#include "game/leaderboard/IpApiData.h"

using game::IpApiData;

namespace {

std::string nested(size_t depth, const std::string& inner = "1") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(GeoReply, TheTopLevelCountryIsReadAndNothingElseCounts) {
  struct Case {
    std::string json;
    bool ok;
    std::string country;
  } cases[] = {
      {R"({"ip":"1.2.3.4","country_name":"Norway","city":"Oslo"})", true, "Norway"},
      {R"({"country_name":"C\u00f4te d'Ivoire"})", true, "C\xc3\xb4te d'Ivoire"},
      {R"({"error":true,"reason":"Reserved IP Address"})", true, ""},
      {R"({"inner":{"country_name":"Elsewhere"}})", true, ""},
      {R"({"country_name":5})", true, ""},
      {R"({"country_name":["Norway"]})", true, ""},
      {R"({"country_name":"A","country_name":"B"})", true, "B"},
      {"{\"deep\":" + nested(IpApiData::kMaxDepth - 1) + ",\"country_name\":\"Chad\"}", true, "Chad"},
      {"{\"deep\":" + nested(IpApiData::kMaxDepth) + ",\"country_name\":\"Chad\"}", false, ""},
      {R"(["country_name","Norway"])", false, ""},
      {R"("Norway")", false, ""},
      {R"({"country_name":"Norway")", false, ""},
      {R"({"country_name":"Norway"} trailing)", false, ""},
      {"", false, ""},
      {"<html>rate limited</html>", false, ""},
  };
  for (auto& c : cases) {
    auto data = IpApiData::CreateFromJSON(c.json);
    EXPECT_EQ(data.has_value(), c.ok) << c.json.substr(0, 80);
    if (data) {
      EXPECT_EQ(data->country_name, c.country) << c.json.substr(0, 80);
    }
  }
}

TEST(GeoReply, ADeeplyNestedReplyIsRefused) {
  // 8 MB of brackets: read as a tree it took hundreds of megabytes; the walk
  // stops at the first level too deep.
  for (const std::string& reply : {nested(4u << 20), "{\"a\":" + nested(4u << 20) + "}", std::string(8u << 20, '{')}) {
    EXPECT_FALSE(IpApiData::CreateFromJSON(reply));
  }
}

}  // namespace
