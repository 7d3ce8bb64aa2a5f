#pragma once
// Relax play: popping without end on a built-in or a saved toy. Creates the
// toy under the models area, gives it its background, pop sound and (for a
// saved toy) its paint, and binds the play screen's home button to its exit
// confirmation. Also holds the references the adventure mode borrows.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "engine/scene/Render.h"
#include "engine/scene/UI.h"
#include "game/toy/AllPopChecker.h"
#include "game/toy/AppearanceList.h"
#include "game/toy/GetterClass.h"

namespace game {

struct PopsGameHandlerPainting;  // the tests' way in to the private painting

class PopsGameHandler : public engine::Component {
 public:
  POPIT_COMPONENT(PopsGameHandler)
  void inspect(engine::Inspector& out) const override;
  void awake() override;

  static engine::Ref<PopsGameHandler> Instance;

  // A built-in toy, by its index in DefaultModels.
  void PlayDefaultModel(int index);
  // A saved toy, by its saved pop-it number.
  void PlayMyPopModel(int pref_index);
  void ConfirmExit();
  void StayOnGame();
  void GoToHome();
  void Rotate360();
  void SoundOnOff();
  void RateUs();

  engine::Ref<engine::Object> ModelsArea;
  std::vector<std::shared_ptr<engine::Template>> DefaultModels;
  // The playable template of each designer shape, by shape number.
  std::vector<std::shared_ptr<engine::Template>> MyPopModels;
  // Relax plays that went home since the rate prompt was last shown.
  int32_t RateUsCount = 0;
  engine::Ref<engine::Object> currentSelectedModel;
  engine::Ref<AllPopChecker> current_pop_parent;
  // The play screen's background picture.
  engine::Ref<engine::Image> GameBgImage;
  engine::Ref<engine::Button> HomeButton;

 private:
  friend struct PopsGameHandlerPainting;

  // Creates the toy from `model` and keeps it as the current one.
  bool createModel(const std::shared_ptr<engine::Template>& model);
  void RefreshHomeButtonActions();
  void UpdateRankings();

  // Restores saved toy `index` (its saved pop-it number): pop sound,
  // background, then the paint of body, rings and bubbles.
  void SettingDataInDataBaseModels(const GetterClass& items, int32_t index);
  void SettingPopSound(int32_t index);
  void BgSpriteSettings(int32_t index);
  void BodySettings(int32_t index, const engine::Ref<engine::MeshRenderer>& mesh_renderer);
  void RingSettings(const std::string& database_string, const RendererList& mesh_renderers);
  // Raised and pressed-in faces get the same material, so a bubble keeps its colour when pressed.
  void BubblesSettings(const std::string& database_string, const RendererList& mesh_renderer_1,
                       const RendererList& mesh_renderer_2);
};

}  // namespace game
