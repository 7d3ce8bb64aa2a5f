#pragma once
// The client of the web leaderboard service: reads the whole list to find
// the row of the player's country, adds the pops of a finished play to it
// and writes the new total back, and downloads the top of the list for the
// view beside it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "game/leaderboard/PlayerScore.h"

namespace game {

class DisplayHighscores;

class HighScores : public engine::Component {
 public:
  POPIT_COMPONENT(HighScores)
  void inspect(engine::Inspector& out) const override;
  void awake() override;

  // The rows of the last good top-list download, in the order received.
  std::vector<PlayerScore> scoreList;
  engine::Ref<DisplayHighscores> myDisplay;
  // The country's score as last read, or the total last sent.
  int32_t country_database_score = 0;
  // Pops handed over and not yet sent.
  int32_t score_to_add = 0;
  // The country's place in the full list as last read, from 1; 0 while it
  // is not listed or not read yet.
  int32_t country_rank = 0;

  static engine::Ref<HighScores> instance;

  // Reads the country's total; with `is_update_score`, then sends it plus
  // the pending pops. Returns at once. One read-and-add runs at a time: a
  // later one asked for meanwhile follows it, so that a stale read cannot
  // send a total that overwrites pops just sent. On an inactive object
  // nothing is sent and the pending pops wait for the next hand-over.
  void HighScoreLoading(bool is_update_score);
  // Whether a read-and-add is running. It ends with the routine that carries
  // it, however that routine ends (done, failed, or ended with its object).
  bool updating() const { return !update_.expired(); }
  // A play mode's hand-over when the player goes home: the pops join the
  // pending amount (a second hand-over before the read completes adds to it
  // rather than replacing it), then the read and the add follow.
  void HandOverPops(int32_t pops);
  // What both play modes do when the player goes home: the global pop
  // counter goes to the leaderboard (or, with none in the scene, is logged
  // as lost by `caller`) and starts again from 0.
  static void HandOverGlobalCounter(const std::string& caller);
  // Starts an add of `score` for `username` on `instance`. `pending_pops`
  // are the pops inside that total: they go back to the pending amount if
  // the service certainly did not count them.
  static void UploadScore(const std::string& username, int32_t score, int32_t pending_pops = 0);
  void DownloadScores();
  // The score of the stored country's row, 0 when it has none; nothing when
  // that row is malformed (the read then ends).
  std::optional<int32_t> GetCurrentCountryScore(const std::string& rawData);
  // The rows the top list shows (and asks the service for).
  static constexpr size_t kTopRows = 10;
  // Fills scoreList from the first kTopRows rows of a list reply (the rest
  // is not read); false (scoreList kept) on a malformed line among them.
  bool OrganizeInfo(const std::string& rawData);

  // A score field: a 32-bit decimal, optional sign, optional blanks around.
  static bool ParseScore(std::string_view field, int32_t& out);

 private:
  // Held by the routine of a running read-and-add (the read's callback, then
  // the add); `update_` sees it go when that routine's frame is destroyed.
  struct UpdateRun {};
  using RunHold = std::shared_ptr<UpdateRun>;

  // An add with the total it was built on and its key: a service that
  // honours keys adds score - base once per key, however often it is sent.
  struct KeyedAdd {
    int32_t base = 0;
    std::string key;  // "" for an add of the total alone
  };
  // An add that was sent and never answered: the service may or may not
  // have counted it. It goes again, unchanged, at the next hand-over.
  struct UnansweredAdd {
    std::string username;
    int32_t score = 0;
    int32_t pops = 0;
    KeyedAdd keyed;
  };

  engine::Routine GetCurrentScore(std::function<void(int32_t)> callback, bool ends_update);
  engine::Routine DatabaseUpload(std::string userame, int32_t score, int32_t pending_pops, RunHold run, KeyedAdd keyed);
  void SendUnansweredAgain();
  static std::string NewKey();
  engine::Routine DatabaseDownload();
  bool canSend() const;
  void GiveBack(int32_t pops);
  void FinishUpdate();

  std::weak_ptr<UpdateRun> update_;
  bool updateAgain_ = false;  // another read-and-add was asked for meanwhile
  // Whether the service's last answer to a keyed add carried the key back:
  // only such a service may be sent an add again without counting it twice.
  bool serviceHonoursKeys_ = false;
  std::vector<UnansweredAdd> unanswered_;
};

}  // namespace game
