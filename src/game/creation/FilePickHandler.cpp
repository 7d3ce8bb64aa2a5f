#include "game/creation/FilePickHandler.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Translate.h"
#include "engine/device/Services.h"
#include "engine/media/AudioFile.h"
#include "engine/media/PictureLoader.h"
#include "engine/scene/Audio.h"
#include "game/creation/AllCreatingPops.h"
#include "game/creation/DataBase.h"
#include "game/creation/PopCreationHandler.h"
#include "game/shell/SoundHandler.h"

namespace game {

// What the scene's buttons and events are bound to.
POPIT_OPERATION(FilePickHandler, onClickGallery);
POPIT_OPERATION(FilePickHandler, onClickAudio);

engine::Ref<FilePickHandler> FilePickHandler::Instance;

namespace {

// The last "." of the file name and what follows it; empty when there is none.
std::string extensionOf(const std::string& path) {
  size_t nameStart = path.find_last_of('/');
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || dot < nameStart) return "";
  return path.substr(dot);
}

engine::AudioType audioTypeFor(const std::string& extension) {
  if (extension == ".wav") return engine::AudioType::WAV;
  if (extension == ".ogg") return engine::AudioType::OGGVORBIS;
  return engine::AudioType::MPEG;  // ".mp3" and everything else, upper-case names included
}

// The player knows a picked file by its name: the line on the screen names
// it so, where the log names its whole path.
std::string forTheScreen(std::string error, const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (path.empty() || name.empty() || name == path) return error;
  for (size_t at = error.find(path); at != std::string::npos; at = error.find(path, at + name.size()))
    error.replace(at, path.size(), name);
  return error;
}

bool blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// The request goes however the routine ends: finished, failed, or ended with its object.
template <typename Request>
struct ReleaseOnExit {
  std::shared_ptr<Request> request;
  ~ReleaseOnExit() {
    if (request) request->release();
  }
};

// A sprite no one shows any more (the gallery closed, another toy played)
// stops its decode. Made outside the routine: GCC 12 destroys a lambda with
// captures written inside a co_await expression twice.
engine::Until DoneOrUnseen(std::shared_ptr<engine::PictureRequest> request, std::weak_ptr<engine::Sprite> sprite) {
  return engine::Until(
      [request = std::move(request), sprite = std::move(sprite)] { return request->done || sprite.expired(); });
}

}  // namespace

namespace {
const engine::FieldTable<FilePickHandler> fieldTable(
    {
        {"pop_handler", &FilePickHandler::pop_handler},
    },
    {"Instance", &FilePickHandler::Instance});
}  // namespace

void FilePickHandler::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void FilePickHandler::awake() { claimSingleton(Instance); }

std::shared_ptr<engine::Sprite> FilePickHandler::LoadingImage(int32_t model_number, int shown_side) {
  std::string path = DataBase::GetPopBgFilePath(model_number);
  engine::debugLog("Loading Image of " + path);
  auto sprite = std::make_shared<engine::Sprite>();
  sprite->name = path;
  startRoutine(ImageLoading(path, shown_side, sprite));
  return sprite;
}

engine::Routine FilePickHandler::ImageLoading(std::string path, int shown_side, std::weak_ptr<engine::Sprite> sprite) {
  ReleaseOnExit<engine::PictureRequest> guard{engine().pictures().loadFile(path, shown_side)};
  auto request = guard.request;
  co_await DoneOrUnseen(request, sprite);
  if (!request->done) co_return;
  if (!request->texture) {
    engine::debugLog("Image Not Found: " + request->error);
    co_return;
  }
  if (auto shown = sprite.lock()) {
    shown->texture = request->texture;
    shown->rect = {0, 0, float(request->texture->width), float(request->texture->height)};
  }
}

void FilePickHandler::LoadingAudio(const std::string& path) { startRoutine(AudioLoading(path, false)); }

engine::Routine FilePickHandler::AudioLoading(std::string path, bool isCallBack) {
  std::string extension = extensionOf(path);
  engine::debugLog("Extension is " + extension);
  ReleaseOnExit<engine::AudioClipRequest> guard{engine().audioFiles().load(path, audioTypeFor(extension))};
  auto request = guard.request;
  co_await engine::WaitForAudio(request);

  if (!blank(request->error)) {
    // A file the player just picked gets a line on the screen; a saved toy's
    // sound that is gone is only logged, the toy plays with no custom pop.
    if (isCallBack) {
      giveBack(soundPick_, path, true);
      engine::showToast(engine(), engine::tr("Cannot use that sound: ") + forTheScreen(request->error, path), 4.0f);
    } else {
      engine::debugLog("Error: " + request->error);
    }
    co_return;
  }
  if (isCallBack && soundPick_.path == path) soundPick_.path.clear();
  if (!request->clip) co_return;
  if (isCallBack) {
    auto* designer = pop_handler.get();
    auto* toy = designer ? designer->all_creating_pops.get() : nullptr;
    if (auto* source = toy ? toy->audio_source.get() : nullptr) {
      source->clip = request->clip;
      source->play();
    }
  } else if (auto* sound = SoundHandler::Instance.get()) {
    sound->SetCustomPopSound(request->clip);
  }
}

