#pragma once
// The gallery of saved toys: each time it is shown, it destroys the entries
// of the last showing and builds one per saved toy that is not deleted,
// painted from the store.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "engine/scene/Render.h"
#include "game/creation/MyPopItButton.h"
#include "game/toy/AppearanceList.h"
#include "game/toy/GetterClass.h"

namespace game {

class MyPopItAll : public engine::Component {
 public:
  POPIT_COMPONENT(MyPopItAll)
  void inspect(engine::Inspector& out) const override;
  void onEnable() override;

  int32_t TotalPrefs = 0;
  std::vector<std::shared_ptr<engine::Template>> All_Models;
  std::vector<engine::Ref<engine::Object>> my_stored_popits;

 private:
  void ClearModelsFirst();
  void GettingAllModels();
  void SettingProperties(MyPopItButton& my_pop_properties, int32_t index);
  void SettingDataInDataBaseModels(const GetterClass& items, int32_t index);
  void BodySettings(int32_t index, const engine::Ref<engine::MeshRenderer>& mesh_renderer);
  void RingSettings(const std::string& database_string, const RendererList& mesh_renderers);
  void BubblesSettings(const std::string& database_string, const RendererList& mesh_renderer_1,
                       const RendererList& mesh_renderer_2);
};

}  // namespace game
