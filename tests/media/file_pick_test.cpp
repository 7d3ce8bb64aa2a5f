// Loading a saved toy's picture and sound from the device again, and the
// designer's preview of a picked sound.
#include <gtest/gtest.h>

#include <thread>

#include "MediaTestFiles.h"
#include "engine/core/Log.h"
#include "engine/media/AudioFile.h"
#include "game/creation/AllCreatingPops.h"
#include "game/creation/PopCreationHandler.h"
#include "support/HeldAudioLoader.h"
#include "support/PaintingScene.h"
#include "support/PictureWait.h"

using namespace game;

namespace game {
// LoadingAudio takes only a path, so the tests use this to start the same routine with isCallBack
// set to true, the way that leads to the designer's preview.
struct FilePickHandlerLoading {
  static engine::Routine AudioLoading(FilePickHandler& f, std::string path, bool isCallBack) {
    return f.AudioLoading(std::move(path), isCallBack);
  }
};
}  // namespace game

using namespace testing_support;
using media_test::writeFile;
using testing_support::framesUntilPicturesDone;

namespace {

// A painting scene whose sound loads stand still until a test calls held->complete with the load's
// index. That lets a test look at the state before, between and after completions, with no
// dependence on real timing.
struct FilePick : ::testing::Test {
  PaintingScene scene;
  HeldAudioLoader* held = nullptr;
  engine::AudioSource* preview = nullptr;

  FilePick() {
    auto loader = std::make_unique<HeldAudioLoader>();
    // The plain pointer is taken before the move, because the engine owns the loader afterwards.
    // It is good only as long as the engine keeps this loader.
    held = loader.get();
    scene.engine.setAudioFiles(std::move(loader));
    auto& designer = scene.models->addChild("Designer").add<PopCreationHandler>();
    auto& toy = scene.models->addChild("Creating").add<AllCreatingPops>();
    preview = &toy.object().add<engine::AudioSource>();
    // The preview is reached through a chain: the file handler points to the designer, the
    // designer to the toy, and the toy to this audio source. A missing link would leave nothing to
    // play on.
    toy.audio_source = engine::refOf(preview);
    designer.all_creating_pops = engine::refOf(&toy);
    scene.files->pop_handler = engine::refOf(&designer);
  }
  std::string file(const std::string& name) { return (scene.dir.path() / name).string(); }
  // Writes a real mono file and returns its path. The default is 400 frames at 8000 Hz, enough to
  // decode and quick to make.
  std::string wav(const std::string& name, double seconds = 0.05) {
    auto path = file(name);
    writeFile(path, media_test::wavBytes(media_test::tone(seconds, 8000, 1), 8000, 1));
    return path;
  }
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) scene.engine.frame(1.0f / 60);
  }
  // Gives an empty string when no clip is set, so a failed test shows a mismatch instead of
  // crashing on a null clip.
  std::string popClip() const { return scene.sound->PopClip ? scene.sound->PopClip->name : ""; }
};

// None of these files is written, since only the log and the request are looked at. The extension
// starts at the last dot of the file name, so "song.tar.wav" gives ".wav" while the dot in the
// folder "v1.2" does not count. Whatever is not exactly ".wav" or ".ogg" is asked for as MPEG.
TEST_F(FilePick, TheExtensionChoosesTheAskedTypeByExactMatch) {
  struct Case {
    std::string name, extension;
    engine::AudioType type;
  } cases[] = {
      {"song.wav", ".wav", engine::AudioType::WAV},     {"song.ogg", ".ogg", engine::AudioType::OGGVORBIS},
      {"song.mp3", ".mp3", engine::AudioType::MPEG},    {"song.WAV", ".WAV", engine::AudioType::MPEG},
      {"song.Ogg", ".Ogg", engine::AudioType::MPEG},    {"song.m4a", ".m4a", engine::AudioType::MPEG},
      {"song.tar.wav", ".wav", engine::AudioType::WAV}, {"song", "", engine::AudioType::MPEG},
      {"v1.2/song", "", engine::AudioType::MPEG},       {"song.", ".", engine::AudioType::MPEG},
  };
  for (auto& c : cases) {
    // Empties the log so that lines[0] below comes from this case and not from the one before.
    scene.engine.log().takeNew();
    scene.files->LoadingAudio(file(c.name));
    auto lines = scene.engine.log().takeNew();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Extension is " + c.extension) << c.name;
    // Loads pile up in the list over the cases, so the newest one is at the back.
    EXPECT_EQ(held->loads.back().request->path, file(c.name)) << "the path goes unchanged";
    EXPECT_EQ(held->loads.back().request->type, c.type) << c.name;
  }
}

