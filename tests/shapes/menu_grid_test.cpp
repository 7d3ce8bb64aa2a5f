// The toys on the real "Game" scene: a player finds a new toy in the
// menu's grid by dragging it, plays it and pops it; toys saved with the
// first three shapes still play painted part for part as they were saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/art/Toys.h"
#include "engine/core/Engine.h"
#include "engine/scene/BoxCollider.h"
#include "engine/scene/Camera.h"
#include "engine/scene/UI.h"
#include "game/creation/DataBase.h"
#include "game/play/PopsGameHandler.h"
#include "game/toy/AllPopChecker.h"
#include "game/toy/BodyGetter.h"
#include "game/toy/MaterialHandler.h"
#include "game/toy/PopCheck.h"
#include "game/toy/PopCountHandler.h"
#include "support/RealGame.h"

using namespace engine;
using namespace game;
using content::ToyShape;

namespace {

struct ToyGrid : ::testing::Test, testing_support::RealGame {
  AllPopChecker* currentToy() {
    auto* p = PopsGameHandler::Instance.get();
    return p ? p->current_pop_parent.get() : nullptr;
  }
  Rect screenOf(const PopCheck& pop) {
    return pop.object().get<BoxCollider>()->screenRect(*Camera::main(), engine.screenSize());
  }
};

TEST_F(ToyGrid, APlayerDragsTheGridToANewToyPlaysItAndPopsIt) {
  toMenu();
  const auto& shapes = content::toyShapes();
  const size_t last = shapes.size() - 1;
  const std::string card = "Canvas/Menu/Toys/Grid/Toy" + std::to_string(last);
  // Below the view at first: a tap where it lies reaches something else.
  const Rect view = uiScreenRect(engine, at("Canvas/Menu/Toys"));
  EXPECT_GT(uiScreenRect(engine, at(card)).y, view.y + view.h);

  ASSERT_TRUE(scrollIntoView(card));
  EXPECT_TRUE(at("Canvas/Menu").activeSelf()) << "a drag over the cards plays no toy";
  EXPECT_EQ(currentToy(), nullptr);
  tap(card);
  frames(2);
  ASSERT_TRUE(at("Canvas/Gameplay").activeSelf());
  AllPopChecker* toy = currentToy();
  ASSERT_NE(toy, nullptr);
  EXPECT_EQ(toy->object().name, content::cardName(shapes[last]));
  ASSERT_EQ(toy->AllPops.size(), shapes[last].bubbles.size());
  // The whole toy is on the screen, every bubble a finger's width or more.
  for (auto& pop : toy->AllPops) {
    Rect r = screenOf(*pop);
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.x + r.w, engine.screenSize().x);
    EXPECT_LE(r.y + r.h, engine.screenSize().y);
    EXPECT_GE(r.w, 2 * content::kFingerBubbleRadius);
  }

  // One press and release on a bubble pops that bubble and only it.
  PopCheck& pop = *toy->AllPops[toy->AllPops.size() / 2];
  engine.pointer().moveTo(screenOf(pop).center());
  engine.pointer().press();
  frames(1);
  engine.pointer().release();
  frames(1);
  EXPECT_TRUE(pop.isFrontPopped);
  EXPECT_EQ(PopCountHandler::popCount, 1);
  int popped = 0;
  for (auto& p : toy->AllPops) popped += p->isFrontPopped;
  EXPECT_EQ(popped, 1);
}

// A saved toy of each of the first three shapes, saved key by key as the
// designer does: the gallery plays it with each slot's parts painted from
// that slot's item of the lists, at the place the slot always had.
TEST_F(ToyGrid, ToysSavedWithTheFirstThreeShapesPaintTheSameParts) {
  toMenu();
  const auto& shapes = content::toyShapes();
  for (int32_t model = 0; model < 3; ++model) {
    const ToyShape& shape = shapes[size_t(model)];
    SCOPED_TRACE(shape.name);
    // The gallery lists the store when it opens.
    if (at("Canvas/Menu/Gallery").activeSelf()) tap("Canvas/Menu/Gallery/Close");
    const int32_t number = DataBase::GetCurrentPopNumber();
    auto item = [&](size_t slot, int part) { return int32_t(1 + (slot * 7 + size_t(part) * 5 + size_t(model)) % 27); };
    DataBase::SavePopModel(model);
    DataBase::SavePopTexture(11);
    DataBase::SavePopBg(2);
    DataBase::SavePopMusic(1);
    DataBase::SavePopName("Old " + shape.name);
    for (size_t i = 0; i < shape.bubbles.size(); ++i) {
      DataBase::SaveRingsFront(item(i, 0));
      DataBase::SaveRingsBack(item(i, 1));
      DataBase::SaveBubblesFront(item(i, 2));
      DataBase::SaveBubblesBack(item(i, 3));
    }
    DataBase::PopIncrement();
    ASSERT_EQ(DataBase::GetPopModel(number), model);

    tap("Canvas/Menu/MyToys");
    const std::string entry = "Canvas/Menu/Gallery/Scroll/Content/Gallery" + content::cardName(shape);
    ASSERT_NE(engine.find(entry), nullptr);
    ASSERT_TRUE(scrollIntoView(entry));
    tap(entry);
    frames(2);
    ASSERT_TRUE(at("Canvas/Gameplay").activeSelf());
    AllPopChecker* toy = currentToy();
    ASSERT_NE(toy, nullptr);
    ASSERT_EQ(toy->AllPops.size(), shape.bubbles.size());
    auto* catalogue = MaterialHandler::Instance.get();
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(toy->object().get<BodyGetter>()->Body->material, catalogue->GetCurrentMaterial(11));
    for (size_t i = 0; i < shape.bubbles.size(); ++i) {
      Object& slot = toy->AllPops[i]->object();
      SCOPED_TRACE("slot " + std::to_string(i));
      EXPECT_LT(glm::length(Vec2(slot.transform.localPosition()) - shape.bubbles[i]), 0.01f);
      auto painted = [&](const char* part) { return slot.find(part)->get<MeshRenderer>()->material; };
      EXPECT_EQ(painted("RingFront"), catalogue->GetCurrentMaterial(item(i, 0)));
      EXPECT_EQ(painted("RingBack"), catalogue->GetCurrentMaterial(item(i, 1)));
      EXPECT_EQ(painted("FrontPop"), catalogue->GetCurrentMaterial(item(i, 2)));
      EXPECT_EQ(painted("FrontPopPressed"), catalogue->GetCurrentMaterial(item(i, 2)));
      EXPECT_EQ(painted("BackPop"), catalogue->GetCurrentMaterial(item(i, 3)));
      EXPECT_EQ(painted("BackPopPressed"), catalogue->GetCurrentMaterial(item(i, 3)));
    }
    tap("Canvas/Gameplay/TopBar/HomeButton");
    if (at("Canvas/RataUsPanel").activeSelf()) tap("Canvas/RataUsPanel/Card/Later");
    tap("Canvas/Gameplay/StopRelaxing/Card/GoHome");
    frames(2);
    ASSERT_TRUE(at("Canvas/Menu").activeSelf());
  }
}

}  // namespace
