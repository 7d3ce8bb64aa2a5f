/*
 * Checks which screens, panels, marks and guides UIHandler shows after its operations. The fixture
 * opens the shell scene and keeps the handler; the tests call it and read the active flags of the
 * objects it refers to. For rows of which one item at most may show, shownList gives the actual
 * state and only() the expected one. The guide depends on the order of calls and on the completion
 * flag in DataBase. The last test uses a bare handler with no references at all.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "engine/runtime/Runtime.h"
#include "game/creation/DataBase.h"
#include "support/ShellScene.h"

using namespace game;

using namespace engine;

namespace {

struct UiFixture : ::testing::Test {
  Runtime engine;
  shelltest::Shell sh;
  UIHandler* ui = nullptr;
  void SetUp() override {
    // Only registers the builder; sh is filled when openScene runs it, so ui can be taken no
    // earlier than after that call.
    engine.registerScene("Game", [&](Scene& s) { sh = shelltest::buildShell(s, {false}); });
    engine.openScene("Game");
    ui = sh.ui;
  }
  // Reads the object's own flag, not its parents', so a panel can count as shown while the screen
  // around it is hidden.
  static bool shown(const Ref<Object>& o) { return o->activeSelf(); }
  static std::vector<bool> shownList(const std::vector<Ref<Object>>& list) {
    std::vector<bool> out;
    for (auto& o : list) out.push_back(shown(o));
    return out;
  }
  // An index outside 0 to n-1 gives all false, which is how "nothing shown" is expected: only(6,
  // -1) is six times false.
  static std::vector<bool> only(size_t n, int index) {
    std::vector<bool> out(n, false);
    if (index >= 0 && size_t(index) < n) out[size_t(index)] = true;
    return out;
  }
  // The backdrop is the Image on the guide's object. It is enabled separately from the object's
  // active flag, so the guide can be open with no backdrop.
  bool backdrop() const { return ui->GuideUI->get<Image>()->enabled(); }
};

}  // namespace

TEST_F(UiFixture, WakeRegistersAndShowsLoadingAreaAndWelcomePanel) {
  EXPECT_EQ(UIHandler::Instance.get(), ui);
  EXPECT_TRUE(shown(ui->LoadingArea));
  EXPECT_TRUE(shown(ui->WelcomePanel));
  // A later copy leaves the first in place.
  auto& second = engine.scene().addRoot("UI2").add<UIHandler>();
  // The first handler keeps the static Instance, so code that goes through it is not diverted by a
  // second one.
  EXPECT_NE(UIHandler::Instance.get(), &second);
  ui->LoadingAreaFinish();
  EXPECT_FALSE(shown(ui->LoadingArea));
  ui->OpenLoadingPanel();
  EXPECT_TRUE(shown(ui->LoadingArea));
}

TEST_F(UiFixture, ScreensMoveBetweenMenuPlayAndCreation) {
  ui->ActivateGamePlay();
  EXPECT_FALSE(shown(ui->MenuCanvas));
  EXPECT_TRUE(shown(ui->Gameplay));
  ui->OffGamePlay();
  EXPECT_TRUE(shown(ui->MenuCanvas));
  EXPECT_FALSE(shown(ui->Gameplay));

  ui->ActivateCreationUI();
  EXPECT_FALSE(shown(ui->MenuCanvas));
  EXPECT_TRUE(shown(ui->CreatePopUI));
  EXPECT_EQ(shownList(ui->creationPanels), only(6, 0));
  // Moves off panel 0 first; without this the next check would pass even if ActivateCreationUI did
  // not reset the panel.
  ui->ActivatePageSpriteSettings();
  // Back to the shape step from inside the creation screen.
  ui->ActivateCreationUI();
  EXPECT_EQ(shownList(ui->creationPanels), only(6, 0));
  EXPECT_FALSE(shown(ui->MenuCanvas));

  // Leaves creation from its last panel straight into play. The state is checked after both calls,
  // so what CloseCreationUI alone does to the menu is not fixed here.
  ui->ActivateCompleteCreationPanel();
  ui->CloseCreationUI();
  ui->ActivateGamePlay();
  EXPECT_FALSE(shown(ui->CreatePopUI));
  EXPECT_FALSE(shown(ui->MenuCanvas));
  EXPECT_TRUE(shown(ui->Gameplay));
}

TEST_F(UiFixture, CreationPanelsAndSettingsPagesSelectOneEach) {
  struct Step {
    std::function<void(UIHandler&)> op;
    int panel;  // -1: the creation panels stay as they were
    int page;   // -1: the settings pages stay as they were
  };
  // The order counts, as each step starts from the state the last one left. The first sets both
  // rows, the next four change only the page, and the last four change only the panel while page 4
  // stays selected.
  const Step steps[] = {
      {[](UIHandler& u) { u.ActivateSettingsUI(); }, 1, 0},
      {[](UIHandler& u) { u.ActivateFrontRingUI(); }, -1, 1},
      {[](UIHandler& u) { u.ActivateBackRingUI(); }, -1, 2},
      {[](UIHandler& u) { u.ActivateFrontPopUI(); }, -1, 3},
      {[](UIHandler& u) { u.ActivateBackPopUI(); }, -1, 4},
      {[](UIHandler& u) { u.ActivatePageSpriteSettings(); }, 2, -1},
      {[](UIHandler& u) { u.ActivateSoundSettingsUI(); }, 3, -1},
      {[](UIHandler& u) { u.ActivateNameSettingsUI(); }, 4, -1},
      {[](UIHandler& u) { u.ActivateCompleteCreationPanel(); }, 5, -1},
  };
  ui->ActivateCreationUI();
  for (const Step& st : steps) {
    // Both rows are copied before the step, so a -1 is compared with what really showed and not
    // with an assumed state.
    auto panelsBefore = shownList(ui->creationPanels);
    auto pagesBefore = shownList(ui->settingPanels);
    st.op(*ui);
    EXPECT_EQ(shownList(ui->creationPanels), st.panel < 0 ? panelsBefore : only(6, st.panel));
    EXPECT_EQ(shownList(ui->settingPanels), st.page < 0 ? pagesBefore : only(5, st.page));
  }
  // A page operation while the background panel shows changes the pages only.
  ui->ActivatePageSpriteSettings();
  ui->ActivateFrontRingUI();
  EXPECT_EQ(shownList(ui->creationPanels), only(6, 2));
  EXPECT_EQ(shownList(ui->settingPanels), only(5, 1));
}

TEST_F(UiFixture, HighlightsShowTheMarkAtTheValueAndOutOfRangeHidesAll) {
  struct Array {
    std::function<void(UIHandler&, int)> op;
    std::function<const std::vector<Ref<Object>>&(UIHandler&)> marks;
  };
  const Array arrays[] = {{[](UIHandler& u, int v) { u.MaterialPressedSelector(v); },
                           [](UIHandler& u) -> const std::vector<Ref<Object>>& { return u.AllMaterialsUIPressed; }},
                          {[](UIHandler& u, int v) { u.ModelPressedSelector(v); },
                           [](UIHandler& u) -> const std::vector<Ref<Object>>& { return u.AllModelsUIPressed; }},
                          {[](UIHandler& u, int v) { u.PageSpritePressedSelector(v); },
                           [](UIHandler& u) -> const std::vector<Ref<Object>>& { return u.PageSpriteUIPressed; }},
                          {[](UIHandler& u, int v) { u.SoundSpritePressedSelector(v); },
                           [](UIHandler& u) -> const std::vector<Ref<Object>>& { return u.AllSoundSpritePressed; }}};
  for (const Array& a : arrays) {
    const auto& marks = a.marks(*ui);
    int n = int(marks.size());
    // Covers the first, last and second marks, then -1 and n just outside the list, then the
    // extremes. In a list of one, the value 1 is itself out of range, and only() expects nothing
    // shown.
    for (int val : {0, n - 1, 1, -1, n, INT_MAX, INT_MIN}) {
      // Without a mark showing, a selector that ignores bad values would look the same as one that
      // hides all. For the value 1 it also shows that selecting a mark twice keeps it.
      a.op(*ui, n > 1 ? 1 : 0);  // something shown first
      a.op(*ui, val);
      EXPECT_EQ(shownList(marks), only(size_t(n), val)) << "value " << val;
    }
  }
}

TEST_F(UiFixture, ConfirmationsAndPromptsShowAndHide) {
  ui->ActivateStopRelaxing(true);
  EXPECT_TRUE(shown(ui->StopRelaxing));
  ui->ActivateStopRelaxing(false);
  EXPECT_FALSE(shown(ui->StopRelaxing));
  ui->ActivateStopAdventure(true);
  EXPECT_TRUE(shown(ui->StopAdventure));
  ui->ActivateStopAdventure(false);
  EXPECT_FALSE(shown(ui->StopAdventure));
  ui->RateUsPanelActivation(true);
  EXPECT_TRUE(shown(ui->RataUsPanel));
  ui->OpenForceGoHomePanel();
  ui->ActivateForceBackPanel();
  // Both are checked after both were opened: the second panel does not close the first.
  EXPECT_TRUE(shown(ui->ForceGoHomePanel));
  EXPECT_TRUE(shown(ui->ForceBackPanel));
  // Hides just the panel it is given, so one operation serves panels that have no closing call of
  // their own here.
  ui->DeactivateThisPanel(ui->ForceBackPanel);
  ui->DeactivateThisPanel(ui->RataUsPanel);
  EXPECT_FALSE(shown(ui->ForceBackPanel));
  EXPECT_FALSE(shown(ui->RataUsPanel));
  ui->InteractableCheck(false);
  EXPECT_FALSE(ui->SaveButton->interactable);
  ui->InteractableCheck(true);
  EXPECT_TRUE(ui->SaveButton->interactable);
}

TEST_F(UiFixture, SoundButtonShowsTheSpriteOfTheState) {
  // Off comes first, so the check for on needs a real change of sprite.
  ui->SoundOnOffCheck(false);
  EXPECT_EQ(ui->GamePlaySoundBtn->sprite, ui->SoundOff);
  ui->SoundOnOffCheck(true);
  EXPECT_EQ(ui->GamePlaySoundBtn->sprite, ui->SoundOn);
}

TEST_F(UiFixture, GuideShowsDuringTheFirstCreationUpToTheFirstPaintedBubble) {
  // The callers' steps, first creation.
  ui->OpenGuide();
  ui->OpenRingGuide(true);
  EXPECT_TRUE(shown(ui->GuideUI));
  EXPECT_TRUE(backdrop());
  EXPECT_TRUE(shown(ui->RingGuide));
  EXPECT_FALSE(shown(ui->PopGuide));

  // Hides the ring guide and the backdrop but leaves the overlay open, so the bubble step below
  // can show its guide without another OpenGuide.
  ui->OpenRingGuide(false);  // a ring is painted
  EXPECT_TRUE(shown(ui->GuideUI));
  EXPECT_FALSE(backdrop());
  EXPECT_FALSE(shown(ui->RingGuide));

  ui->OpenPopGuide(true);  // the front bubble step
  EXPECT_TRUE(shown(ui->PopGuide));
  EXPECT_TRUE(backdrop());
  EXPECT_FALSE(shown(ui->RingGuide));

  ui->OpenPopGuide(false);  // the first bubble is painted
  EXPECT_FALSE(backdrop());
  // From here on OpenGuide closes the overlay instead of opening it.
  DataBase::GuidComplete(true);
  ui->OpenGuide();
  EXPECT_FALSE(shown(ui->GuideUI));

  // The next creation: the ring step hides the guide at once.
  ui->OpenGuide();
  ui->OpenRingGuide(true);
  EXPECT_FALSE(shown(ui->GuideUI));
  // Looks at the whole hierarchy, because the ring guide's own flag may still be set by the call
  // above; what counts is that it cannot be seen.
  EXPECT_FALSE(ui->RingGuide->activeInHierarchy());
}

TEST_F(UiFixture, GuideBackdropRules) {
  ui->OpenGuide();
  // Tries the backdrop off and then on, since either state alone could pass by chance.
  // OpenPopGuide(true) differs: it turns the backdrop on.
  ui->GuideUI->get<Image>()->setEnabled(false);
  ui->OpenRingGuide(true);  // leaves the backdrop as it was
  EXPECT_FALSE(backdrop());
  ui->GuideUI->get<Image>()->setEnabled(true);
  ui->OpenRingGuide(true);
  EXPECT_TRUE(backdrop());

  // Completed: OpenGuide hides the overlay even while it is shown.
  DataBase::GuidComplete(true);
  ui->OpenGuide();
  EXPECT_FALSE(shown(ui->GuideUI));
}

TEST(UiHandlerWithoutContent, EveryOperationOnMissingReferencesDoesNothing) {
  Runtime engine;
  // None of the handler's references is set, so its wake, too, has to cope with their absence.
  engine.registerScene("Empty", [](Scene& s) { s.addRoot("UI").add<UIHandler>(); });
  engine.openScene("Empty");
  UIHandler* ui = UIHandler::Instance.get();
  ASSERT_NE(ui, nullptr);
  ui->ActivateGamePlay();
  ui->OffGamePlay();
  ui->ActivateCreationUI();
  ui->CloseCreationUI();
  ui->ActivateSettingsUI();
  ui->ActivateBackPopUI();
  ui->ActivateCompleteCreationPanel();
  // The list of marks is empty here, so 3 is out of range like any other index.
  ui->MaterialPressedSelector(3);
  ui->OpenGuide();
  ui->OpenRingGuide(false);
  ui->OpenPopGuide(true);
  ui->SoundOnOffCheck(true);
  ui->InteractableCheck(true);
  ui->DeactivateThisPanel({});
  // Runs one frame as well, so that per-frame work also meets the missing references. Getting here
  // without a crash is the whole check.
  engine.frame(1.0f / 60);
}
