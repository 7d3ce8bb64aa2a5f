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

namespace engine {
struct PictureRequest;
}

namespace game {

class AllCreatingPops;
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

  // The gallery picture of saved toy `model_number`, shown at most
  // `shown_side` pixels on its larger side. The sprite comes back at once,
  // empty (an image with it shows nothing), and gets its picture when the
  // decode, off the main thread, is done; a file that cannot be read leaves
  // it empty, with one log line.
  std::shared_ptr<engine::Sprite> LoadingImage(int32_t model_number, int shown_side = kScreenSide);
  // Starts loading the file at `path` as the pop sound (an empty path is tried too).
  void LoadingAudio(const std::string& path);

  engine::Ref<PopCreationHandler> pop_handler;

  // The larger side of a picture shown behind the whole play screen, and in
  // the designer's preview.
  static constexpr int kScreenSide = 2048;
  static constexpr int kPreviewSide = 512;

 private:
  friend struct FilePickHandlerLoading;
  // The picker's answers: a path, or nothing when the player cancelled.
  void MediaPickCallback(std::optional<std::string> path);
  void AudioPickCallBack(std::optional<std::string> path);
  // Loads the audio file at `path`; then the designer's toy previews it
  // (isCallBack) or it becomes the pop sound.
  engine::Routine AudioLoading(std::string path, bool isCallBack);
  engine::Routine ImageLoading(std::string path, int shown_side, std::weak_ptr<engine::Sprite> sprite);
  engine::Routine PreviewLoading(std::shared_ptr<engine::PictureRequest> request,
                                 std::shared_ptr<engine::Sprite> shownBefore);

  // The designer's preview shows the last pick: a later one replaces a load still running.
  std::shared_ptr<engine::PictureRequest> previewLoad_;

  // What the toy under creation held before a pick whose file is still
  // loading: a file that turns out unusable gives this choice back, so the
  // toy is never saved with a file it cannot show or play.
  struct Choice {
    int32_t index = 0;
    std::string path;
  };
  struct PendingPick {
    std::string path;  // empty when no pick is loading
    Choice before;
    engine::Ref<AllCreatingPops> toy;  // the toy that held `before`
  };
  PendingPick pagePick_, soundPick_;
  // The toy takes its earlier choice back when it still holds the refused file.
  void giveBack(PendingPick& pick, const std::string& path, bool sound);
};

}  // namespace game
