/*
 * Drives the designer screen as a player would, stepping through it, pressing buttons and holding
 * the pointer over parts of the toy, then checks the toy, panels, sounds and store. Step 0 chooses
 * the shape, 1 the body, 2 to 5 the front rings, back rings, front bubbles and back bubbles, 6 the
 * background, 7 the sound, and 8 names and saves. The same button or touch acts differently from
 * step to step, so tests use goTo to reach a step before they act. Picks are also held in static
 * handler fields, apart from the toy.
 */
#include <gtest/gtest.h>

#include "CreationFixture.h"

using namespace game;

using namespace engine;
using creationtest::CreationFixture;
using creationtest::kDt;

namespace {

// A part can be painted by the finger only while its collider is on, so this shows which parts the
// current step accepts. The part must have a BoxCollider, as the pointer is used without a check.
bool colliderOn(Object& part) { return part.get<BoxCollider>()->enabled(); }

const char* const kParts[] = {"FrontRing", "BackRing", "FrontBubble", "BackBubble"};

// A name that matches none of the first three is taken as BackBubble, so callers pass names from
// kParts.
int32_t indexOf(const CreatePop& slot, const std::string& part) {
  if (part == "FrontRing") return slot.FrontRingIndex;
  if (part == "BackRing") return slot.BackRingIndex;
  if (part == "FrontBubble") return slot.FrontBubbleIndex;
  return slot.BackBubbleIndex;
}

}  // namespace

TEST_F(CreationFixture, OpeningShowsShapeZeroWithEveryColliderOffItsHighlightAndAButtonSound) {
  openDesigner();
  // This check ends the test on failure, because the lines after it look into the toy.
  ASSERT_TRUE(d.designer->all_creating_pops);
  EXPECT_EQ(toy().model_number, 0);
  EXPECT_EQ(toy().object().parent(), d.creationScreen);
  EXPECT_FALSE(d.menu->activeSelf());
  EXPECT_TRUE(d.ui->creationPanels[0]->activeSelf());
  EXPECT_TRUE(d.ui->AllModelsUIPressed[0]->activeSelf());
  EXPECT_FALSE(d.ui->AllModelsUIPressed[1]->activeSelf());
  EXPECT_EQ(designertest::playedCount(engine, "Btn"), 1);
  // Shape zero has six slots. With their colliders off, a touch during the shape step has nothing
  // to hit.
  for (int s = 0; s < 6; ++s)
    for (auto* p : kParts) EXPECT_FALSE(colliderOn(part(s, p))) << s << p;
}

TEST_F(CreationFixture, ShapePickReplacesTheToyAndLosesItsPaint) {
  openDesigner();
  d.designer->ActivatingCurrentPopModel(1);
  // The children are counted after a frame, so the replaced toy has had time to leave the screen.
  engine.frame(kDt);
  int toys = 0;
  for (auto& c : d.creationScreen->children()) toys += c->get<AllCreatingPops>() != nullptr;
  EXPECT_EQ(toys, 1);
  EXPECT_EQ(toy().model_number, 1);
  // Shape 1 has four slots where shape 0 has six, so the slot count also tells that the toy was
  // really exchanged.
  EXPECT_EQ(toy().creatingPops.size(), 4u);
  EXPECT_TRUE(d.ui->AllModelsUIPressed[1]->activeSelf());
}

// Each painting step: its collider mode, and the only part kind the finger paints.
struct StepCase {
  int step;
  const char* paints;
  float yaw;  // the side shown: 180 front, 0 back
};
// Without this, gtest would print the raw bytes of the struct, among them the address held in
// paints.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.paints; }

