// The gallery on the real "Game" scene, reached from the menu's "My Toys":
// toys designed through the designer show as cards like the menu's (the
// toy tilted as the menu shows its toys, on its picture, its name under
// it), one is deleted after its question and the other stays; a long list
// scrolls like the menu's grid, between the title and Back, drawing only
// the toys in sight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/Render.h"
#include "engine/scene/Resources.h"
#include "engine/scene/UI.h"
#include "engine/store/Paths.h"
#include "engine/store/Prefs.h"
#include "game/creation/DataBase.h"
#include "game/creation/MyPopItButton.h"
#include "game/toy/BodyGetter.h"
#include "game/toy/MaterialHandler.h"
#include "support/RealGame.h"
#include "support/SavedToys.h"
#include "support/TempDir.h"

using namespace engine;
using namespace game;
using testing_support::RealGame;

namespace {

const std::string kCards = "Canvas/Menu/Gallery/Scroll/Content";

// A toy designed through the designer's steps: a shape, a tray colour, a
// background and a name, saved, and home again.
void design(RealGame& g, const std::string& shape, int colour, int background, const std::string& name) {
  g.tap("Canvas/Menu/Create");
  ASSERT_TRUE(g.at("Canvas/CreatePopUI").activeSelf());
  const std::string card = "Canvas/CreatePopUI/Shapes/List/Grid/" + shape + "/Button";
  ASSERT_TRUE(g.scrollIntoView(card));
  g.tap(card);
  g.tap("Canvas/CreatePopUI/Shapes/Next");
  g.tap("Canvas/CreatePopUI/Paint/Palette/Material" + std::to_string(colour) + "/Button");
  for (const char* step : {"Body", "FrontRings", "BackRings", "FrontPops", "BackPops"}) {
    for (const char* hint : {"RingGuide", "PopGuide"})
      if (g.at(std::string("Canvas/CreatePopUIOverlay/GuideUI/") + hint).activeInHierarchy())
        g.tap(std::string("Canvas/CreatePopUIOverlay/GuideUI/") + hint + "/Ok");
    g.tap(std::string("Canvas/CreatePopUI/Paint/") + step + "/Next");
    g.frames(45);
  }
  g.tap("Canvas/CreatePopUI/Backgrounds/Page" + std::to_string(background) + "/Button");
  g.tap("Canvas/CreatePopUI/Backgrounds/Next");
  g.tap("Canvas/CreatePopUI/Sounds/Next");
  g.tap("Canvas/CreatePopUI/Name/NameField");
  g.engine.typeText(name);
  g.frames(1);
  g.tap("Canvas/CreatePopUI/Name/Next");
  ASSERT_TRUE(g.at("Canvas/CreatePopUI/Completed").activeSelf());
  g.tap("Canvas/CreatePopUI/Completed/GoHome");
  ASSERT_TRUE(g.at("Canvas/Menu").activeSelf());
}

bool inside(const Rect& r, const Rect& in) {
  return r.x >= in.x - 0.5f && r.y >= in.y - 0.5f && r.x + r.w <= in.x + in.w + 0.5f && r.y + r.h <= in.y + in.h + 0.5f;
}

void expectSameTurn(Vec3 a, Vec3 b, const std::string& what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 0.01f) << what << " axis " << i;
}

}  // namespace