TEST_F(FilePick, ALoadedFileBecomesThePopSound) {
  auto path = wav("song.wav");
  scene.files->LoadingAudio(path);
  // Frames alone must change nothing while the load is held.
  frames(3);
  EXPECT_EQ(popClip(), "Pop0") << "nothing changes before the load completes";
  held->complete(0);
  // Completing only marks the load as finished; the waiting routine picks up the clip when the
  // next frame runs.
  frames();
  EXPECT_EQ(popClip(), "song.wav");
  EXPECT_TRUE(held->loads[0].request->released);
  EXPECT_FALSE(held->loads[0].request->clip) << "the request lets go of its clip";
  EXPECT_TRUE(preview->clip == nullptr) << "no preview for a saved toy's sound";
}

TEST_F(FilePick, UpperCaseAndOtherNamesAreAskedForAsMpegAndStillLoadByTheirBytes) {
  // An Ogg stream behind a misleading name.
  writeFile(file("song.m4a"), media_test::oggBytes(media_test::tone(0.2, 22050, 1), 22050, 1));
  // Both loads are started before either completes. Their indexes in held->loads follow the order
  // of starting.
  scene.files->LoadingAudio(wav("song.WAV"));
  scene.files->LoadingAudio(file("song.m4a"));
  EXPECT_EQ(held->loads[0].request->type, engine::AudioType::MPEG);
  EXPECT_EQ(held->loads[1].request->type, engine::AudioType::MPEG);
  held->complete(0);
  frames();
  EXPECT_EQ(popClip(), "song.WAV");
  held->complete(1);
  frames();
  EXPECT_EQ(popClip(), "song.m4a");
}

TEST_F(FilePick, AFailedLoadLogsItsErrorAndKeepsThePopSound) {
  // Starts from Pop2 rather than the usual Pop0, so that falling back to the first sound would not
  // pass as keeping the current one.
  scene.sound->PopClip = scene.sound->all_sound_list[2];
  auto noise = file("noise.mp3");
  writeFile(noise, std::string(5000, '\x5A'));
  struct Case {
    std::string path, error;
  } cases[] = {
      {file("missing.wav"), "File not found: \"" + file("missing.wav") + "\""},
      {scene.dir.path().string(), "\"" + scene.dir.path().string() + "\" is a folder, not a file"},
      {noise, "\"" + noise + "\": not a sound file of a format we read"},
      {"", "No file path given"},
  };
  for (auto& c : cases) {
    // The index the next load will get; it is read before LoadingAudio adds to the list.
    size_t i = held->loads.size();
    scene.files->LoadingAudio(c.path);
    held->complete(i);
    // Throws away the lines written while starting the load, such as the extension line, so that
    // exactly one line, the error, is left to count after the frame.
    scene.engine.log().takeNew();
    frames();
    auto lines = scene.engine.log().takeNew();
    ASSERT_EQ(lines.size(), 1u) << c.path;
    EXPECT_EQ(lines[0], "Error: " + c.error);
    EXPECT_EQ(popClip(), "Pop2");
    EXPECT_TRUE(held->loads[i].request->released);
  }
}

TEST_F(FilePick, AnErrorTextOfOnlyWhiteSpaceCountsAsSuccess) {
  scene.files->LoadingAudio(wav("a.wav"));
  // The file is good and only the error text is replaced, so the clip is there to be used. Blank
  // text has to be treated like an empty error.
  held->loads[0].error = " \t";
  held->complete(0);
  frames();
  EXPECT_EQ(popClip(), "a.wav");
}

// Finishing order wins, not starting order: the second load completes first and is then replaced
// by the first.
TEST_F(FilePick, TheLastLoadToFinishDecidesTheClip) {
  scene.files->LoadingAudio(wav("first.wav"));
  scene.files->LoadingAudio(wav("second.wav"));
  held->complete(1);
  frames();
  EXPECT_EQ(popClip(), "second.wav");
  held->complete(0);
  frames();
  EXPECT_EQ(popClip(), "first.wav");
}

TEST_F(FilePick, TheDesignersPickPlaysOnTheToysOwnSourceFromTheStart) {
  // The cast is unchecked, so it relies on the painting scene's engine running with
  // RecordingAudio, which lists what was played.
  auto& recorder = static_cast<engine::RecordingAudio&>(scene.engine.audio());
  scene.files->startRoutine(FilePickHandlerLoading::AudioLoading(*scene.files, wav("pick.wav"), true));
  held->complete(0);
  frames();
  ASSERT_TRUE(preview->clip);
  EXPECT_EQ(preview->clip->name, "pick.wav");
  ASSERT_FALSE(recorder.played.empty());
  EXPECT_EQ(recorder.played.back().clip, "pick.wav");
  // The clip is set on the source and played as its own sound, not as a one-shot laid over it.
  EXPECT_FALSE(recorder.played.back().oneShot);
  EXPECT_EQ(popClip(), "Pop0") << "a preview leaves the pop sound alone";

  // A pick that fails plays nothing.
  size_t before = recorder.played.size();
  scene.files->startRoutine(FilePickHandlerLoading::AudioLoading(*scene.files, file("nope.ogg"), true));
  // This is the second load of the test, so its index is 1.
  held->complete(1);
  frames();
  EXPECT_EQ(recorder.played.size(), before);
}