// The fixture already has its own base class, so the parameter comes in through WithParamInterface
// instead of TestWithParam.
class PaintingSteps : public CreationFixture, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PaintingSteps, OnlyTheCurrentStepsPartsReactToTheFinger) {
  const StepCase c = GetParam();
  openDesigner();
  goTo(c.step);
  // Adding 360 before taking the remainder brings different readings of one direction together:
  // -180 becomes 180, and 360 becomes 0.
  EXPECT_NEAR(std::fmod(yaw() + 360.0f, 360.0f), c.yaw, 0.5f);
  // Unpainted parts hold index 0, so 5 tells a painted part from one left alone.
  d.designer->MaterialButtonClick(5);
  // The finger passes over every part of every slot, front and back.
  engine.pointer().press();
  for (int s = 0; s < 6; ++s)
    for (auto* p : kParts) holdOver(part(s, p));
  lift();
  // The collider shows why a part reacted and the index shows whether it did. Checking both on the
  // parts of every slot also catches paint that lands on the wrong part.
  for (int s = 0; s < 6; ++s) {
    auto& slot = *toy().creatingPops[size_t(s)];
    for (auto* p : kParts) {
      bool expected = std::string(p) == c.paints;
      EXPECT_EQ(colliderOn(part(s, p)), expected) << s << p;
      EXPECT_EQ(indexOf(slot, p), expected ? 5 : 0) << s << p;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, PaintingSteps,
                         ::testing::Values(StepCase{2, "FrontRing", 180}, StepCase{3, "BackRing", 0},
                                           StepCase{4, "FrontBubble", 180}, StepCase{5, "BackBubble", 0}),
                         [](const auto& info) { return std::string(info.param.paints); });

TEST_F(CreationFixture, HoldingStillOnAPartPlaysOnePopSound) {
  openDesigner();
  goTo(2);
  d.designer->MaterialButtonClick(4);
  // The sound belongs to the change of index from 0 to 4. That happens once, however long the
  // finger then rests on the part.
  holdOver(part(0, "FrontRing"), 40);
  EXPECT_EQ(pops(), 1);
  EXPECT_EQ(toy().creatingPops[0]->FrontRingIndex, 4);
  EXPECT_EQ(part(0, "FrontRing").get<MeshRenderer>()->material->name, "Material4");
}

TEST_F(CreationFixture, PaintingZeroThenFourSevenFourPlaysThreeSoundsAndLeavesFour) {
  openDesigner();
  goTo(2);
  // Each index is compared with what the part holds at that moment: 0 to 4, 4 to 7 and 7 to 4 are
  // three changes. Having had 4 before does not silence the last one.
  for (int m : {4, 7, 4}) paint(m, part(1, "FrontRing"));
  EXPECT_EQ(pops(), 3);
  EXPECT_EQ(toy().creatingPops[1]->FrontRingIndex, 4);
}

TEST_F(CreationFixture, PaintingWithTheIndexAlreadyThereIsSilentButShowsTheMaterial) {
  openDesigner();
  goTo(2);
  // A new part has index 0 but still wears the template material. Painting it with 0 therefore
  // changes its look and not its index, and the sound follows the index.
  paint(0, part(0, "FrontRing"));
  EXPECT_EQ(pops(), 0);
  EXPECT_EQ(part(0, "FrontRing").get<MeshRenderer>()->material->name, "Material0");
}

TEST_F(CreationFixture, APointerOverAPartWithNothingHeldPaintsNothing) {
  openDesigner();
  goTo(2);
  d.designer->MaterialButtonClick(6);
  // The pointer is moved without a press, so the part is under it but nothing is held.
  engine.pointer().moveTo(designertest::screenPointOf(engine, part(0, "FrontRing")));
  engine.frame(kDt);
  engine.frame(kDt);
  EXPECT_EQ(toy().creatingPops[0]->FrontRingIndex, 0);
  // The index would stay 0 even if material 0 had been put on, so the material itself is compared
  // with the template.
  EXPECT_EQ(part(0, "FrontRing").get<MeshRenderer>()->material, designertest::templateMaterial());
}

TEST_F(CreationFixture, TheGuideClosesItsRingHintOnARingAndCompletesOnTheFirstBubble) {
  openDesigner();
  goTo(2);
  EXPECT_TRUE(d.ui->GuideUI->activeSelf());
  EXPECT_TRUE(d.ui->RingGuide->activeSelf());
  paint(3, part(0, "FrontRing"));
  EXPECT_FALSE(d.ui->RingGuide->activeSelf());
  EXPECT_TRUE(d.ui->GuideUI->activeSelf());
  // Painting a ring closes one hint but does not record the guide as done. The stored flag waits
  // for a bubble.
  EXPECT_FALSE(DataBase::IsGuideCompleted());
  goTo(4);
  EXPECT_TRUE(d.ui->PopGuide->activeSelf());
  paint(3, part(0, "FrontBubble"));
  EXPECT_TRUE(DataBase::IsGuideCompleted());
  EXPECT_FALSE(d.ui->GuideUI->activeSelf());
  EXPECT_FALSE(d.ui->PopGuide->activeSelf());
}

TEST_F(CreationFixture, MaterialButtonPaintsTheBodyOnlyInTheBodyStep) {
  openDesigner();
  d.designer->MaterialButtonClick(3);  // shape step
  EXPECT_EQ(toy().PopBgIndex, 0);
  EXPECT_EQ(toy().mesh_bg_render->material, designertest::templateMaterial());
  goTo(1);
  // From here on the same click paints the body at once, without a touch on the toy.
  d.designer->MaterialButtonClick(3);
  EXPECT_EQ(toy().PopBgIndex, 3);
  EXPECT_EQ(toy().mesh_bg_render->material->name, "Material3");
  // Numbered from 1: button 3's highlight is the third mark.
  EXPECT_TRUE(d.ui->AllMaterialsUIPressed[2]->activeSelf());
  EXPECT_FALSE(d.ui->AllMaterialsUIPressed[3]->activeSelf());
  goTo(2);
  d.designer->MaterialButtonClick(8);
  // In a ring step the button only chooses what the finger will paint with: material_index becomes
  // 8 while the body keeps 3.
  EXPECT_EQ(toy().PopBgIndex, 3);
  EXPECT_EQ(MaterialHandler::material_index, 8);
}

TEST_F(CreationFixture, BackgroundAndSoundButtonsActOnTheToyOnlyInTheirOwnSteps) {
  openDesigner();
  auto previewBefore = d.preview->sprite;
  d.designer->SpriteButtonClick(2);
  d.designer->SoundButtonClick(3);
  // Outside their own steps the buttons still record the pick and move the highlight. The toy, the
  // preview and the speakers are what they must leave alone. These two rows of highlights are
  // numbered from 0, unlike the material marks.
  EXPECT_EQ(MaterialHandler::page_sprite_index, 2);
  EXPECT_EQ(SoundHandler::sound_index, 3);
  EXPECT_TRUE(d.ui->PageSpriteUIPressed[2]->activeSelf());
  EXPECT_TRUE(d.ui->AllSoundSpritePressed[3]->activeSelf());
  EXPECT_EQ(d.preview->sprite, previewBefore);
  EXPECT_EQ(toy().PopPageIndex, 0);
  EXPECT_EQ(toy().PopSoundIndex, 0);
  EXPECT_EQ(designertest::playedCount(engine, "Sound3"), 0);

  goTo(6);
  d.designer->SpriteButtonClick(2);
  EXPECT_EQ(d.preview->sprite->name, "Background2");
  EXPECT_EQ(toy().PopPageIndex, 2);
  goTo(7);
  d.designer->SoundButtonClick(1);
  EXPECT_EQ(toy().PopSoundIndex, 1);
  EXPECT_EQ(designertest::playedCount(engine, "Sound1", toy().object().name), 1);
}

TEST_F(CreationFixture, TheSoundPreviewPlaysWithTheSoundSwitchOff) {
  SoundHandler::isSoundOn(false);
  openDesigner();
  goTo(7);
  d.designer->SoundButtonClick(2);
  // The cast is not checked at run time, so the fixture's engine must be running with a
  // RecordingAudio.
  auto& rec = static_cast<RecordingAudio&>(engine.audio());
  ASSERT_FALSE(rec.played.empty());
  EXPECT_EQ(rec.played.back().clip, "Sound2");
  EXPECT_FALSE(rec.played.back().muted);
  // Painting sounds go through the muted pop source.
  goTo(8);
  EXPECT_TRUE(d.sound->PopSource->mute());
}

TEST_F(CreationFixture, GoingBackFromThePageStepLandsOnTheBackBubbleStepTurnedToTheBack) {
  openDesigner();
  goTo(6);
  EXPECT_NEAR(yaw(), 180.0f, 0.5f);
  d.designer->GoBackFromPageSettings();
  // The toy turns over some time, so half a second of frames passes before its yaw is read.
  frames(0.5f);
  EXPECT_EQ(d.designer->creationIndex, 5);
  EXPECT_TRUE(d.ui->creationPanels[1]->activeSelf());
  EXPECT_TRUE(d.ui->settingPanels[4]->activeSelf());
  EXPECT_NEAR(std::fmod(yaw() + 360.0f, 360.0f), 0.0f, 0.5f);
  EXPECT_TRUE(colliderOn(part(0, "BackBubble")));
  // Painting a part shows that the step works again, and not merely that its panels are visible.
  paint(6, part(2, "BackBubble"));
  EXPECT_EQ(toy().creatingPops[2]->BackBubbleIndex, 6);
}

TEST_F(CreationFixture, GoingBackThroughTheBubbleStepsTurnsTheToyAndReopensThePopHint) {
  openDesigner();
  goTo(4);
  d.designer->GoToBackRingSelection();  // back from the front bubble step
  frames(0.5f);
  EXPECT_EQ(d.designer->creationIndex, 3);
  EXPECT_NEAR(std::fmod(yaw() + 360.0f, 360.0f), 0.0f, 0.5f);
  goTo(5);
  // The hint is closed by hand first, so finding it open below can only come from going back.
  d.ui->OpenPopGuide(false);
  d.designer->GoToFrontPopSelection();  // back from the back bubble step
  frames(0.5f);
  EXPECT_EQ(d.designer->creationIndex, 4);
  EXPECT_NEAR(yaw(), 180.0f, 0.5f);
  EXPECT_TRUE(d.ui->PopGuide->activeSelf());
  // From step 4 these two calls lead to step 2 and then to step 1, where the ring colliders must
  // be off again.
  d.designer->GoBackToFrontRingSelection();
  d.designer->GoBackToModelBgSelection();
  EXPECT_EQ(d.designer->creationIndex, 1);
  EXPECT_FALSE(colliderOn(part(0, "FrontRing")));
}

TEST_F(CreationFixture, GoingBackToTheShapeStepAlwaysBringsShapeZeroFresh) {
  openDesigner();
  // Starting from shape 1 makes the return to shape 0 visible as a change.
  d.designer->ActivatingCurrentPopModel(1);
  engine.frame(kDt);
  goTo(1);
  // The warning only opens its panel. Going back is a separate call, made once the player agrees.
  d.designer->GoBackWarning();
  EXPECT_TRUE(d.ui->ForceBackPanel->activeSelf());
  d.designer->GoBackToModeSelection();
  engine.frame(kDt);
  EXPECT_EQ(d.designer->creationIndex, 0);
  EXPECT_EQ(toy().model_number, 0);
  EXPECT_TRUE(d.ui->creationPanels[0]->activeSelf());
}

TEST_F(CreationFixture, TheSaveButtonNeedsANameOfAtLeastOneCharacterAndSpacesCount) {
  openDesigner();
  goTo(8);
  EXPECT_FALSE(d.saveButton->interactable);
  d.nameField->setText("B");
  EXPECT_TRUE(d.saveButton->interactable);
  d.nameField->setText("");
  EXPECT_FALSE(d.saveButton->interactable);
  d.nameField->setText("   ");
  // The length of the text decides and nothing is trimmed, so three spaces enable the button and
  // reach the store as three spaces.
  EXPECT_TRUE(d.saveButton->interactable);
  EXPECT_EQ(toy().PopName, "   ");
  // Invoking the button instead of calling the save directly also checks that the two are
  // connected.
  d.saveButton->onClick.invoke();
  EXPECT_EQ(DataBase::GetCurrentPopNumber(), 1);
  EXPECT_EQ(DataBase::GetPopName(0), "   ");
}

TEST_F(CreationFixture, AfterASaveTheCompletionPanelShowsTheNameAndPlaysTheToyJustSaved) {
  // Two toys already saved: the new one is number 2.
  DataBase::PopIncrement();
  DataBase::PopIncrement();
  openDesigner();
  goTo(1);
  d.designer->MaterialButtonClick(7);
  goTo(8);
  d.nameField->setText("Bubbles");
  d.designer->SavingCompletePop();
  EXPECT_EQ(d.completedTitle->text, "Bubbles");
  EXPECT_EQ(d.nameField->text(), "");
  EXPECT_TRUE(d.ui->creationPanels[5]->activeSelf());
  // Saving does not move the step on. The completion panel opens while the step stays at 8, and
  // the toy stays alive to be shown turning.
  EXPECT_EQ(d.designer->creationIndex, 8);
  EXPECT_EQ(designertest::playedCount(engine, "Complete"), 1);
  EXPECT_EQ(toy().anim->controller(), d.designer->newAnimForRotation);
  EXPECT_TRUE(toy().object().activeInHierarchy());

  d.designer->OpenGamePlayFromCreation();
  engine.frame(kDt);
  EXPECT_FALSE(d.designer->selectedModelForCreation);
  EXPECT_FALSE(d.creationScreen->activeSelf());
  EXPECT_TRUE(d.ui->Gameplay->activeSelf());
  EXPECT_EQ(DataBase::GetPopTexture(2), 7);
  // The toy made in the designer is gone by now, so this one comes from number 2 in the store:
  // shape 0 with body material 7.
  EXPECT_EQ(designertest::playedToy(d), "PlayPop0 Material7");
}

TEST_F(CreationFixture, LeavingThroughTheHomeConfirmationDestroysTheToyAndSavesNothing) {
  openDesigner();
  goTo(5);
  paint(4, part(0, "BackBubble"));
  // The store is copied after the painting, so the comparison covers the leaving itself.
  auto before = store();
  d.designer->ForceGoHomeConfirmation();
  EXPECT_TRUE(d.ui->ForceGoHomePanel->activeSelf());
  d.designer->ForcelyGoToHome();
  engine.frame(kDt);
  EXPECT_FALSE(d.designer->selectedModelForCreation);
  EXPECT_TRUE(d.menu->activeSelf());
  EXPECT_FALSE(d.creationScreen->activeSelf());
  EXPECT_EQ(store(), before);
}

TEST_F(CreationFixture, TheSecondToyShowsTheLastPickedBackgroundButStartsAtBackgroundZero) {
  openDesigner();
  goTo(6);
  d.designer->SpriteButtonClick(3);
  goTo(8);
  d.nameField->setText("First");
  d.designer->SavingCompletePop();
  EXPECT_EQ(DataBase::GetPopBg(0), 3);

  d.designer->ForcelyGoToHome();
  engine.frame(kDt);
  d.designer->creationIndex = 0;  // the designer is entered afresh
  openDesigner();
  // The preview belongs to the screen and keeps its sprite from one toy to the next, while
  // PopPageIndex belongs to the new toy and begins at 0. The save reads the toy, so background 0
  // is stored although background 3 is on show.
  EXPECT_EQ(d.preview->sprite->name, "Background3");
  EXPECT_EQ(toy().PopPageIndex, 0);
  goTo(8);
  d.nameField->setText("Second");
  d.designer->SavingCompletePop();
  EXPECT_EQ(DataBase::GetPopBg(1), 0);
}
