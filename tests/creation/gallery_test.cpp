/*
 * Makes toys in the designer, then shows the gallery and checks the entries it builds from the
 * store. Activating the gallery object fills it with one child for each saved toy, leaving out
 * those marked as deleted and those whose shape has no template. An entry keeps the number of its
 * toy, which can differ from its place in the list, and plays or deletes by that number. Several
 * tests hide the gallery and show it again to see that entries neither pile up nor go stale.
 */
#include <gtest/gtest.h>

#include "CreationFixture.h"

using namespace game;

using namespace engine;
using creationtest::CreationFixture;
using creationtest::kDt;

namespace {

struct GalleryFixture : CreationFixture {
  // Saves a toy through the designer: shape, body, a front ring, a front
  // and a back bubble of slot 0, a background and a name.
  void saveToy(int shape, int body, int ring, int bubble, int background, const std::string& name) {
    // The step left over from an earlier toy is put back to 0, so that goTo starts from the
    // beginning again.
    d.designer->creationIndex = 0;
    d.designer->ActivateCreatePopUI();
    d.designer->ActivatingCurrentPopModel(shape);
    // The picked shape must have replaced the opening one before its parts are looked up and
    // painted.
    engine.frame(kDt);
    goTo(1);
    d.designer->MaterialButtonClick(body);
    goTo(2);
    paint(ring, part(0, "FrontRing"));
    goTo(4);
    paint(bubble, part(0, "FrontBubble"));
    goTo(5);
    paint(bubble, part(0, "BackBubble"));
    goTo(6);
    d.designer->SpriteButtonClick(background);
    goTo(8);
    d.nameField->setText(name);
    d.designer->SavingCompletePop();
    // After a save the finished toy stays on the screen. Going home removes it, and the next toy
    // can begin.
    d.designer->ForcelyGoToHome();
    engine.frame(kDt);
  }
  void showGallery() {
    d.galleryObject->setActive(true);
    engine.frame(kDt);
  }
  void hideGallery() {
    d.galleryObject->setActive(false);
    engine.frame(kDt);
  }
  // Children without a MyPopItButton are passed over. The pointers should be fetched again after
  // hiding the gallery or deleting an entry.
  std::vector<MyPopItButton*> entries() {
    std::vector<MyPopItButton*> out;
    for (auto& c : d.galleryObject->children())
      if (auto* b = c->get<MyPopItButton>()) out.push_back(b);
    return out;
  }
  // The path must exist under the entry, as the result of find is used unchecked. A renderer
  // without a material gives an empty text.
  static std::string materialOf(Object& entry, const std::string& path) {
    auto& m = entry.find(path)->get<MeshRenderer>()->material;
    return m ? m->name : "";
  }
};

}  // namespace

TEST_F(GalleryFixture, WithNothingSavedTheGalleryIsEmpty) {
  showGallery();
  EXPECT_EQ(d.gallery->TotalPrefs, 0);
  EXPECT_TRUE(entries().empty());
}

TEST_F(GalleryFixture, ListsEveryToyButTheDeletedOneAndPlaysTheRightNumber) {
  saveToy(0, 1, 2, 3, 1, "Zero");
  saveToy(1, 2, 3, 4, 2, "One");
  saveToy(0, 3, 4, 5, 3, "Two");
  DataBase::DeleteSavedPopModel(1);
  showGallery();
  auto list = entries();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->model_index, 0);
  // Place 1 in the list holds toy 2, since toy 1 is deleted. Playing by place instead of number
  // would bring up shape 1 with Material2.
  EXPECT_EQ(list[1]->model_index, 2);
  EXPECT_EQ(list[0]->ModelText->text, "Zero");
  EXPECT_EQ(list[1]->ModelText->text, "Two");
  EXPECT_EQ(list[1]->BgImage->sprite->name, "Background3");
  list[1]->this_button->onClick.invoke();
  EXPECT_EQ(designertest::playedToy(d), "PlayPop0 Material3");
  EXPECT_TRUE(d.ui->Gameplay->activeSelf());
}

