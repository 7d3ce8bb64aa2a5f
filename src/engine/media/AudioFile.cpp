#include "engine/media/AudioFile.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "engine/media/FileBytes.h"

namespace engine {

std::shared_ptr<AudioClip> loadAudioFile(const std::string& path, AudioType type, std::string& error,
                                         const std::atomic<bool>* cancel) {
  std::string bytes;
  if (!readFileBytes(path, kMaxAudioFileBytes, bytes, error)) return nullptr;
  auto name = std::filesystem::path(path).filename().string();
  std::string why;
  auto clip = decodeAudio(bytes, type, name, why, cancel);
  if (!clip) error = "\"" + path + "\": " + why;
  return clip;
}

ThreadedAudioLoader::~ThreadedAudioLoader() {
  // Stop the workers early; each future's destructor then waits for its thread.
  for (auto& p : pending_) p.request->cancel->store(true);
}

std::shared_ptr<AudioClipRequest> ThreadedAudioLoader::load(const std::string& path, AudioType type) {
  auto request = std::make_shared<AudioClipRequest>();
  request->path = path;
  request->type = type;
  // The worker shares only the cancel flag with the main thread.
  auto cancel = request->cancel;
  std::future<Result> result;
  try {
    result = std::async(std::launch::async, [path, type, cancel] {
      Result r;
      r.clip = loadAudioFile(path, type, r.error, cancel.get());
      if (!r.clip && r.error.empty()) r.error = "loading was stopped";
      return r;
    });
  } catch (const std::system_error& e) {
    // No thread to be had: the load fails at the next poll like any other.
    std::promise<Result> failed;
    failed.set_value({nullptr, std::string("could not start loading: ") + e.what()});
    result = failed.get_future();
  }
  pending_.push_back({request, std::move(result)});
  return request;
}

void ThreadedAudioLoader::poll() {
  std::vector<Pending> still;
  for (auto& p : pending_) {
    if (p.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      still.push_back(std::move(p));
      continue;
    }
    Result r = p.result.get();
    if (p.request->released) continue;
    p.request->clip = std::move(r.clip);
    p.request->error = std::move(r.error);
    p.request->done = true;
  }
  pending_ = std::move(still);
}

}  // namespace engine