// ---- picking ----

namespace {
using Permission = engine::MediaPicker::Permission;

// The player grants the permission in the system prompt and taps again, so
// a tap that had to ask opens nothing.
bool readAllowed(engine::MediaPicker& picker) {
  switch (picker.checkReadPermission()) {
    case Permission::Denied:
      if (picker.canOpenSettings()) picker.openSettings();
      return false;
    case Permission::ShouldAsk:
      picker.requestReadPermission();
      return false;
    case Permission::Granted:
      return true;
  }
  return false;
}
}  // namespace

void FilePickHandler::onClickGallery() {
  auto& picker = engine().services().picker();
  if (!readAllowed(picker)) return;
  auto self = refAs<FilePickHandler>();
  picker.pickImage(
      [self](std::optional<std::string> path) {
        if (auto* s = self.get()) s->MediaPickCallback(std::move(path));
      },
      "Select Image", "image/*");
}

void FilePickHandler::onClickAudio() {
  auto& picker = engine().services().picker();
  if (!readAllowed(picker)) return;
  auto self = refAs<FilePickHandler>();
  picker.pickAudio(
      [self](std::optional<std::string> path) {
        if (auto* s = self.get()) s->AudioPickCallBack(std::move(path));
      },
      "Select Sound", "sound/*");
}

void FilePickHandler::MediaPickCallback(std::optional<std::string> path) {
  if (!path) return;
  auto* designer = pop_handler.get();
  if (!designer) return;
  if (auto* toy = designer->all_creating_pops.get()) {
    // While an earlier pick still loads, the choice before it is the one to give back.
    if (pagePick_.path.empty() || pagePick_.toy.get() != toy) {
      pagePick_.before = {toy->PopPageIndex, toy->PopBgFilePath};
      pagePick_.toy = toy->refAs<AllCreatingPops>();
    }
    pagePick_.path = *path;
    toy->PopPageIndex = -1;
    toy->PopBgFilePath = *path;
  }
  if (previewLoad_) previewLoad_->release();
  previewLoad_ = engine().pictures().loadFile(*path, kPreviewSide);
  auto* preview = designer->CreationPageSprite.get();
  startRoutine(PreviewLoading(previewLoad_, preview ? preview->sprite : nullptr));
}

engine::Routine FilePickHandler::PreviewLoading(std::shared_ptr<engine::PictureRequest> request,
                                                std::shared_ptr<engine::Sprite> shownBefore) {
  ReleaseOnExit<engine::PictureRequest> guard{request};
  co_await engine::WaitForPicture(request);
  if (!request->done) co_return;  // a later pick took its place
  if (previewLoad_ == request) previewLoad_.reset();
  // A file that is no picture leaves the preview and the toy's background as
  // they were, and says why on the screen.
  if (!request->texture) {
    giveBack(pagePick_, request->name, false);
    engine::showToast(engine(), engine::tr("Cannot use that picture: ") + forTheScreen(request->error, request->name),
                      4.0f);
    co_return;
  }
  if (pagePick_.path == request->name) pagePick_.path.clear();
  auto* designer = pop_handler.get();
  auto* preview = designer ? designer->CreationPageSprite.get() : nullptr;
  // A catalogue background chosen while the photo decoded stays.
  if (preview && preview->sprite == shownBefore) preview->sprite = engine::spriteFromTexture(request->texture);
}

void FilePickHandler::AudioPickCallBack(std::optional<std::string> path) {
  if (!path) return;
  auto* designer = pop_handler.get();
  if (!designer) return;
  if (auto* toy = designer->all_creating_pops.get()) {
    if (soundPick_.path.empty() || soundPick_.toy.get() != toy) {
      soundPick_.before = {toy->PopSoundIndex, toy->PopAudioFilePath};
      soundPick_.toy = toy->refAs<AllCreatingPops>();
    }
    soundPick_.path = *path;
    toy->PopSoundIndex = -1;
    toy->PopAudioFilePath = *path;
  }
  startRoutine(AudioLoading(*path, true));
}

void FilePickHandler::giveBack(PendingPick& pick, const std::string& path, bool sound) {
  if (pick.path != path) return;  // a later pick took its place
  pick.path.clear();
  auto* toy = pick.toy.get();
  auto* designer = pop_handler.get();
  // A toy made since the pick is not the one to give the choice back to.
  if (!toy || !designer || designer->all_creating_pops.get() != toy) return;
  int32_t& index = sound ? toy->PopSoundIndex : toy->PopPageIndex;
  std::string& file = sound ? toy->PopAudioFilePath : toy->PopBgFilePath;
  // A catalogue choice made while the file loaded stays.
  if (index != -1 || file != path) return;
  index = pick.before.index;
  file = pick.before.path;
}

}  // namespace game
