// The list text and the search for the country's row.
#include "engine/runtime/Runtime.h"
#include "leaderboard_fixture.h"

using namespace game;

namespace {

using namespace engine;

// rows is compared only when ok is true; a rejected text must leave the old list in place.
struct ListCase {
  const char* text;
  bool ok;
  std::vector<PlayerScore> rows;
};

TEST(ListText, RowsAndMalformedLines) {
  // The score is the text between the first and second '|'. Blanks around it and one sign are
  // allowed, and later fields are ignored. It must fit 32 bits, so 2147483647 passes and
  // 2147483648 fails. The lowest value is written as -2147483647 - 1 because the literal
  // 2147483648 does not fit an int.
  const ListCase cases[] = {
      {"A|5\n\nB|7", true, {{"A", 5}, {"B", 7}}},
      {"A|5\n", true, {{"A", 5}}},
      {"\n\n\n", true, {}},
      {"", true, {}},
      {"A| 5 |x|y", true, {{"A", 5}}},
      {"A|\t+5", true, {{"A", 5}}},
      {"A|-5\r\nB|6\r\n", true, {{"A", -5}, {"B", 6}}},
      {"A|2147483647\nB|-2147483648", true, {{"A", 2147483647}, {"B", -2147483647 - 1}}},
      {"United States|9|120|x|12/1/2026", true, {{"United States", 9}}},
      {"|3", true, {{"", 3}}},
      {"A|", false, {}},
      {"A|  ", false, {}},
      {"A", false, {}},
      {"A|2147483648", false, {}},
      {"A|-2147483649", false, {}},
      {"A|5x", false, {}},
      {"A|5 6", false, {}},
      {"A|+-5", false, {}},
      {"A|0x10", false, {}},
      {"A|5\nB", false, {}},
  };
  engine::Runtime e;
  for (auto& c : cases) {
    HighScores hs;
    // The old row tells the outcomes apart: a good text replaces it, even with an empty list, and
    // a bad one leaves it.
    hs.scoreList = {{"old", 1}};
    EXPECT_EQ(hs.OrganizeInfo(c.text), c.ok) << c.text;
    if (c.ok)
      EXPECT_EQ(hs.scoreList, c.rows) << c.text;
    else
      EXPECT_EQ(hs.scoreList, (std::vector<PlayerScore>{{"old", 1}})) << c.text;  // the view keeps what it had
  }
  // Comes from the text "A|5\nB"; the row number in the message counts from 1.
  EXPECT_TRUE(e.log().contains("Malformed leaderboard row 2: \"B\""));
}

TEST(ListText, OnlyTheRowsShownAreRead) {
  engine::Runtime e;
  std::string text;
  // Twelve good rows, two more than are kept: C0 has 100 and C9, the tenth, has 100 - 9 = 91.
  for (int i = 0; i < 12; ++i) text += "C" + std::to_string(i) + "|" + std::to_string(100 - i) + "\n";
  text += "malformed row past the shown ones\n";
  // Two million rows behind them cost nothing: they are never looked at.
  text.reserve(text.size() + 2000000 * 12);
  for (int i = 0; i < 2000000; ++i) text += "Row|" + std::to_string(i) + "\n";
  HighScores hs;
  ASSERT_TRUE(hs.OrganizeInfo(text));
  ASSERT_EQ(hs.scoreList.size(), HighScores::kTopRows);
  EXPECT_EQ(hs.scoreList.front(), PlayerScore("C0", 100));
  EXPECT_EQ(hs.scoreList.back(), PlayerScore("C9", 91));
  // The malformed row is the thirteenth. With no message about it, the parser must have stopped
  // before reaching it.
  EXPECT_FALSE(e.log().contains("Malformed"));
}

struct MatchCase {
  const char* stored;
  const char* text;
  // Empty when the country's own row cannot be read, and 0 when it has no row; the two must not be
  // mixed up, since 0 is a usable total.
  std::optional<int32_t> score;
  size_t linesLooked;  // "Website Entry is" lines logged
};

TEST(ListText, FindingTheCountrysRow) {
  // The search takes lines in order and stops at the first one with the country's name, good or
  // bad. In "A|5\n\nB|7" the blank line is not counted, so B is found on the second line looked
  // at.
  const MatchCase cases[] = {
      {"B", "A|5\n\nB|7", 7, 2},
      {"B", "B|1\nB|2", 1, 1},              // the first row of the country counts
      {"B", "b|7\nB |8", 0, 2},             // case and blanks matter
      {"B", "A\nC|zz\nB|7", 7, 3},          // others' malformed rows do no harm
      {"B", "B|zz\nB|7", std::nullopt, 1},  // one's own ends the read
      {"B", "B\nB|7", std::nullopt, 1},
      {"B", "B|7\nthen garbage", 7, 1},  // nothing after the match is looked at
      {"B", "", 0, 0},
      {"", "A|5\n|4", 4, 2},
      {"C\xc3\xb4te d'Ivoire", "C\xc3\xb4te d'Ivoire|12", 12, 1},
  };
  for (auto& c : cases) {
    // A new engine for each case starts with an empty log, so the counts below belong to this case
    // alone.
    engine::Runtime e;
    DataBase::SaveCurrentCountry(c.stored);
    HighScores hs;
    EXPECT_EQ(hs.GetCurrentCountryScore(c.text), c.score) << c.text;
    size_t looked = 0, stored = 0;
    for (auto& l : e.log().lines()) {
      // rfind with position 0 tests for a prefix, and the comparison adds 0 or 1 to the count.
      looked += l.rfind("Website Entry is ", 0) == 0;
      stored += l == std::string("Database Entry is ") + c.stored;
    }
    EXPECT_EQ(looked, c.linesLooked) << c.text;
    // Both lines are logged for each row looked at, so the two counts must agree.
    EXPECT_EQ(stored, c.linesLooked) << c.text;
  }
}

TEST(ListText, LogOrderOfARead) {
  engine::Runtime e;
  DataBase::SaveCurrentCountry("B");
  HighScores hs;
  hs.GetCurrentCountryScore("A|5\n\nB|7\nC|9");
  // The whole log is compared: the blank line gives no pair of messages, and C gives none because
  // the search ended at B.
  EXPECT_EQ(e.log().lines(), (std::vector<std::string>{"Website Entry is A", "Database Entry is B",
                                                       "Website Entry is B", "Database Entry is B"}));
}

}  // namespace