TEST(GalleryCards, TwoDesignedToysShowAsCardsAndOneGoesAfterItsQuestion) {
  RealGame g;
  g.toMenu();
  design(g, "Hexagon", 7, 2, "Plum");
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  design(g, "Star", 12, 4, "Fig");
  ASSERT_FALSE(::testing::Test::HasFatalFailure());

  g.tap("Canvas/Menu/MyToys");
  g.frames(2);
  ASSERT_TRUE(g.at("Canvas/Menu/Gallery").activeInHierarchy());
  EXPECT_FALSE(g.at("Canvas/Menu/Gallery/Empty").activeSelf());
  ASSERT_EQ(g.at(kCards).children().size(), 2u);
  const Rect view = uiScreenRect(g.engine, g.at("Canvas/Menu/Gallery/Scroll"));
  const Rect menuCard = uiScreenRect(g.engine, g.at("Canvas/Menu/Toys/Grid/Toy0"));
  const Vec3 menuTurn = g.at("Canvas/Menu/Toys/Grid/Toy0/Preview/Toy").transform.localEulerAngles();
  struct Expected {
    const char* card;
    const char* name;
    int colour, background;
    int index;
  } expected[] = {{"GalleryHexagon", "Plum", 7, 2, 0}, {"GalleryStar", "Fig", 12, 4, 1}};
  auto* sprites = MaterialHandler::Instance.get();
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.card);
    const std::string card = kCards + "/" + e.card;
    Object& c = g.at(card);
    auto* entry = c.get<MyPopItButton>();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->model_index, e.index);
    const Rect cr = uiScreenRect(g.engine, c);
    EXPECT_TRUE(inside(cr, view)) << "both cards in sight at once";
    EXPECT_NEAR(cr.w, menuCard.w, 0.5f) << "as wide as the menu's cards";
    // The toy, painted from the store, turned as the menu shows its toys.
    Object& toy = g.at(card + "/Toy");
    EXPECT_EQ(toy.get<BodyGetter>()->Body->material,
              g.engine.resources().material("Materials/" + std::to_string(e.colour)));
    expectSameTurn(toy.transform.localEulerAngles(), menuTurn, "the toy's turn");
    // Its picture behind it, its name under the picture, inside the card.
    const Rect picture = uiScreenRect(g.engine, g.at(card + "/Picture"));
    EXPECT_EQ(g.at(card + "/Picture").get<Image>()->sprite,
              sprites ? sprites->page_sprites_list.at(size_t(e.background)) : nullptr);
    const Rect name = uiScreenRect(g.engine, g.at(card + "/Name"));
    EXPECT_EQ(g.at(card + "/Name").get<Text>()->text, e.name);
    EXPECT_TRUE(inside(picture, cr));
    EXPECT_TRUE(inside(name, cr));
    EXPECT_GE(name.y, picture.y + picture.h - 0.5f) << "the name under the picture (screen y grows down)";
    EXPECT_LT(g.at(card + "/Picture").siblingIndex(), toy.siblingIndex()) << "the picture drawn before the toy";
  }

  // The star's bin asks; Keep keeps it, Delete takes it away for good, and
  // the hexagon stays as it was.
  const std::string star = kCards + "/GalleryStar";
  EXPECT_FALSE(g.at(star + "/Ask").activeSelf());
  g.tap(star + "/Bin");
  ASSERT_TRUE(g.at(star + "/Ask").activeInHierarchy());
  EXPECT_EQ(g.at(star + "/Ask/Question").get<Text>()->text, "Delete this toy?");
  g.tap(star + "/Ask/Keep");
  EXPECT_FALSE(g.at(star + "/Ask").activeSelf());
  EXPECT_NE(DataBase::GetPopModel(1), DataBase::DeletedModel);
  g.tap(star + "/Bin");
  g.tap(star + "/Ask/Delete");
  g.frames(2);
  EXPECT_EQ(g.engine.find(star), nullptr);
  EXPECT_EQ(DataBase::GetPopModel(1), DataBase::DeletedModel);
  ASSERT_EQ(g.at(kCards).children().size(), 1u);
  EXPECT_EQ(g.at(kCards + "/GalleryHexagon/Name").get<Text>()->text, "Plum");
  EXPECT_FALSE(g.at("Canvas/Menu/Gallery/Empty").activeSelf());

  // Shown again: the one toy left.
  g.tap("Canvas/Menu/Gallery/Close");
  g.tap("Canvas/Menu/MyToys");
  g.frames(2);
  ASSERT_EQ(g.at(kCards).children().size(), 1u);
  EXPECT_NE(g.engine.find(kCards + "/GalleryHexagon"), nullptr);
}

// More toys than the screen holds: the cards scroll in their view, which
// keeps between the title and Back, and the last is reached by a finger.
TEST(GalleryCards, ALongListScrollsBetweenTheTitleAndBack) {
  testing_support::TempDir dir;
  const auto file = prefsFile(dir.path());
  constexpr int kToys = 14;
  ASSERT_TRUE(testing_support::saveToys(file, kToys));
  RealGame g([&](Engine& e) { e.setPrefs(openSqlitePrefs(file)); });
  g.toMenu();
  g.tap("Canvas/Menu/MyToys");
  g.frames(2);
  Object& content = g.at(kCards);
  ASSERT_EQ(content.children().size(), size_t(kToys));
  const Rect view = uiScreenRect(g.engine, g.at("Canvas/Menu/Gallery/Scroll"));
  const Rect title = uiScreenRect(g.engine, g.at("Canvas/Menu/Gallery/Title"));
  const Rect back = uiScreenRect(g.engine, g.at("Canvas/Menu/Gallery/Close"));
  EXPECT_GE(view.y, title.y + title.h - 0.5f);
  EXPECT_LE(view.y + view.h, back.y + 0.5f);
  Object& first = *content.children().front();
  Object& last = *content.children().back();
  EXPECT_TRUE(inside(uiScreenRect(g.engine, first), view));
  EXPECT_FALSE(inside(uiScreenRect(g.engine, last), view)) << "the last card lies below, to scroll to";
  // Only the toys of the cards in sight are drawn, as on the menu.
  auto toyShown = [&](Object& card) { return card.find("Toy")->activeSelf(); };
  EXPECT_TRUE(toyShown(first));
  EXPECT_FALSE(toyShown(last));
  // A finger's drags up the view (the cards of one shape share a name, so
  // not by path), until the last card is wholly in sight.
  for (int drags = 0; drags < 10 && !inside(uiScreenRect(g.engine, last), view); ++drags)
    g.drag(view.center() + Vec2(0, 0.3f * view.h), view.center() - Vec2(0, 0.3f * view.h));
  EXPECT_TRUE(inside(uiScreenRect(g.engine, last), view));
  EXPECT_FALSE(inside(uiScreenRect(g.engine, first), view));
  EXPECT_TRUE(toyShown(last));
  EXPECT_FALSE(toyShown(first)) << "scrolled wholly out of sight";
  // The card scrolled to plays its toy.
  const int index = last.get<MyPopItButton>()->model_index;
  EXPECT_EQ(index, kToys - 1);
  g.engine.pointer().moveTo(uiScreenRect(g.engine, last).center());
  g.engine.pointer().press();
  g.frames(1);
  g.engine.pointer().release();
  g.frames(2);
  EXPECT_TRUE(g.at("Canvas/Gameplay").activeSelf());
}
