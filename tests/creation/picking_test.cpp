/*
 * Follows a picture or sound from the tap on its button, through the media picker, into the toy
 * being created, its preview and the saved toy. A tap may first lead to a permission request or
 * the settings page; otherwise it starts a pick, whose answer arrives in a later frame. The toy
 * takes the picked path at once, while the file is decoded afterwards, so tests wait before they
 * look at a preview or a refusal. A file that cannot be used gives the toy back its earlier
 * choice. The designer has to be open before a pick, and goTo only moves forward through its
 * steps.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <chrono>
#include <thread>

#include "CreationFixture.h"
#include "engine/device/Services.h"
#include "support/HandMadeWav.h"
#include "support/PictureWait.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

using namespace game;

using namespace engine;
using creationtest::CreationFixture;
using creationtest::kDt;
using testing_support::framesUntilPicturesDone;
using testing_support::wavFile;
using Permission = MediaPicker::Permission;

namespace {

void writePng(const std::filesystem::path& p, int w, int h) {
  // Four bytes per pixel, all 128: the content is a flat half-transparent grey, since the tests
  // look only at sizes. Widening to size_t first keeps the product out of int arithmetic.
  std::vector<unsigned char> px(size_t(w) * size_t(h) * 4, 128);
  stbi_write_png(p.c_str(), w, h, 4, px.data(), w * 4);
}

struct PickingFixture : CreationFixture {
  testing_support::ScriptedPicker* picker = nullptr;
  testing_support::TempDir dir;
  // Replaces the base SetUp, so it has to call open() itself. The picker is installed once the
  // engine's scene runs and before the designer opens.
  void SetUp() override {
    open();
    picker = &testing_support::installScriptedPicker(engine.services());
    openDesigner();
  }
  // The picker answers on the main thread, in a frame.
  void answer(std::optional<std::string> path) {
    // An empty optional stands for a cancelled pick. The answer is only queued here; the frame
    // that follows delivers it.
    picker->answers.push_back(std::move(path));
    engine.frame(kDt);
  }
};

}  // namespace

// The permission flow is the same for both buttons.
struct FlowCase {
  // Also the suffix of the test name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  bool picture;  // the gallery picture button, else the sound file button
  const char* kind;
  const char* title;
  const char* type;
};
// Test names must not carry addresses, which change from run to run.
void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }

// Joins the scene fixture with GoogleTest's parameter interface, so each TEST_P below runs once
// for the picture button and once for the sound button.
class PermissionFlow : public PickingFixture, public ::testing::WithParamInterface<FlowCase> {
 protected:
  void tap(const FlowCase& c) {
    if (c.picture)
      d.files->onClickGallery();
    else
      d.files->onClickAudio();
  }
};

TEST_P(PermissionFlow, FirstTapAsksAndOpensNothingSecondTapOpensThePicker) {
  const auto& c = GetParam();
  picker->permission = Permission::ShouldAsk;
  tap(c);
  EXPECT_EQ(picker->permissionRequests, 1);
  EXPECT_TRUE(picker->picks.empty());
  tap(c);
  ASSERT_EQ(picker->picks.size(), 1u);
  EXPECT_EQ(picker->picks[0].kind, c.kind);
  EXPECT_EQ(picker->picks[0].title, c.title);
  EXPECT_EQ(picker->picks[0].type, c.type);
  // Still 1, so the second tap went to the picker without asking again.
  EXPECT_EQ(picker->permissionRequests, 1);
}

TEST_P(PermissionFlow, DeniedOpensTheSettingsPageWhenItCanAndNeverThePicker) {
  const auto& c = GetParam();
  picker->permission = Permission::Denied;
  tap(c);
  EXPECT_EQ(picker->settingsOpened, 1);
  picker->settingsAvailable = false;
  tap(c);
  // With no settings page available the count stays at 1 from the first tap, and the tap does
  // nothing else: no pick and no request.
  EXPECT_EQ(picker->settingsOpened, 1);
  EXPECT_TRUE(picker->picks.empty());
  EXPECT_EQ(picker->permissionRequests, 0);
}

TEST_P(PermissionFlow, CancellingChangesNothing) {
  const auto& c = GetParam();
  // Marker paths: a pick that went through would replace one of them, so finding both unchanged
  // proves the cancel wrote nothing.
  toy().PopBgFilePath = "kept.png";
  toy().PopAudioFilePath = "kept.wav";
  auto preview = d.preview->sprite;
  tap(c);
  answer(std::nullopt);
  EXPECT_FALSE(picker->pending());
  EXPECT_EQ(toy().PopPageIndex, 0);
  EXPECT_EQ(toy().PopSoundIndex, 0);
  EXPECT_EQ(toy().PopBgFilePath, "kept.png");
  EXPECT_EQ(toy().PopAudioFilePath, "kept.wav");
  EXPECT_EQ(d.preview->sprite, preview);
}

// The engine's own picker (a run with no device) ends every pick as a
// cancel, so both buttons leave the toy as it was.
struct NoDevicePicking : CreationFixture {
  // No scripted picker is installed here, which leaves the engine's own one to answer.
  void SetUp() override {
    open();
    openDesigner();
  }
};

TEST_F(NoDevicePicking, BothButtonsEndAsACancelAndChangeNothing) {
  toy().PopBgFilePath = "kept.png";
  toy().PopAudioFilePath = "kept.wav";
  auto preview = d.preview->sprite;
  d.files->onClickGallery();
  d.files->onClickAudio();
  // Both picks were started before this frame, and one frame is enough for both to have ended.
  engine.frame(kDt);
  EXPECT_TRUE(engine.log().contains("\"Select Image\" is cancelled"));
  EXPECT_TRUE(engine.log().contains("\"Select Sound\" is cancelled"));
  EXPECT_EQ(toy().PopPageIndex, 0);
  EXPECT_EQ(toy().PopSoundIndex, 0);
  EXPECT_EQ(toy().PopBgFilePath, "kept.png");
  EXPECT_EQ(toy().PopAudioFilePath, "kept.wav");
  EXPECT_EQ(d.preview->sprite, preview);
}

// The last argument names the runs after the case, giving names that end in /Picture and /Sound
// instead of an index.
INSTANTIATE_TEST_SUITE_P(Buttons, PermissionFlow,
                         ::testing::Values(FlowCase{"Picture", true, "image", "Select Image", "image/*"},
                                           FlowCase{"Sound", false, "audio", "Select Sound", "sound/*"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickingFixture, APickedPictureBecomesTheBackgroundWithAPreviewOfAtMost512Pixels) {
  auto file = dir.path() / "beach photo.png";
  writePng(file, 1600, 900);
  goTo(6);
  d.files->onClickGallery();
  answer(file.string());
  // The index and path are set as soon as the answer arrives; only the preview has to wait for
  // decoding.
  EXPECT_EQ(toy().PopPageIndex, -1);
  EXPECT_EQ(toy().PopBgFilePath, file.string());
  framesUntilPicturesDone(engine);
  ASSERT_TRUE(d.preview->sprite);
  auto& tex = *d.preview->sprite->texture;
  // The longer side is brought down to 512 and the shape is kept: 1600 by 900 becomes 512 by 288.
  // The tolerance on the ratio leaves room for rounding to whole pixels.
  EXPECT_EQ(std::max(tex.width, tex.height), 512);
  EXPECT_NEAR(double(tex.width) / tex.height, 1600.0 / 900.0, 0.01);
  EXPECT_EQ(d.preview->sprite->pivot, Vec2(0.5f, 0.5f));
  EXPECT_EQ(d.preview->sprite->pixelsPerUnit, 100.0f);

  goTo(8);
  d.nameField->setText("Beach");
  d.designer->SavingCompletePop();
  EXPECT_EQ(DataBase::GetPopBg(0), -1);
  EXPECT_EQ(DataBase::GetPopBgFilePath(0), file.string());
}

TEST_F(PickingFixture, ACatalogueBackgroundAfterAPictureSavesTheIndexAndNoPath) {
  auto file = dir.path() / "a.png";
  writePng(file, 8, 8);
  goTo(6);
  d.files->onClickGallery();
  answer(file.string());
  // Clicked before the photo's decoding is waited for, so its late result meets a toy that has
  // already moved on to background 2.
  d.designer->SpriteButtonClick(2);
  auto catalogue = d.preview->sprite;
  framesUntilPicturesDone(engine);
  EXPECT_EQ(d.preview->sprite, catalogue) << "the photo decoded meanwhile does not cover the chosen background";
  // The toy still remembers the photo's path, but with index 2 the save leaves it out, as the
  // missing key below shows.
  EXPECT_EQ(toy().PopBgFilePath, file.string());
  goTo(8);
  d.nameField->setText("x");
  d.designer->SavingCompletePop();
  EXPECT_EQ(DataBase::GetPopBg(0), 2);
  EXPECT_FALSE(engine.prefs().hasKey("POP_BG_FILE_PATH0"));
}

// A refused file gives the toy back the background it had, so it is never
// saved with a picture it cannot show.
TEST_F(PickingFixture, AFileThatIsNoPictureKeepsThePreviewAndTheToyItsEarlierBackground) {
  // The name ends in .png but the content is text, so the refusal has to come from decoding and
  // not from the extension.
  auto file = dir.write("notes.png", "these are words, not pixels");
  goTo(6);
  d.designer->SpriteButtonClick(1);
  auto preview = d.preview->sprite;
  // Takes the lines logged so far, so that the count below covers only what the pick causes.
  engine.log().takeNew();
  d.files->onClickGallery();
  answer(file.string());
  framesUntilPicturesDone(engine);
  EXPECT_EQ(d.preview->sprite, preview);
  EXPECT_EQ(toy().PopPageIndex, 1);
  EXPECT_EQ(toy().PopBgFilePath, "");
  auto lines = engine.log().takeNew();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Cannot use that picture: ", 0), 0u) << lines[0] << " (the line the player sees)";
}

TEST_F(PickingFixture, AFileThatIsNoSoundGivesNoPreviewAndTheToyItsEarlierSound) {
  goTo(7);
  d.designer->SoundButtonClick(2);
  auto file = dir.write("not audio.mp3", "no sound in here");
  // An unchecked cast: it relies on the engine's audio being a RecordingAudio in this fixture.
  auto& rec = static_cast<RecordingAudio&>(engine.audio());
  rec.played.clear();
  d.files->onClickAudio();
  answer(file.string());
  // Right after the answer the toy already points at the bad file. The earlier sound 2 returns
  // only once the load has failed, which is checked after the wait.
  EXPECT_EQ(toy().PopSoundIndex, -1);
  EXPECT_EQ(toy().PopAudioFilePath, file.string());
  // The load fails with one readable line on the screen and no preview.
  const std::string line = "Cannot use that sound: ";
  // Searches the whole log by prefix and takes nothing from it, so it can be asked again on each
  // turn of the wait.
  auto said = [&] {
    for (auto& l : engine.log().lines())
      if (l.rfind(line, 0) == 0) return true;
    return false;
  };
  // Waits at most 500 turns of 2 ms or more, about a second, and stops at the first turn that
  // finds the line.
  for (int i = 0; i < 500 && !said(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    engine.frame(kDt);
  }
  EXPECT_TRUE(said());
  EXPECT_TRUE(rec.played.empty());
  EXPECT_EQ(toy().PopSoundIndex, 2);
  goTo(8);
  d.nameField->setText("Loud");
  d.designer->SavingCompletePop();
  EXPECT_EQ(DataBase::GetPopMusic(0), 2);
  EXPECT_FALSE(engine.prefs().hasKey("POP_AUDIO_FILE_PATH0"));
}

TEST_F(PickingFixture, APickedSoundPreviewsThroughTheToysOwnSourceWithTheSwitchOff) {
  // The player's sound switch is off, yet the preview must be heard: the recorded play below is
  // not muted.
  SoundHandler::isSoundOn(false);
  goTo(7);
  auto file = dir.write("my pop.wav", wavFile(2205));
  auto& rec = static_cast<RecordingAudio&>(engine.audio());
  rec.played.clear();
  d.files->onClickAudio();
  answer(file.string());
  // The file decodes off the main thread; give it real time.
  for (int i = 0; i < 500 && rec.played.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    engine.frame(kDt);
  }
  ASSERT_EQ(rec.played.size(), 1u);
  EXPECT_EQ(rec.played[0].source, toy().object().path());
  EXPECT_FALSE(rec.played[0].muted);
  EXPECT_FALSE(rec.played[0].oneShot);
}

TEST_F(PickingFixture, APictureDeletedBetweenPickAndSaveIsSavedAndShowsNoPictureInTheGallery) {
  auto file = dir.path() / "gone.png";
  writePng(file, 64, 32);
  goTo(6);
  d.files->onClickGallery();
  answer(file.string());
  // Shown in the designer first: a file gone before its preview loaded is refused like any unusable one.
  framesUntilPicturesDone(engine);
  // The preview is decoded by now, so the removal affects only later reads of the path, such as
  // the gallery's.
  std::filesystem::remove(file);
  goTo(8);
  d.nameField->setText("Gone");
  d.designer->SavingCompletePop();
  // The path is stored although its file is gone.
  EXPECT_EQ(DataBase::GetPopBgFilePath(0), file.string());
  d.designer->ForcelyGoToHome();
  engine.log().takeNew();
  // Activating the gallery is what fills it with the stored toys.
  d.galleryObject->setActive(true);
  framesUntilPicturesDone(engine);
  ASSERT_EQ(d.gallery->my_stored_popits.size(), 1u);
  auto* entry = d.gallery->my_stored_popits[0]->get<MyPopItButton>();
  ASSERT_TRUE(entry->BgImage->sprite);
  EXPECT_FALSE(entry->BgImage->sprite->texture) << "an empty sprite shows nothing";
  EXPECT_EQ(entry->ModelText->text, "Gone");
  EXPECT_TRUE(engine.log().contains("Image Not Found"));
}

TEST_F(PickingFixture, AGalleryPictureShowsInItsEntryAtItsShownSize) {
  auto file = dir.path() / "kept.png";
  writePng(file, 700, 300);
  goTo(6);
  d.files->onClickGallery();
  answer(file.string());
  goTo(8);
  d.nameField->setText("Kept");
  d.designer->SavingCompletePop();
  d.designer->ForcelyGoToHome();
  d.galleryObject->setActive(true);
  engine.frame(kDt);
  ASSERT_EQ(d.gallery->my_stored_popits.size(), 1u);
  // A reference to the entry's own field, so a sprite put there during the wait is the one
  // examined afterwards.
  auto& sprite = d.gallery->my_stored_popits[0]->get<MyPopItButton>()->BgImage->sprite;
  ASSERT_TRUE(sprite);
  framesUntilPicturesDone(engine);
  ASSERT_TRUE(sprite->texture);
  EXPECT_EQ(sprite->texture->width, FilePickHandler::kPreviewSide);
  // Integer division, rounded down: with a side of 512, 300 * 512 / 700 gives 219.
  EXPECT_EQ(sprite->texture->height, 300 * FilePickHandler::kPreviewSide / 700);
}
