#pragma once
// Audio files of the device loaded by path into clips. A load is a request
// that completes later: the file is read and decoded on a worker thread, and
// the engine marks the request done once a frame on the main thread, so
// routines wait for it with `co_await WaitForAudio(request)`.
#include <atomic>
#include <cstddef>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/media/AudioDecode.h"

namespace engine {

// Audio files larger than this are refused without being read.
constexpr size_t kMaxAudioFileBytes = 64u * 1024u * 1024u;

struct AudioClipRequest {
  std::string path;
  AudioType type = AudioType::MPEG;  // as asked
  bool done = false;
  std::string error;  // "" on success
  std::shared_ptr<AudioClip> clip;

  // Lets go of the clip and stops a decode still running. The request stays
  // readable (done, error) but never completes after this.
  void release() {
    clip.reset();
    released = true;
    if (cancel) cancel->store(true);
  }
  bool released = false;
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
};

class AudioClipLoader {
 public:
  virtual ~AudioClipLoader() = default;
  // Starts loading the file at `path` (as given: no scheme, no change).
  virtual std::shared_ptr<AudioClipRequest> load(const std::string& path, AudioType type) = 0;
  // Called once a frame on the main thread: finished loads are marked done.
  virtual void poll() = 0;
};

// Reads and decodes the file at `path` here and now; for loaders and tools.
Result<std::shared_ptr<AudioClip>> loadAudioFile(const std::string& path, AudioType type,
                                                 const std::atomic<bool>* cancel = nullptr);

// The engine's loader: one worker thread per load, so a long file never
// holds up a frame. Loads complete in the order their decodes finish.
class ThreadedAudioLoader : public AudioClipLoader {
 public:
  ~ThreadedAudioLoader() override;
  std::shared_ptr<AudioClipRequest> load(const std::string& path, AudioType type) override;
  void poll() override;
  size_t pending() const { return pending_.size(); }

 private:
  struct Pending {
    std::shared_ptr<AudioClipRequest> request;
    std::future<Result<std::shared_ptr<AudioClip>>> result;
  };
  std::vector<Pending> pending_;
};

// Resumes a routine in the first frame in which the request is done.
inline Until WaitForAudio(std::shared_ptr<AudioClipRequest> request) {
  return Until([request = std::move(request)] { return request->done; });
}

}  // namespace engine
