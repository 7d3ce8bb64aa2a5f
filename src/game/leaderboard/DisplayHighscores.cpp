#include "game/leaderboard/DisplayHighscores.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Translate.h"
#include "engine/media/PictureLoader.h"
#include "engine/net/Web.h"
#include "engine/store/Config.h"
#include "game/leaderboard/HighScores.h"
#include "game/shell/GameSettings.h"

namespace game {

namespace {
// The part of a flag picture that is not see-through: flag pictures often
// sit in a clear margin, which would leave the flag small in its slot.
engine::Rect opaquePart(const engine::Texture& t) {
  int x0 = t.width, y0 = t.height, x1 = -1, y1 = -1;
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x)
      if (t.rgba[(size_t(y) * t.width + x) * 4 + 3] >= 128) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 < 0) return {0, 0, float(t.width), float(t.height)};  // all clear: shown whole
  return {float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1)};
}
}  // namespace

namespace {
const engine::FieldTable<DisplayHighscores> fieldTable = {
    {"rNames", &DisplayHighscores::rNames}, {"rScores", &DisplayHighscores::rScores},
    {"flags", &DisplayHighscores::flags},   {"myScores", &DisplayHighscores::myScores},
    {"status", &DisplayHighscores::status},
};
}  // namespace

void DisplayHighscores::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void DisplayHighscores::ShowProblem(const std::string& line) {
  engine::Text* text = status.get();
  if (!text) return;
  text->text = line;
  text->object().setActive(!line.empty());
}

void DisplayHighscores::onEnable() {
  // Deactivating the object ended the loop: shown again, it starts again.
  if (firstStartDone_) startRoutine(RefreshHighscores());
}

void DisplayHighscores::start() {
  for (auto& label : rNames)
    if (label) label->text = engine::tr("Fetching...");
  for (auto& label : rScores)
    if (label) label->text = engine::tr("Cal...");
  myScores = engine::refOf(object().get<HighScores>());
  firstStartDone_ = true;
  startRoutine(RefreshHighscores());
}

bool DisplayHighscores::isShown() const {
  if (rNames.empty()) return true;  // no rows of its own: shown with its object
  for (auto& label : rNames)
    if (auto* text = label.get(); text && text->object().activeInHierarchy()) return true;
  return false;
}

engine::Routine DisplayHighscores::RefreshHighscores() {
  while (true) {
    // Shown and hidden only by what frames do: a resting loop need not look.
    co_await engine::Until([this] { return isShown(); }, engine::Until::kOnlyByFrames);
    if (auto* scores = myScores.get()) scores->DownloadScores();
    // Six seconds of game time while shown; hidden meanwhile, the next showing
    // downloads at once, so the rows are current whenever they are opened.
    const double due = engine().time().gameTime + kRefreshSeconds;
    co_await engine::Until([this, due] { return !isShown() || engine().time().gameTime >= due; }, due);
  }
}

void DisplayHighscores::SetScoresToMenu(const std::vector<PlayerScore>& highscoreList) {
  ShowProblem("");
  for (size_t i = 0; i < rNames.size(); ++i) {
    // A scene with fewer score labels or flags than names is shown as far as it goes.
    engine::Text* name = rNames[i].get();
    engine::Text* score = i < rScores.size() ? rScores[i].get() : nullptr;
    if (name) name->text = "-";
    if (score) score->text = "-";
    if (i >= highscoreList.size()) continue;
    if (score) score->text = std::to_string(highscoreList[i].score);
    // Shown in the player's language; the flag is asked for by the English name.
    if (name) name->text = engine::countryName(highscoreList[i].username);
    if (i < flags.size()) startRoutine(SetFlag(flags[i], highscoreList[i].username));
  }
}

namespace {
// A flag is a small picture: a few kilobytes of PNG, shown a few hundred
// pixels wide; anything much larger is refused before it is decoded.
constexpr engine::ReplyLimit kFlagReply{1024 * 1024, 0};
constexpr int kFlagShownSide = 320;  // Debian's flags, as they are shipped
constexpr int64_t kFlagPixels = 2048 * 2048;

// The decode goes with the routine however it ends.
struct ReleasePicture {
  std::shared_ptr<engine::PictureRequest> request;
  ~ReleasePicture() {
    if (request) request->release();
  }
};
}  // namespace

engine::Routine DisplayHighscores::SetFlag(engine::Ref<engine::Image> flag, std::string country_name) {
  // The name is one path segment: a row name cannot reach another path.
  auto request = engine().web().get(settings(engine()).country.flag_base_url + engine::escapePathSegment(country_name),
                                    kFlagReply);
  co_await engine::WebWait(request);
  if (!request->succeeded()) {
    // The row keeps the picture it had.
    engine::debugLog("Flag not shown for " + country_name + ": " + request->error);
    co_return;
  }
  ReleasePicture picture{
      engine().pictures().decodeBytes(std::move(request->body), "Flag " + country_name, kFlagShownSide, kFlagPixels)};
  request.reset();
  co_await engine::WaitForPicture(picture.request);
  if (!picture.request->texture) {
    engine::debugLog("Flag not shown for " + country_name + ": " + picture.request->error);
    co_return;
  }
  auto sprite = engine::spriteFromTexture(picture.request->texture);
  sprite->rect = opaquePart(*picture.request->texture);
  if (auto* image = flag.get()) image->sprite = sprite;
}

}  // namespace game
