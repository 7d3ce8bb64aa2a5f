#pragma once
// The top ten card as the rows fill: only the rows with a country in them,
// the player's own country marked, and when it is not among them a line of
// its own with its place and score; the card and its Close button follow
// the number of rows.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/UI.h"

namespace content {

class TopTenLook : public engine::Component {
 public:
  POPIT_COMPONENT(TopTenLook)
  void onEnable() override;
  void update() override;

  struct Row {
    engine::Ref<engine::Object> row;
    engine::Ref<engine::Text> name;
    engine::Ref<engine::Image> stripe;
    engine::Vec4 color;  // the stripe's own colour
  };
  std::vector<Row> rows;
  engine::Ref<engine::Object> own;  // the player's country when outside the rows
  engine::Ref<engine::Text> ownRank, ownName, ownScore;
  engine::Ref<engine::RectTransform> close;  // sits in the card's foot
  engine::Vec4 mine{1, 0.9f, 0.6f, 1};
  float top = 0, rowHeight = 0, foot = 0;
  float centreY = 0;  // the card's centre, from the screen's

 private:
  std::string country_;
  int shown_ = -1;
  bool ownShown_ = false;
};

}  // namespace content