TEST_F(GalleryFixture, PreviewsArePaintedFromTheStoreAndPressedFacesKeepTheTemplate) {
  // Body, ring and bubbles get different indices, so a material put on the wrong kind of part
  // shows up.
  saveToy(1, 6, 7, 8, 4, "Painted");
  showGallery();
  auto list = entries();
  ASSERT_EQ(list.size(), 1u);
  Object& entry = list[0]->object();
  EXPECT_EQ(materialOf(entry, "Toy/Body"), "Material6");
  EXPECT_EQ(materialOf(entry, "Toy/Slot0/FrontRing"), "Material7");
  EXPECT_EQ(materialOf(entry, "Toy/Slot1/FrontRing"), "Material0");  // unpainted slots save 0
  EXPECT_EQ(materialOf(entry, "Toy/Slot0/BackRing"), "Material0");
  EXPECT_EQ(materialOf(entry, "Toy/Slot0/FrontPop"), "Material8");
  EXPECT_EQ(materialOf(entry, "Toy/Slot0/BackPop"), "Material8");
  EXPECT_EQ(materialOf(entry, "Toy/Slot0/FrontPopPressed"), "Template");
  EXPECT_EQ(materialOf(entry, "Toy/Slot0/BackPopPressed"), "Template");
  EXPECT_EQ(list[0]->BgImage->sprite->name, "Background4");
}

TEST_F(GalleryFixture, ShowingTwiceLeavesOneEntryPerToy) {
  saveToy(0, 1, 1, 1, 0, "A");
  saveToy(1, 1, 1, 1, 0, "B");
  showGallery();
  hideGallery();
  showGallery();
  EXPECT_EQ(entries().size(), 2u);
  // Counting the children alone would not reveal an old entry still held in the gallery's own
  // list.
  EXPECT_EQ(d.gallery->my_stored_popits.size(), 2u);
}

TEST_F(GalleryFixture, AToySavedWhileAwayIsListedAtTheNextShowing) {
  saveToy(0, 1, 1, 1, 0, "A");
  showGallery();
  hideGallery();
  saveToy(1, 1, 1, 1, 0, "B");
  showGallery();
  ASSERT_EQ(entries().size(), 2u);
  EXPECT_EQ(entries()[1]->ModelText->text, "B");
}

TEST_F(GalleryFixture, DeletingRemovesTheEntryAtOnceAndForGood) {
  saveToy(0, 1, 1, 1, 0, "A");
  saveToy(0, 1, 1, 1, 0, "B");
  showGallery();
  auto before = store();
  entries()[0]->CrossButton->onClick.invoke();
  engine.frame(kDt);
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0]->model_index, 1);
  EXPECT_EQ(DataBase::GetPopModel(0), DataBase::DeletedModel);
  // Only the model key changed: the name and lists stay.
  auto after = store();
  // The old model value is put back into the copy, so any other key that changed makes the
  // comparison fail.
  after["POP_MODEL_0"] = before["POP_MODEL_0"];
  EXPECT_EQ(after, before);
  hideGallery();
  showGallery();
  EXPECT_EQ(entries().size(), 1u);
}

TEST_F(GalleryFixture, ButtonsCarryOneListenerEachHoweverOftenShown) {
  saveToy(0, 1, 1, 1, 0, "A");
  showGallery();
  auto* e = entries()[0];
  // A second onEnable acts like showing the entry again. If it added its listeners without
  // removing the old ones, one click would play or delete twice.
  e->onEnable();
  EXPECT_EQ(e->this_button->onClick.names(), std::vector<std::string>{"MyPopItButton.ModelToPlay"});
  EXPECT_EQ(e->CrossButton->onClick.names(), std::vector<std::string>{"MyPopItButton.DeleteThisModel"});
}

TEST_F(GalleryFixture, AnEmptyNameShowsAnEmptyLabel) {
  // The helper calls the save directly, so the rule that keeps the save button off for an empty
  // name does not apply here.
  saveToy(0, 1, 1, 1, 0, "");
  showGallery();
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0]->ModelText->text, "");
}

TEST_F(GalleryFixture, AStoredShapeWithNoTemplateIsLeftOutWithOneLogLine) {
  saveToy(0, 1, 1, 1, 0, "Good");
  saveToy(0, 1, 1, 1, 0, "Damaged");
  // The shape is overwritten in the store after a normal save, so the rest of this toy is intact
  // and only its model number is unusable.
  engine.prefs().setInt("POP_MODEL_1", 57);
  showGallery();
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0]->ModelText->text, "Good");
  EXPECT_TRUE(engine.log().contains("saved toy 1 has shape 57"));
}
