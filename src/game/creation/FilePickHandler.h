#pragma once
// Reads a saved toy's picture and sound from the device again at every
// showing (the game keeps only their paths), and loads a freshly picked
// sound for the designer's preview.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Render.h"

namespace game {

class PopCreationHandler;
struct FilePickHandlerLoading;  // the tests' way in to the private routine

class FilePickHandler : public engine::Component {
 public:
  POPIT_COMPONENT(FilePickHandler)
  void inspect(engine::Inspector& out) const override;
  void awake() override;

  static engine::Ref<FilePickHandler> Instance;

  // The designer's gallery buttons: the permission flow, then the picker.
  // A tap that had to ask for the permission opens nothing; the player taps
  // again once it is granted.
  void onClickGallery();
  void onClickAudio();

  // The gallery picture of saved toy `model_number`, at its full size, or
  // nothing when it cannot be read.
  std::shared_ptr<engine::Sprite> LoadingImage(int32_t model_number);
  // Starts loading the file at `path` as the pop sound (an empty path is tried too).
  void LoadingAudio(const std::string& path);

  engine::Ref<PopCreationHandler> pop_handler;

 private:
  friend struct FilePickHandlerLoading;
  // The picker's answers: a path, or nothing when the player cancelled.
  void MediaPickCallback(std::optional<std::string> path);
  void AudioPickCallBack(std::optional<std::string> path);
  // Loads the audio file at `path`; then the designer's toy previews it
  // (isCallBack) or it becomes the pop sound.
  engine::Routine AudioLoading(std::string path, bool isCallBack);
};

}  // namespace game
