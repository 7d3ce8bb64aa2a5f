#include "engine/media/AudioFile.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "engine/media/FileBytes.h"

namespace engine {

Result<std::shared_ptr<AudioClip>> loadAudioFile(const std::string& path, AudioType type,
                                                 const std::atomic<bool>* cancel) {
  auto bytes = readFileBytes(path, kMaxAudioFileBytes);
  if (!bytes) return fail(bytes.error());
  auto name = std::filesystem::path(path).filename().string();
  auto clip = decodeAudio(*bytes, type, name, cancel);
  if (!clip && clip.error() != kStopped) return fail("\"" + path + "\": " + clip.error());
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
  std::future<Result<std::shared_ptr<AudioClip>>> result;
#if defined(__EMSCRIPTEN__)
  // The page runs no threads: decoded now, handed over at the next poll.
  std::promise<Result<std::shared_ptr<AudioClip>>> now;
  now.set_value(loadAudioFile(path, type, cancel.get()));
  result = now.get_future();
#else
  try {
    result = std::async(std::launch::async, [path, type, cancel] { return loadAudioFile(path, type, cancel.get()); });
  } catch (const std::system_error& e) {
    // No thread to be had: the load fails at the next poll like any other.
    std::promise<Result<std::shared_ptr<AudioClip>>> failed;
    failed.set_value(fail(std::string("could not start loading: ") + e.what()));
    result = failed.get_future();
  }
#endif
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
    auto r = p.result.get();
    if (p.request->released) continue;
    if (r)
      p.request->clip = std::move(*r);
    else
      p.request->error = r.error();
    p.request->done = true;
  }
  pending_ = std::move(still);
}

}  // namespace engine
