#pragma once
// Pictures decoded off the main thread: device files (picked, or stored with
// a saved toy) and downloaded bytes (flags). A load is a request that
// completes later; the engine marks finished ones done once a frame on the
// main thread, so routines wait with `co_await WaitForPicture(request)`.
// One worker decodes one picture at a time, so however many are asked for,
// memory holds at most one picture's budget of decoding at once.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Media.h"
#include "engine/core/Result.h"
#include "engine/core/Routine.h"

namespace engine {

struct PictureRequest {
  std::string name;  // the file's path, or the name given to downloaded bytes
  int shownSide = 0;
  bool done = false;
  std::string error;  // "" on success; one line (naming the path, for files)
  std::shared_ptr<Texture> texture;

  // Stops a decode not yet finished and lets go of the texture; a released
  // request never completes (its waiters resume all the same).
  void release() {
    texture.reset();
    released = true;
    cancel->store(true);
  }
  bool released = false;
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
};

class PictureLoader {
 public:
  virtual ~PictureLoader() = default;
  // The picture file at `path`, shown at most `shownSide` pixels on its
  // larger side (0: its own size).
  virtual std::shared_ptr<PictureRequest> loadFile(const std::string& path, int shownSide) = 0;
  // Picture bytes already in memory (a download), named `name`, within a
  // pixel budget of their own (kMaxImagePixels at most).
  virtual std::shared_ptr<PictureRequest> decodeBytes(std::string bytes, const std::string& name, int shownSide,
                                                      int64_t maxPixels) = 0;
  // Called once a frame on the main thread: finished loads are marked done.
  // A failure's one line is the caller's to log.
  virtual void poll() = 0;
};

// The engine's loader: one worker thread, started at the first load.
class ThreadedPictureLoader : public PictureLoader {
 public:
  ~ThreadedPictureLoader() override;
  std::shared_ptr<PictureRequest> loadFile(const std::string& path, int shownSide) override;
  std::shared_ptr<PictureRequest> decodeBytes(std::string bytes, const std::string& name, int shownSide,
                                              int64_t maxPixels) override;
  void poll() override;
  // Loads asked for and not yet marked done.
  size_t pending() const;

 private:
  using Work = std::function<Result<std::shared_ptr<Texture>>()>;
  struct Job {
    std::shared_ptr<PictureRequest> request;
    Work work;
  };
  struct Finished {
    std::shared_ptr<PictureRequest> request;
    std::shared_ptr<Texture> texture;
    std::string error;
  };
  std::shared_ptr<PictureRequest> queue(std::shared_ptr<PictureRequest> request, Work work);
  void run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::vector<Finished> finished_;
  size_t busy_ = 0;
  bool stop_ = false;
  std::thread worker_;
};

// Resumes a routine in the first frame in which the request is done (or
// released by someone else).
inline Until WaitForPicture(std::shared_ptr<PictureRequest> request) {
  return Until([request = std::move(request)] { return request->done || request->released; });
}

}  // namespace engine
