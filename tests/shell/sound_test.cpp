/*
 * Drives SoundHandler against an audio back end that records what is played. The tests build a
 * GameRun, which may be given a preference store, opens the "Game" scene on it and so wakes the
 * handlers; they then call the handler and read the records, the mute flags, the button's sprite
 * and the store. The on/off switch is reached through static functions, and its state crosses from
 * one run to the next only through the store. There "MUSIC_" is the inverse of the switch: 0 means
 * sound on, and off is written as 1.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <map>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/Prefs.h"
#include "game/creation/DataBase.h"
#include "support/ShellScene.h"
#include "support/TempDir.h"

using namespace game;

using namespace engine;

namespace {

// One run of the game on a store.
struct GameRun {
  // Declared before sh, so it is destroyed after sh, whose members refer to objects in this
  // engine's scene.
  Runtime engine;
  shelltest::Shell sh;
  explicit GameRun(std::unique_ptr<PreferenceStore> store = nullptr) {
    // The store must be in place before the scene opens, because the switch is read, and sometimes
    // written back, at wake. With a null store the runtime keeps the one it has.
    if (store) engine.setPrefs(std::move(store));
    // The builder captures this and runs inside openScene, so sh is filled only after that call,
    // and a GameRun must not be copied or moved afterwards.
    engine.registerScene("Game", [&](Scene& s) { sh = shelltest::buildShell(s); });
    engine.openScene("Game");
  }
  // The cast is unchecked: it holds only as long as the runtime's audio is a RecordingAudio.
  RecordingAudio& audio() { return static_cast<RecordingAudio&>(engine.audio()); }
  // Matches records by the path of the source's object, so two sources at one path would be
  // counted together. The result is a copy, in playing order, of everything since the run began.
  std::vector<PlayedSound> playedOn(const AudioSource* src) {
    std::vector<PlayedSound> out;
    for (auto& p : audio().played)
      if (p.source == src->object().path()) out.push_back(p);
    return out;
  }
  std::vector<bool> mutes() const { return {sh.btn->mute(), sh.pop->mute(), sh.music->mute(), sh.jingle->mute()}; }
};

// One entry for each source in mutes(). Vectors of different lengths compare unequal, so a source
// added there needs an entry in both constants.
const std::vector<bool> kAllMuted{true, true, true, true};
const std::vector<bool> kNoneMuted{false, false, false, false};

}  // namespace

// The pops are 0.01 s apart, ten within 0.1 s. The oneShot flag is what tells a sound laid over
// the earlier ones from one that replaces them.
TEST(SoundPlayback, PopsAndClicksOverlapOnTheirSource) {
  GameRun run;
  for (int i = 0; i < 10; ++i) {
    run.sh.sound->PlayPopSound();
    run.engine.frame(0.01f);
  }
  run.sh.sound->PlayBtnSound();
  auto pops = run.playedOn(run.sh.pop);
  ASSERT_EQ(pops.size(), 10u);
  for (auto& p : pops) {
    EXPECT_TRUE(p.oneShot);
    EXPECT_EQ(p.clip, "PopDefault");
  }
  auto clicks = run.playedOn(run.sh.btn);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_TRUE(clicks[0].oneShot);
  EXPECT_EQ(clicks[0].clip, "Click");
}

TEST(SoundPlayback, GameOverCutsTheCompletionJingleOff) {
  GameRun run;
  run.sh.sound->PlayCompleteSound();
  run.engine.frame(0.5f);
  // Shows that the jingle still runs after half a second; otherwise GameOver would have nothing to
  // cut off.
  EXPECT_TRUE(run.sh.jingle->isPlaying());
  run.sh.sound->PlayGameOverSound();
  auto j = run.playedOn(run.sh.jingle);
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j[0].clip, "Complete");
  EXPECT_EQ(j[1].clip, "GameOver");
  EXPECT_FALSE(j[1].oneShot);  // replaces, not on top
  EXPECT_EQ(run.sh.jingle->clip->name, "GameOver");
}

TEST(SoundPlayback, SettingTheMusicClipRestartsItAndStopStops) {
  GameRun run;
  run.sh.sound->SetMusicClip(1);
  run.engine.frame(0.5f);
  // The same index again on purpose: a second record proves that setting the clip restarts it even
  // when it has not changed.
  run.sh.sound->SetMusicClip(1);
  auto m = run.playedOn(run.sh.music);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[1].clip, "Sound1");
  EXPECT_FALSE(m[1].oneShot);
  run.sh.sound->PlayBgMusic();
  EXPECT_EQ(run.playedOn(run.sh.music).size(), 3u);
  run.sh.sound->StopBgMusic();
  EXPECT_FALSE(run.sh.music->isPlaying());
  EXPECT_EQ(run.audio().stopped.back(), "Sound/BgMusicSource");
}

TEST(SoundPlayback, PopClipIsWhateverWasSetLast) {
  GameRun run;
  SoundHandler& s = *run.sh.sound;
  s.SetPopSound(2);
  EXPECT_EQ(s.PopClip->name, "Sound2");
  auto custom = shelltest::clip("FromPhone");
  s.SetCustomPopSound(custom);
  EXPECT_EQ(s.PopClip, custom);
  s.SetDefaultPopSound();
  EXPECT_EQ(s.PopClip, s.PopDefaultClip);
  // A static value, shared by all handlers. GetCurrentAudio() uses it, while an argument takes its
  // place: with 1 stored here, passing 0 still gives Sound0.
  SoundHandler::sound_index = 1;
  EXPECT_EQ(s.GetCurrentAudio()->name, "Sound1");
  EXPECT_EQ(s.GetCurrentAudio(0)->name, "Sound0");
}

TEST(SoundPlayback, IndexOutsideTheListGivesNothingAndSaysSo) {
  // Sound indices come from the store, which may hold anything.
  GameRun run;
  SoundHandler& s = *run.sh.sound;
  // The valid indices are 0 to 2, so -1 and 3 lie just outside, and the two extremes catch index
  // arithmetic that would overflow or wrap.
  for (int bad : {-1, 3, INT_MAX, INT_MIN}) {
    // Empties the log, so the count below covers this index alone and not the scene's start.
    run.engine.log().takeNew();
    s.SetPopSound(bad);
    EXPECT_EQ(s.PopClip, s.PopDefaultClip);
    s.SetMusicClip(bad);
    EXPECT_EQ(s.GetCurrentAudio(bad), nullptr);
    auto lines = run.engine.log().takeNew();
    // One line for each of the three calls above: the pop clip, the music clip and the lookup.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("no sound at index " + std::to_string(bad)), std::string::npos) << lines[0];
  }
  // A refused index must not start the music, not even with the clip it had before.
  EXPECT_TRUE(run.playedOn(run.sh.music).empty());
  SoundHandler::sound_index = 99;
  EXPECT_EQ(s.GetCurrentAudio(), nullptr);
  s.PlayPopSound();  // the last good clip still plays
  EXPECT_EQ(run.playedOn(run.sh.pop).size(), 1u);
}

TEST(SoundSwitch, FreshInstallStartsWithSoundOnAndWritesTheState) {
  GameRun run;
  EXPECT_TRUE(SoundHandler::isSoundOn());
  EXPECT_EQ(run.sh.ui->GamePlaySoundBtn->sprite, run.sh.ui->SoundOn);
  EXPECT_EQ(run.mutes(), kNoneMuted);
  // The key itself is checked, because a value of 0 alone would not show that anything had been
  // written.
  EXPECT_TRUE(run.engine.prefs().hasKey("MUSIC_"));  // written back at wake
  EXPECT_EQ(run.engine.prefs().getInt("MUSIC_"), 0);
}

TEST(SoundSwitch, WritingTheSwitchStoresShowsAndMutes) {
  GameRun run;
  SoundHandler::isSoundOn(false);
  EXPECT_EQ(run.engine.prefs().getInt("MUSIC_"), 1);
  EXPECT_EQ(run.sh.ui->GamePlaySoundBtn->sprite, run.sh.ui->SoundOff);
  EXPECT_EQ(run.mutes(), kAllMuted);
  EXPECT_FALSE(SoundHandler::isSoundOn());
  // The relax controller's toggle writes the negation of what it reads.
  SoundHandler::isSoundOn(!SoundHandler::isSoundOn());
  EXPECT_EQ(run.engine.prefs().getInt("MUSIC_"), 0);
  EXPECT_EQ(run.sh.ui->GamePlaySoundBtn->sprite, run.sh.ui->SoundOn);
  EXPECT_EQ(run.mutes(), kNoneMuted);
}

TEST(SoundSwitch, MutedMusicKeepsPlayingAndIsHeardWhereItIs) {
  GameRun run;
  SoundHandler::isSoundOn(false);
  run.sh.sound->SetMusicClip(0);
  auto m = run.playedOn(run.sh.music);
  ASSERT_EQ(m.size(), 1u);
  // The play is recorded although it is muted: the switch silences a source but does not hold back
  // its start. That is why turning the sound on later needs no second play.
  EXPECT_TRUE(m[0].muted);
  run.engine.frame(1.0f);
  SoundHandler::isSoundOn(true);
  EXPECT_FALSE(run.sh.music->mute());
  EXPECT_TRUE(run.sh.music->isPlaying());
  EXPECT_EQ(run.playedOn(run.sh.music).size(), 1u);  // not restarted
}

// The switch mutes the handler's own sources, not the audio as a whole, so a source added
// elsewhere in the scene has to keep its own flag.
TEST(SoundSwitch, SourcesOutsideTheControllerStillSound) {
  GameRun run;
  auto& preview = run.engine.scene().addRoot("Preview").add<AudioSource>();
  preview.clip = shelltest::clip("Preview");
  SoundHandler::isSoundOn(false);
  preview.play();
  EXPECT_FALSE(preview.mute());
  // at() throws when nothing was recorded, so a missing play fails the test instead of reading
  // past the end.
  EXPECT_FALSE(run.playedOn(&preview).at(0).muted);
}

TEST(SoundSwitch, StoredValuesReadAsOnOnlyWhenZero) {
  struct Case {
    bool isText;
    int32_t value;
    bool on;
  } cases[] = {{false, 0, true},        {false, 1, false},       {false, 2, false}, {false, -1, false},
               {false, INT_MIN, false}, {false, INT_MAX, false}, {true, 0, true}};  // a text where the integer belongs
                                                                                    // reads as absent
  for (const Case& c : cases) {
    auto store = std::make_unique<MemoryPrefs>();
    if (c.isText)
      store->setString("MUSIC_", "off");
    else
      store->setInt("MUSIC_", c.value);
    // Ownership of the store passes to the run here, so store is null for the rest of the pass.
    GameRun run(std::move(store));
    EXPECT_EQ(SoundHandler::isSoundOn(), c.on) << c.value;
    EXPECT_EQ(run.mutes(), c.on ? kNoneMuted : kAllMuted) << c.value;
    EXPECT_EQ(run.sh.ui->GamePlaySoundBtn->sprite, c.on ? run.sh.ui->SoundOn : run.sh.ui->SoundOff);
  }
}

TEST(SoundSwitch, TheSwitchSurvivesARestartOfTheStore) {
  // The real store file, closed and opened again by each run, as the game is restarted.
  testing_support::TempDir dir;
  // The folder is declared outside the inner blocks, so it outlives the three runs that open the
  // file in it.
  auto file = dir.path() / "prefs.sqlite3";
  {
    GameRun first(openSqlitePrefs(file));
    SoundHandler::isSoundOn(false);
  }
  {
    GameRun second(openSqlitePrefs(file));
    EXPECT_FALSE(SoundHandler::isSoundOn());
    EXPECT_EQ(second.mutes(), kAllMuted);
    EXPECT_EQ(second.sh.ui->GamePlaySoundBtn->sprite, second.sh.ui->SoundOff);
    // Switches back on before closing, so the third run shows that this direction is stored too
    // and that off does not stick.
    SoundHandler::isSoundOn(true);
  }
  {
    GameRun third(openSqlitePrefs(file));
    EXPECT_TRUE(SoundHandler::isSoundOn());
    EXPECT_EQ(third.mutes(), kNoneMuted);
  }
}

namespace {

// `n` pops of one bubble width and side, with what the pop source heard.
std::vector<PlayedSound> popsOf(GameRun& run, int n, float width, bool pushedBack) {
  // The records are never cleared, so the count beforehand marks where this batch begins. After
  // 300 front pops, a call for 300 more skips the first 300 and returns the rest.
  size_t before = run.playedOn(run.sh.pop).size();
  for (int i = 0; i < n; ++i) run.sh.sound->PlayPopSound(width, pushedBack);
  auto all = run.playedOn(run.sh.pop);
  return {all.begin() + long(before), all.end()};
}

// Needs at least one pop: an empty list gives 0/0, which is not a number and fails a nearness
// check.
float meanPitch(const std::vector<PlayedSound>& pops) {
  float sum = 0;
  for (auto& p : pops) sum += p.voice.pitch;
  return sum / float(pops.size());
}

}  // namespace

TEST(PopVoices, EachPopIsALittleOffTheLastWithinBounds) {
  GameRun run;
  auto pops = popsOf(run, 200, SoundHandler::kReferenceBubble, false);
  ASSERT_EQ(pops.size(), 200u);
  float lowest = 2, highest = 0, quietest = 2;
  for (size_t i = 0; i < pops.size(); ++i) {
    const Voice& v = pops[i].voice;
    EXPECT_GE(v.pitch, 1 - SoundHandler::kPitchJitter);
    EXPECT_LE(v.pitch, 1 + SoundHandler::kPitchJitter);
    EXPECT_GE(v.volume, SoundHandler::kVolumeLow);
    EXPECT_LE(v.volume, 1.0f);
    if (i > 0) {
      EXPECT_NE(v.pitch, pops[i - 1].voice.pitch) << "no two presses in a row alike";
    }
    lowest = std::min(lowest, v.pitch);
    highest = std::max(highest, v.pitch);
    quietest = std::min(quietest, v.volume);
  }
  // The whole range is used, not one fixed offset.
  EXPECT_LT(lowest, 1 - SoundHandler::kPitchJitter / 2);
  // With evenly spread draws about a quarter of the pitches lie beyond each of these two marks, so
  // among 200 pops a miss is practically impossible.
  EXPECT_GT(highest, 1 + SoundHandler::kPitchJitter / 2);
  EXPECT_LT(quietest, (1 + SoundHandler::kVolumeLow) / 2);
  // The clip is the pop clip: this one has no takes.
  for (auto& p : pops) EXPECT_EQ(p.clip, "PopDefault");
}

// Pitch falls with the square root of the width: 1.44 times the reference gives 1/1.2, and the
// reference divided by 1.21 gives 1.1. Ten times the width would give about 0.32 and a tenth about
// 3.16, so both end at the bounds.
TEST(PopVoices, BiggerBubblesSoundDeeperAndPushesBackSofter) {
  struct Case {
    float width;
    float pitch;  // the mean pitch, before each pop's own variation
  } cases[] = {
      {SoundHandler::kReferenceBubble, 1.0f},
      {SoundHandler::kReferenceBubble * 1.44f, 1 / 1.2f},  // a fifth or so lower
      {SoundHandler::kReferenceBubble / 1.21f, 1.1f},
      {SoundHandler::kReferenceBubble * 10, SoundHandler::kSizePitchLow},  // bounded both ways
      {SoundHandler::kReferenceBubble / 10, SoundHandler::kSizePitchHigh},
      {0.0f, 1.0f},  // not known: the clip's own pitch
  };
  GameRun run;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    auto front = popsOf(run, 300, c.width, false);
    // Single pops vary, so the mean of 300 is compared; the variation nearly cancels out in it.
    EXPECT_NEAR(meanPitch(front), c.pitch, 0.01f);
    auto back = popsOf(run, 300, c.width, true);
    // The push-back factor multiplies the pitch after the size bounds, so a very wide bubble
    // pushed back may sound below kSizePitchLow.
    EXPECT_NEAR(meanPitch(back), c.pitch * SoundHandler::kPushBackPitch, 0.01f);
    for (auto& p : back) EXPECT_LE(p.voice.volume, SoundHandler::kPushBackVolume);
    for (auto& p : front) EXPECT_GE(p.voice.volume, SoundHandler::kVolumeLow);
  }
}

TEST(PopVoices, APopWithTakesSoundsThemAllAndNeverOneTwiceRunning) {
  GameRun run;
  auto& s = *run.sh.sound;
  // The clip itself is the first take; with the five added below there are six.
  std::vector<std::shared_ptr<AudioClip>> takes{s.PopClip};
  for (int i = 2; i <= 6; ++i) takes.push_back(shelltest::clip("PopDefault " + std::to_string(i), 0.2));
  s.pop_takes.push_back({s.PopClip, takes});
  // Width 0 leaves the bubble's size out of it.
  auto pops = popsOf(run, 120, 0, false);
  std::map<std::string, int> heard;
  for (size_t i = 0; i < pops.size(); ++i) {
    ++heard[pops[i].clip];
    if (i > 0) {
      EXPECT_NE(pops[i].clip, pops[i - 1].clip) << i;
    }
  }
  EXPECT_EQ(heard.size(), 6u);
  // 120 pops over six takes average 20 each, so a floor of 10 leaves room for chance but catches a
  // take that is hardly used.
  for (auto& [name, n] : heard) EXPECT_GE(n, 10) << name << ": each take has its turn";

  // Another pop sound, one the player chose from a file, has no takes: it
  // plays itself, varied only in pitch and loudness.
  auto mine = shelltest::clip("my pop.wav", 0.2);
  s.SetCustomPopSound(mine);
  for (auto& p : popsOf(run, 5, 0, false)) EXPECT_EQ(p.clip, "my pop.wav");
  s.SetDefaultPopSound();
  // rfind from position 0 tests for a prefix, so any of the six takes will do: "PopDefault 2"
  // starts with "PopDefault" as well.
  EXPECT_EQ(popsOf(run, 1, 0, false).at(0).clip.rfind("PopDefault", 0), 0u);
}

namespace {
// A store that counts the integers written to it.
struct CountingPrefs : MemoryPrefs {
  int writes = 0;
  // Counts calls, whether or not the value differs from the stored one, so even a needless rewrite
  // shows.
  bool setInt(const std::string& key, int32_t value) override {
    ++writes;
    return MemoryPrefs::setInt(key, value);
  }
};
}  // namespace

// A start with the switch already stored as written touches the store for
// nothing (no write, so no wait for the disk); one that merely reads the
// same ("MUSIC_" = 2: off) is written back as written.
TEST(SoundSwitch, AStartWritesTheSwitchOnlyWhenTheStoreLacksItAsWritten) {
  struct Case {
    int32_t stored;
    int writes;
    int32_t after;
    bool on;
  } cases[] = {{0, 0, 0, true}, {1, 0, 1, false}, {2, 1, 1, false}};
  // A stored 2 reads as off, but off is written as 1: one write, and 1 afterwards. 0 and 1 are
  // already in the written form and cost none.
  for (const Case& c : cases) {
    auto store = std::make_unique<CountingPrefs>();
    // The qualified call goes past the counting override, so the seed is not counted as a write.
    store->MemoryPrefs::setInt("MUSIC_", c.stored);
    // Taken before the move, which hands over ownership but leaves the object where it is, so the
    // counter can still be read while the run holds the store.
    CountingPrefs* counted = store.get();
    GameRun run(std::move(store));
    EXPECT_EQ(counted->writes, c.writes) << c.stored;
    EXPECT_EQ(run.engine.prefs().getInt("MUSIC_"), c.after) << c.stored;
    EXPECT_EQ(run.mutes(), c.on ? kNoneMuted : kAllMuted) << c.stored;
    EXPECT_EQ(run.sh.ui->GamePlaySoundBtn->sprite, c.on ? run.sh.ui->SoundOn : run.sh.ui->SoundOff) << c.stored;
  }
}
