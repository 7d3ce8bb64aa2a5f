/*
 * Builds the leaderboard panel in code: a rounded background, a title and a fixed number of rows
 * with rank, flag, name and score. The ranks are written here, while names, scores and flags start
 * empty and are handed to the DisplayHighscores component as Refs. HighScores is added to the same
 * object just before it.
 */
#include "content/LeaderboardPanel.h"

#include "leaderboard/DisplayHighscores.h"
#include "leaderboard/HighScores.h"
#include "platform/UI.h"

namespace content {

using namespace engine;

namespace {

// Adds the RectTransform itself, so call it once per object. Where the anchors are equal, size is
// the real size; where they are apart, it is added to the span between them, so -60 means 60
// narrower than the parent.
RectTransform& place(Object& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
  auto& rt = o.add<RectTransform>();
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.anchoredPosition = position;
  rt.sizeDelta = size;
  rt.pivot = pivot;
  return rt;
}

Text& label(Object& o, const std::string& text, float size, TextAlign align, Vec4 color, bool bold = false) {
  auto& t = o.add<Text>();
  t.text = text;
  t.fontSize = size;
  t.align = align;
  t.color = color;
  t.bold = bold;
  return t;
}

}  // namespace

Object& buildLeaderboardPanel(Object& parent, const std::string& name) {
  const Vec4 ink{0.24f, 0.18f, 0.34f, 1.0f};
  const Vec4 soft{0.45f, 0.38f, 0.56f, 1.0f};
  constexpr float kRowHeight = 96.0f, kTop = 150.0f;

  auto& panel = parent.addChild(name);
  // The height follows the number of rows: ten of them would give 150 + 960 + 40 = 1150.
  place(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {940, kTop + kRowHeight * kLeaderboardRows + 40});
  auto& bg = panel.add<Image>();
  bg.color = {1.0f, 0.97f, 0.99f, 0.94f};
  bg.cornerRadius = 48.0f;
  panel.add<HighScores>();
  auto& view = panel.add<DisplayHighscores>();

  auto& title = panel.addChild("Title");
  place(title, {0, 1}, {1, 1}, {0, -30}, {-60, 90}, {0.5f, 1.0f});
  label(title, "Top Countries", 64, TextAlign::Center, ink, true);

  for (int i = 0; i < kLeaderboardRows; ++i) {
    auto& row = panel.addChild("Row" + std::to_string(i));
    // Hung from the panel's top edge: row 2 starts at -150 - 192 = -342. A row is 88 high in a
    // step of 96, which leaves a gap of 8.
    place(row, {0, 1}, {1, 1}, {0, -kTop - kRowHeight * i}, {-60, kRowHeight - 8}, {0.5f, 1.0f});
    if (i % 2 == 0) {
      auto& stripe = row.add<Image>();
      stripe.color = {0.96f, 0.9f, 0.97f, 1.0f};
      stripe.cornerRadius = 24.0f;
    }
    auto& rank = row.addChild("Rank");
    place(rank, {0, 0.5f}, {0, 0.5f}, {20, 0}, {70, 80}, {0, 0.5f});
    label(rank, std::to_string(i + 1), 44, TextAlign::Right, soft, true);

    auto& flag = row.addChild("Flag");
    place(flag, {0, 0.5f}, {0, 0.5f}, {110, 0}, {105, 70}, {0, 0.5f});
    auto& flagImage = flag.add<Image>();
    flagImage.preserveAspect = true;
    flagImage.cornerRadius = 10.0f;

    auto& country = row.addChild("Name");
    // Stretches with the row: a row is 940 - 60 = 880 wide, so the name gets 880 - 480 = 400,
    // starting at 240.
    place(country, {0, 0.5f}, {1, 0.5f}, {240, 0}, {-480, 80}, {0, 0.5f});
    auto& nameText = label(country, "", 44, TextAlign::Left, ink);

    auto& score = row.addChild("Score");
    place(score, {1, 0.5f}, {1, 0.5f}, {-20, 0}, {240, 80}, {1, 0.5f});
    auto& scoreText = label(score, "", 44, TextAlign::Right, ink, true);

    // The three lists grow together, so index i means row i in each of them.
    view.rNames.push_back(refOf(&nameText));
    view.rScores.push_back(refOf(&scoreText));
    view.flags.push_back(refOf(&flagImage));
  }
  return panel;
}

}  // namespace content
