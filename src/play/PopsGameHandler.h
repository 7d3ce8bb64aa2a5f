#pragma once
// The relax controller. So far only the painting of a saved toy and the
// fields it needs; the relax play itself (starts, home, spin, rate) is built
// on this class, which then calls SettingDataInDataBaseModels from
// PlayMyPopModel.
#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "toy/AppearanceList.h"
#include "toy/GetterClass.h"

struct PopsGameHandlerPainting;  // the tests' way in to the private painting

class PopsGameHandler : public engine::Component {
 public:
  POPIT_COMPONENT(PopsGameHandler)
  void inspect(engine::Inspector& out) const override;
  void awake() override;

  static engine::Ref<PopsGameHandler> Instance;

  // The play screen's background picture.
  engine::Ref<engine::Image> GameBgImage;

 private:
  friend struct PopsGameHandlerPainting;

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
