/*
 * Runs picture loads on one worker thread and hands the outcomes back through poll(). A load waits
 * in jobs_ until run() takes it, decodes it without holding the lock and puts the outcome in
 * finished_, from which poll() fills in the request. mutex_ guards both queues, busy_ and stop_. A
 * request's done flag and error are set only in poll(), so code on that same thread reads them
 * without a lock, while the atomic cancel flag is what reaches a decode in progress.
 */
#include "engine/media/PictureLoader.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "engine/media/ImageDecode.h"
#include "engine/media/ImageFile.h"

namespace engine {

ThreadedPictureLoader::~ThreadedPictureLoader() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    for (auto& j : jobs_) j.request->cancel->store(true);
    jobs_.clear();
  }
  wake_.notify_all();
  // The join waits for a decode in progress and has to come before the members go, since run()
  // uses the mutex and the queues. With no load ever queued there is no thread to join.
  if (worker_.joinable()) worker_.join();
}

std::shared_ptr<PictureRequest> ThreadedPictureLoader::loadFile(const std::string& path, int shownSide) {
  auto request = std::make_shared<PictureRequest>();
  request->name = path;
  request->shownSide = shownSide;
  auto cancel = request->cancel;
  return queue(request, [path, shownSide, cancel] { return readImageFile(path, shownSide, cancel.get()); });
}

std::shared_ptr<PictureRequest> ThreadedPictureLoader::decodeBytes(std::string bytes, const std::string& name,
                                                                   int shownSide, int64_t maxPixels) {
  // Keeps the budget between 1 and kMaxImagePixels: 0 becomes 1, and 20,000,000 becomes
  // 16,777,216.
  maxPixels = std::clamp<int64_t>(maxPixels, 1, kMaxImagePixels);
  auto request = std::make_shared<PictureRequest>();
  request->name = name;
  request->shownSide = shownSide;
  auto cancel = request->cancel;
  // std::function needs a copyable callable, so the bytes sit behind a shared pointer and a copy
  // of the work shares them.
  auto held = std::make_shared<std::string>(std::move(bytes));
  return queue(request, [held, name, shownSide, maxPixels, cancel] {
    auto t = decodeImage(*held, name, shownSide, maxPixels, cancel.get());
    // The download's bytes go as soon as they are decoded.
    std::string().swap(*held);
    return t;
  });
}

std::shared_ptr<PictureRequest> ThreadedPictureLoader::queue(std::shared_ptr<PictureRequest> request, Work work) {
  std::lock_guard<std::mutex> lock(mutex_);
#if defined(__EMSCRIPTEN__)
  // The browser build has no threads: the picture is decoded at once and
  // handed over at the next poll, as a worker's would be.
  Finished done{request, nullptr, kPictureStopped};
  if (!request->cancel->load()) {
    try {
      auto result = work();
      if (result) {
        done.texture = std::move(*result);
        done.error.clear();
      } else {
        done.error = result.error();
      }
    } catch (const std::bad_alloc&) {
      done.error = "not enough memory for the picture";
    }
  }
  finished_.push_back(std::move(done));
  return request;
#endif
  // The lock is held here, so a thread just started cannot look at jobs_ until the job below is in
  // it.
  if (!worker_.joinable()) {
    try {
      worker_ = std::thread([this] { run(); });
    } catch (const std::system_error& e) {
      // No thread to be had: the load fails at the next poll like any other.
      finished_.push_back({request, nullptr, std::string("could not start loading: ") + e.what()});
      return request;
    }
  }
  jobs_.push_back({request, std::move(work)});
  wake_.notify_one();
  return request;
}

void ThreadedPictureLoader::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The condition is tested before sleeping, so a job queued while the worker was busy is not
      // missed, and a spurious wake-up goes back to waiting.
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      // Counted under the lock that took the job out, so pending() does not lose sight of it
      // during the decode.
      ++busy_;
    }
    // The stop message stands unless the work runs, so a request cancelled while still waiting
    // ends without being decoded.
    Finished done{std::move(job.request), nullptr, kPictureStopped};
    if (!done.request->cancel->load()) {
      try {
        auto result = job.work();
        if (result) {
          done.texture = std::move(*result);
          done.error.clear();
        } else {
          done.error = result.error();
        }
      } catch (const std::bad_alloc&) {
        done.error = "not enough memory for the picture";
      }
    }
    job.work = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    --busy_;
    try {
      finished_.push_back(std::move(done));
    } catch (const std::bad_alloc&) {
      // Not even room for the answer: that request stays pending; nothing else is lost.
    }
  }
}

size_t ThreadedPictureLoader::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.size() + busy_ + finished_.size();
}

void ThreadedPictureLoader::poll() {
  std::vector<Finished> ready;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (finished_.empty()) return;
    // Swapping keeps the lock short: the worker can add outcomes while these are handed out.
    ready.swap(finished_);
  }
  for (auto& f : ready) {
    PictureRequest& r = *f.request;
    // The dropped texture goes with `ready`, and done stays false.
    if (r.released) continue;
    if (f.texture) {
      r.texture = std::move(f.texture);
    } else {
      r.error = std::move(f.error);
    }
    r.done = true;
  }
}

}  // namespace engine