TEST_F(FilePick, ARoutineEndedWithItsObjectReleasesItsRequest) {
  // A separate handler is used, so that destroying its object leaves the scene's own file handler
  // in place.
  auto& picker = scene.models->addChild("Picker").add<FilePickHandler>();
  picker.LoadingAudio(wav("slow.wav"));
  // Keeps its own hold on the request, which can then still be examined after the routine and its
  // object are gone.
  auto request = held->loads[0].request;
  scene.engine.destroy(&picker.object());
  frames();
  EXPECT_TRUE(request->released);
  // A completion that comes after the release must find nobody waiting; the pop sound below has to
  // stay as it was.
  held->complete(0);
  frames();
  EXPECT_EQ(popClip(), "Pop0");
}

TEST_F(FilePick, TheRealLoaderFinishesLoadsOnTheMainThread) {
  // This replaces the held loader, which the engine owned, so held must not be used in the rest of
  // this test.
  scene.engine.setAudioFiles(std::make_unique<engine::ThreadedAudioLoader>());
  auto path = file("real pop.ogg");
  writeFile(path, media_test::oggBytes(media_test::tone(0.3, 22050, 2), 22050, 2));
  scene.files->LoadingAudio(path);
  // Loads now take real time. The loop ends as soon as the clip arrives and gives up after 3000
  // short waits, and the check below tells the two apart.
  for (int i = 0; i < 3000 && popClip() != "real pop.ogg"; ++i) {
    frames();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(popClip(), "real pop.ogg");
  // The file was written in stereo, which the scene must not reduce to one channel.
  EXPECT_EQ(scene.sound->PopClip->channels, 2);
}

// ---- pictures ----

TEST_F(FilePick, BadPicturesGiveNothingWithAReasonAndImageNotFound) {
  auto png = media_test::pngBytes(40, 40);
  auto big = file("huge.png");
  writeFile(big, png);
  // The start of the file is still a whole PNG, so it is the size that gets it refused.
  std::filesystem::resize_file(big, 500ull * 1024 * 1024);  // sparse
  struct Case {
    std::string path, bytes, reason;
  } cases[] = {
      {file("cut.png"), png.substr(0, png.size() / 3), "damaged picture"},
      {file("notes.png"), "just some text", "not a picture"},
      {big, "", "over the 64.0 MB limit"},
      {scene.dir.path().string(), "", "is a folder"},
      {file("gone.png"), "", "File not found"},
  };
  int n = 0;
  for (auto& c : cases) {
    // Empty bytes mean the path is used as it stands: the huge file is already written, the folder
    // exists and gone.png must not exist.
    if (!c.bytes.empty()) writeFile(c.path, c.bytes);
    // LoadingImage finds its path in the preferences under the toy's number. Each case takes a new
    // number, so no case works on the slot of another.
    scene.engine.prefs().setString(DataBase::Key("POP_BG_FILE_PATH", n), c.path);
    scene.engine.log().takeNew();
    auto sprite = scene.files->LoadingImage(n);
    framesUntilPicturesDone(scene.engine);
    // The sprite comes back even for a bad picture. What shows the failure is its missing texture,
    // so callers must test the texture and not just the sprite.
    ASSERT_TRUE(sprite);
    EXPECT_FALSE(sprite->texture) << c.path;
    auto lines = scene.engine.log().takeNew();
    // One line for the start and one for the failure; more would mean the same failure was logged
    // twice.
    ASSERT_EQ(lines.size(), 2u) << c.path;
    EXPECT_EQ(lines[0], "Loading Image of " + c.path);
    EXPECT_EQ(lines[1].rfind("Image Not Found: ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(c.reason), std::string::npos) << lines[1];
    ++n;
  }
}

TEST_F(FilePick, PicturesWithAwkwardPathsLoadAtTheirOwnSizeWhenItIsShown) {
  int n = 0;
  for (std::string name : {"my photo.png", "it's \"here\".png", "\xE5\x86\x99\xE7\x9C\x9F \xC3\xA9t\xC3\xA9.png"}) {
    auto path = file(name);
    writeFile(path, media_test::pngBytes(700, 300));
    scene.engine.prefs().setString(DataBase::Key("POP_BG_FILE_PATH", n), path);
    auto sprite = scene.files->LoadingImage(n);
    ASSERT_TRUE(sprite) << name;
    // The sprite is handed out before its picture is ready, so the texture can be checked only
    // after this wait.
    framesUntilPicturesDone(scene.engine);
    ASSERT_TRUE(sprite->texture) << name;
    EXPECT_EQ(sprite->texture->width, 700) << "full size, not scaled";
    EXPECT_EQ(sprite->texture->height, 300);
    ++n;
  }
}

}  // namespace
