#include "game/leaderboard/HighScores.h"
#include "game/shell/GameSettings.h"

#include <charconv>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Translate.h"
#include "engine/net/Web.h"
#include "engine/store/Config.h"
#include "game/creation/DataBase.h"
#include "game/leaderboard/DisplayHighscores.h"
#include "game/toy/PopCountHandler.h"

namespace game {

engine::Ref<HighScores> HighScores::instance;

namespace {
int32_t saturatingAdd(int32_t a, int32_t b) {
  int64_t sum = int64_t{a} + int64_t{b};
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

// Field 1 and field 2 of a row; `hasSecond` is false for a line with no "|".
struct Fields {
  std::string_view first, second;
  bool hasSecond = false;
};

Fields splitRow(std::string_view line) {
  Fields f;
  size_t bar = line.find('|');
  f.first = line.substr(0, bar);
  if (bar != std::string_view::npos) {
    f.hasSecond = true;
    std::string_view rest = line.substr(bar + 1);
    f.second = rest.substr(0, rest.find('|'));
  }
  return f;
}

void logMalformed(size_t index, std::string_view line) {
  constexpr size_t kShown = 120;
  std::string shown(line.substr(0, kShown));
  if (line.size() > kShown) shown += "...";
  engine::debugLog("Malformed leaderboard row " + std::to_string(index + 1) + ": \"" + shown + "\"");
}

const GameSettings::Leaderboard& leaderboardSettings() { return settings(engine::Engine::current()).leaderboard; }

}  // namespace

namespace {
engine::Value rowsOf(const HighScores& c) {
  engine::Value rows = engine::Value::array();
  for (auto& r : c.scoreList) {
    auto& row = rows.push(engine::Value::object());
    row.set("username", r.username);
    row.set("score", r.score);
  }
  return rows;
}

const engine::FieldTable<HighScores> fieldTable(
    {
        {"scoreList", rowsOf},
        {"myDisplay", &HighScores::myDisplay},
        {"country_database_score", &HighScores::country_database_score},
        {"country_rank", &HighScores::country_rank},
        {"score_to_add", &HighScores::score_to_add},
    },
    {"instance", &HighScores::instance});
}  // namespace

void HighScores::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void HighScores::awake() {
  claimSingleton(instance);
  myDisplay = engine::refOf(object().get<DisplayHighscores>());
  HighScoreLoading(false);
}

bool HighScores::ParseScore(std::string_view field, int32_t& out) {
  constexpr std::string_view kBlank = " \t\r\n\v\f";
  size_t b = field.find_first_not_of(kBlank);
  if (b == std::string_view::npos) return false;
  field = field.substr(b, field.find_last_not_of(kBlank) - b + 1);
  if (field.front() == '+') {
    field.remove_prefix(1);
    if (field.empty() || field.front() < '0' || field.front() > '9') return false;
  }
  int32_t value = 0;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (ec != std::errc() || end != field.data() + field.size()) return false;
  out = value;
  return true;
}

bool HighScores::canSend() const { return object().activeInHierarchy(); }

void HighScores::HighScoreLoading(bool is_update_score) {
  if (is_update_score && updating()) {
    updateAgain_ = true;
    return;
  }
  if (!canSend()) {
    // No routine runs on an inactive object: a request sent now would go unread.
    if (is_update_score)
      engine::debugLog("Leaderboard not active: " + std::to_string(score_to_add) + " pops wait for the next hand-over");
    return;
  }
  RunHold run;
  if (is_update_score) {
    run = std::make_shared<UpdateRun>();
    update_ = run;
    // This run's read takes whatever is pending when it completes.
    updateAgain_ = false;
  }
  startRoutine(GetCurrentScore(
      [this, is_update_score, run](int32_t GettingScore) {
        country_database_score = GettingScore;
        if (!is_update_score) return;
        engine::debugLog("Score Updated");
        if (leaderboardSettings().private_code.empty()) {
          // Nothing can be added: the pops wait for a write code.
          engine::writeLog(engine::LogLevel::Warning,
                           "Leaderboard: no write code ([leaderboard] private_code), nothing sent");
          FinishUpdate();
          return;
        }
        int32_t pops = score_to_add;
        int32_t total = saturatingAdd(country_database_score, pops);
        SendUnansweredAgain();
        // The total read goes with the new one, so that a service adds the
        // difference rather than setting a total another game has passed.
        startRoutine(DatabaseUpload(DataBase::GetCurrentCountry(), total, pops, run, {GettingScore, NewKey()}));
        country_database_score = total;
        score_to_add = 0;
      },
      is_update_score));
}

void HighScores::FinishUpdate() {
  update_.reset();
  if (updateAgain_) {
    updateAgain_ = false;
    HighScoreLoading(true);
  }
}

void HighScores::HandOverPops(int32_t pops) {
  score_to_add = saturatingAdd(score_to_add, pops);
  HighScoreLoading(true);
}

void HighScores::HandOverGlobalCounter(const std::string& caller) {
  const int32_t pops = PopCountHandler::popCount;
  PopCountHandler::popCount = 0;
  if (auto* board = instance.get()) {
    board->HandOverPops(pops);
  } else {
    engine::debugLog(caller + ": no leaderboard to hand " + std::to_string(pops) + " pops to");
  }
}

void HighScores::UploadScore(const std::string& username, int32_t score, int32_t pending_pops) {
  auto* self = instance.get();
  if (!self) return;
  if (!self->canSend()) {
    engine::debugLog("Leaderboard not active: nothing sent");
    self->GiveBack(pending_pops);
    return;
  }
  // A total alone, as asked: no base, no key.
  self->startRoutine(self->DatabaseUpload(username, score, pending_pops, nullptr, KeyedAdd{}));
}

void HighScores::DownloadScores() {
  if (canSend()) startRoutine(DatabaseDownload());
}

std::optional<int32_t> HighScores::GetCurrentCountryScore(const std::string& rawData) {
  // Read once per search: nothing else runs while this loop does, so a read
  // per line would give the same name at a store read per row.
  const std::string country = DataBase::GetCurrentCountry();
  // Line by line, keeping none: the whole list may be millions of rows.
  std::string_view text = rawData;
  size_t start = 0, row = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;  // rows are counted without the blank lines
    const size_t i = row++;
    Fields f = splitRow(line);
    engine::debugLog("Website Entry is " + std::string(f.first));
    engine::debugLog("Database Entry is " + country);
    if (f.first != country) continue;
    int32_t score = 0;
    if (!f.hasSecond || !ParseScore(f.second, score)) {
      logMalformed(i, line);
      return std::nullopt;
    }
    // The list comes highest first: its row is its place.
    country_rank = static_cast<int32_t>(i + 1);
    return score;
  }
  country_rank = 0;
  return 0;
}

bool HighScores::OrganizeInfo(const std::string& rawData) {
  std::vector<PlayerScore> rows;
  std::string_view text = rawData;
  size_t start = 0;
  // Line by line and only as far as the rows shown: a list of millions of
  // rows costs no more than ten.
  while (rows.size() < kTopRows && start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    Fields f = splitRow(line);
    int32_t score = 0;
    if (!f.hasSecond || !ParseScore(f.second, score)) {
      logMalformed(rows.size(), line);
      return false;
    }
    rows.emplace_back(std::string(f.first), score);
  }
  scoreList = std::move(rows);
  return true;
}

engine::Routine HighScores::GetCurrentScore(std::function<void(int32_t)> callback, bool ends_update) {
  auto& s = leaderboardSettings();
  // No code, no request: the service would refuse it, and the pops wait.
  if (s.public_code.empty()) {
    engine::writeLog(engine::LogLevel::Warning, "Leaderboard: no read code ([leaderboard] public_code), nothing asked");
    if (ends_update) FinishUpdate();
    co_return;
  }
  auto request = engine().web().get(s.web_url + s.public_code + "/pipe");
  co_await engine::WebWait(request);
  if (!request->succeeded()) {
    engine::debugLog("Error uploading" + request->error);
    if (ends_update) FinishUpdate();
    co_return;
  }
  std::optional<int32_t> score = GetCurrentCountryScore(request->body);
  if (!score) {
    if (ends_update) FinishUpdate();
    co_return;
  }
  engine::debugLog("Get Score is " + std::to_string(*score));
  callback(*score);
}

std::string HighScores::NewKey() { return engine::randomCode(32); }

void HighScores::SendUnansweredAgain() {
  auto again = std::move(unanswered_);
  unanswered_.clear();
  for (auto& add : again) startRoutine(DatabaseUpload(add.username, add.score, add.pops, nullptr, add.keyed));
}

engine::Routine HighScores::DatabaseUpload(std::string userame, int32_t score, int32_t pending_pops, RunHold run,
                                           KeyedAdd keyed) {
  auto& s = leaderboardSettings();
  if (s.private_code.empty()) {
    engine::writeLog(engine::LogLevel::Warning,
                     "Leaderboard: no write code ([leaderboard] private_code), nothing sent");
    GiveBack(pending_pops);
    if (run) FinishUpdate();
    co_return;
  }
  engine::WebHeaders headers;
  if (!keyed.key.empty()) headers = {{"Leaderboard-Base", std::to_string(keyed.base)}, {"Idempotency-Key", keyed.key}};
  // The URL holds the write code: it is never logged.
  auto request = engine().web().get(
      s.web_url + s.private_code + "/add/" + engine::escapeURL(userame) + "/" + std::to_string(score), {}, headers);
  co_await engine::WebWait(request);
  if (request->succeeded()) {
    engine::debugLog("Upload Successful");
    engine::debugLog(request->body);
    if (!keyed.key.empty()) serviceHonoursKeys_ = request->replyHeader("Idempotency-Key") == keyed.key;
  } else {
    engine::debugLog("Error uploading" + request->error);
    // Not reached, or refused: the service counted nothing, so the pops wait
    // for the next add. After a time-out it may have counted them: a service
    // that honours keys is sent the same add again, which it counts once at
    // most; any other gets nothing back, which it could count twice.
    if (!request->sent || request->status >= 400) {
      GiveBack(pending_pops);
    } else if (serviceHonoursKeys_ && !keyed.key.empty() && pending_pops != 0) {
      constexpr size_t kMostUnanswered = 64;
      if (unanswered_.size() < kMostUnanswered) {
        unanswered_.push_back({userame, score, pending_pops, keyed});
        engine::debugLog("Unanswered add of " + std::to_string(pending_pops) + " pops goes again with its key");
      }
    }
  }
  if (run) FinishUpdate();
}

void HighScores::GiveBack(int32_t pops) {
  if (pops == 0) return;
  score_to_add = saturatingAdd(score_to_add, pops);
  engine::debugLog("Pops kept for the next upload: " + std::to_string(score_to_add));
}

engine::Routine HighScores::DatabaseDownload() {
  auto& s = leaderboardSettings();
  if (s.public_code.empty()) {
    engine::writeLog(engine::LogLevel::Warning, "Leaderboard: no read code ([leaderboard] public_code), nothing asked");
    co_return;
  }
  // Ten rows of a country's name and a number: a few hundred bytes; the
  // transfer ends once they have come, however long the list behind them.
  auto request = engine().web().get(s.web_url + s.public_code + "/pipe/0/" + std::to_string(kTopRows),
                                    engine::ReplyLimit{64 * 1024, kTopRows});
  co_await engine::WebWait(request);
  // The rows keep what they showed; the line under the title says why they are not current.
  if (!request->succeeded()) {
    engine::debugLog("Error uploading" + request->error);
    if (auto* display = myDisplay.get())
      display->ShowProblem(request->sent ? engine::tr("The leaderboard is not answering; trying again")
                                         : engine::tr("Cannot reach the leaderboard; trying again"));
    co_return;
  }
  if (!OrganizeInfo(request->body)) {
    if (auto* display = myDisplay.get())
      display->ShowProblem(engine::tr("The leaderboard sent rows the game cannot read"));
    co_return;
  }
  if (auto* display = myDisplay.get()) display->SetScoresToMenu(scoreList);
}

}  // namespace game
