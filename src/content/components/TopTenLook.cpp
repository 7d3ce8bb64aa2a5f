#include "content/components/TopTenLook.h"

#include "engine/core/Engine.h"
#include "engine/core/Translate.h"
#include "game/creation/DataBase.h"
#include "game/leaderboard/HighScores.h"

namespace content {

// The country is detected once a launch; it is read each time the card
// opens, and so is its place in the whole list, for when it is not in the ten.
void TopTenLook::onEnable() {
  country_ = game::DataBase::GetCurrentCountry();
  shown_ = -1;
  if (auto* scores = game::HighScores::instance.get(); scores && !country_.empty()) scores->HighScoreLoading(false);
}

void TopTenLook::update() {
  // The card changes only between touches, so Close never moves from under a finger.
  if (engine().pointer().held) return;
  int shown = 0;
  bool listed = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    Row& r = rows[i];
    auto* name = r.name.get();
    auto* row = r.row.get();
    if (!name || !row) continue;
    // An empty place reads "-"; before the first list only the first row
    // says it is coming. The first row always shows: the view refreshes
    // while one of its rows is in sight, and an empty list is news too.
    const bool filled = i == 0 || (name->text != "-" && name->text != engine::tr("Fetching..."));
    row->setActive(filled);
    if (!filled) continue;
    ++shown;
    const bool isMine = !country_.empty() && name->text == engine::countryName(country_);
    listed = listed || isMine;
    if (auto* stripe = r.stripe.get()) stripe->color = isMine ? mine : r.color;
    name->bold = isMine;
  }

  auto* scores = game::HighScores::instance.get();
  const bool ownShown = !listed && !country_.empty() && scores && !rows.empty() && rows[0].name &&
                        rows[0].name->text != engine::tr("Fetching...") && rows[0].name->text != "-";
  if (auto* o = own.get()) {
    o->setActive(ownShown);
    if (ownShown) {
      if (auto* t = ownRank.get()) t->text = scores->country_rank > 0 ? std::to_string(scores->country_rank) : "";
      if (auto* t = ownName.get()) t->text = engine::countryName(country_);
      if (auto* t = ownScore.get()) t->text = std::to_string(scores->country_database_score);
      if (auto* rt = o->get<engine::RectTransform>()) rt->anchoredPosition.y = -top - rowHeight * float(shown) - 16;
    }
  }
  if (shown == shown_ && ownShown == ownShown_) return;
  shown_ = shown;
  ownShown_ = ownShown;
  const float height = top + rowHeight * float(shown) + (ownShown ? rowHeight + 16 : 0.0f) + foot;
  if (auto* rt = object().get<engine::RectTransform>()) {
    rt->sizeDelta.y = height;
    rt->anchoredPosition.y = centreY;
  }
  if (auto* c = close.get()) c->anchoredPosition.y = centreY - height * 0.5f + foot * 0.5f;
}

}  // namespace content
