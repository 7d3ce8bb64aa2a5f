// Pictures within the pixel budget: the header decides before any pixel is
// made, JPEGs decode at a reduced scale, running out of memory is a refused
// picture, and every decoder is fed bad files (one line, nothing shown, the
// game goes on).
#include <gtest/gtest.h>
#include <malloc.h>
#include <stb_image_write.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include "MediaTestFiles.h"
#include "engine/core/Engine.h"
#include "engine/media/AudioDecode.h"
#include "engine/media/ImageDecode.h"
#include "engine/media/PictureLoader.h"
#include "engine/runtime/Runtime.h"
#include "support/HandMadePng.h"
#include "support/PictureWait.h"

using namespace engine;
using namespace media_test;
using testing_support::pngOf;

namespace {

// ---- pictures made here ----

std::string jpegBytes(int w, int h, int quality = 85) {
  auto px = gradient(w, h);
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  int rc = tjCompress2(tj, px.data(), w, 0, h, TJPF_RGBA, &out, &size, TJSAMP_420, quality, 0);
  std::string bytes = rc == 0 ? std::string(reinterpret_cast<char*>(out), size) : std::string();
  tjFree(out);
  tjDestroy(tj);
  return bytes;
}

std::string encoded(const char* kind, int w, int h) {
  std::string out;
  auto append = [](void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size_t(size));
  };
  auto px = gradient(w, h);
  if (std::strcmp(kind, "bmp") == 0) stbi_write_bmp_to_func(append, &out, w, h, 4, px.data());
  if (std::strcmp(kind, "tga") == 0) {
    // Uncompressed: a run-length TGA cut short cannot be told from a whole one without decoding it.
    stbi_write_tga_with_rle = 0;
    stbi_write_tga_to_func(append, &out, w, h, 4, px.data());
    stbi_write_tga_with_rle = 1;
  }
  if (std::strcmp(kind, "png") == 0) out = pngBytes(w, h, px);
  if (std::strcmp(kind, "jpg") == 0) out = jpegBytes(w, h);
  if (std::strcmp(kind, "ppm") == 0) {
    out = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (size_t i = 0; i < px.size(); i += 4) out.append(reinterpret_cast<const char*>(&px[i]), 3);
  }
  if (std::strcmp(kind, "gif") == 0) {
    // A 2 x 2 GIF87a, two colours, by hand (stb writes none).
    out = std::string("GIF87a\x02\0\x02\0\x80\0\0\0\0\0\xff\xff\xff,\0\0\0\0\x02\0\x02\0\0\x02\x03\x44\x34\x05\0;", 35);
  }
  return out;
}

TEST(PictureBudget, JpegsDecodeAtTheSmallestScaleThatStillCoversTheirShownSize) {
  auto jpeg = jpegBytes(2000, 1500);
  struct Case {
    int shownSide;
    int64_t budget;
    int wantW, wantH;
  } cases[] = {
      {0, kMaxImagePixels, 2000, 1500},  // its own size
      {600, kMaxImagePixels, 600, 450},  // a quarter is too small: three eighths, then scaled
      {512, kMaxImagePixels, 500, 375},  // a quarter: within a tenth of the shown side, not scaled again
      {250, kMaxImagePixels, 250, 188},  // an eighth exactly
      {200, kMaxImagePixels, 200, 150},  // an eighth, then scaled
      {0, 1024 * 1024, 1000, 750},       // over the budget at full size: the largest scale that fits
      {1800, 1024 * 1024, 1000, 750},    // the budget wins over the shown size
  };
  for (auto& c : cases) {
    auto t = decodeImage(jpeg, "photo", c.shownSide, c.budget);
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ((*t)->width, c.wantW) << c.shownSide << " / " << c.budget;
    EXPECT_EQ((*t)->height, c.wantH) << c.shownSide << " / " << c.budget;
    EXPECT_EQ((*t)->rgba.size(), size_t(c.wantW) * size_t(c.wantH) * 4);
  }
  // Even an eighth is over a budget this small.
  auto refused = decodeImage(jpeg, "photo", 0, 1000);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "picture is 2000 x 1500 pixels, over the 0.0 megapixel budget even at an eighth of its size");
}

TEST(PictureBudget, AReducedJpegKeepsItsExifTurn) {
  // A portrait phone photo stored on its side: orientation 6, little-endian EXIF.
  auto jpeg = jpegBytes(1600, 1200);
  std::string tiff("II\x2a\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 26);
  std::string app1 = std::string("Exif\0\0", 6) + tiff;
  size_t len = app1.size() + 2;
  jpeg = jpeg.substr(0, 2) + std::string("\xFF\xE1", 2) + char(len >> 8) + char(len & 0xFF) + app1 + jpeg.substr(2);
  auto t = decodeImage(jpeg, "photo", 400);
  ASSERT_TRUE(t) << t.error();
  EXPECT_EQ((*t)->width, 300);
  EXPECT_EQ((*t)->height, 400);
}

TEST(PictureBudget, TheHeaderDecidesBeforeAnyPixelIsMade) {
  std::string tinyIdat = pngOf(4, 4, 8, 6).substr(8 + 25 + 8, 12);  // a few bytes of deflate
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;  // "" when it decodes
  } cases[] = {
      {"16-bit PNG within the budget", pngOf(2000, 2000, 16, 6), ""},
      {"16-bit PNG counting twice", pngOf(3000, 3000, 16, 6),
       "picture is 3000 x 3000 pixels of 16-bit samples, over the 16.0 megapixel budget"},
      {"giant PNG of a small file", pngOf(8192, 8192, 8, 0),
       "picture is 8192 x 8192 pixels, over the 16.0 megapixel budget"},
      {"PNG over the side limit", pngOf(20000, 10, 8, 0),
       "picture is 20000 x 10 pixels, over the 8192 pixel limit per side"},
      {"PNG header lying about its data", pngOf(4000, 4000, 8, 6, &tinyIdat),
       "picture data is cut short (the header says 4000 x 4000)"},
      {"PPM header lying about its data", "P6\n4000 4000\n255\n" + std::string(100, 'x'),
       "picture data is cut short (the header says 4000 x 4000)"},
      {"PPM header of a giant", "P6\n8000 8000\n255\n" + std::string(100, 'x'),
       "picture is 8000 x 8000 pixels, over the 16.0 megapixel budget"},
      {"16-bit PPM header", "P6\n3000 3000\n65535\n" + std::string(100, 'x'),
       "picture is 3000 x 3000 pixels of 16-bit samples, over the 16.0 megapixel budget"},
  };
  for (auto& c : cases) {
    auto t = decodeImage(c.bytes, "p");
    if (c.error.empty()) {
      ASSERT_TRUE(t) << c.what << ": " << t.error();
      EXPECT_EQ((*t)->width, 2000) << c.what;
    } else {
      ASSERT_FALSE(t) << c.what;
      EXPECT_EQ(t.error(), c.error) << c.what;
    }
  }
}

// ---- bad input, every decoder ----

struct BadInput {
  std::string what;
  std::string bytes;
};

std::vector<BadInput> badPictures() {
  std::vector<BadInput> out;
  std::mt19937 rng(7);
  for (const char* kind : {"jpg", "png", "bmp", "tga", "ppm", "gif"}) {
    std::string good = encoded(kind, 48, 32);
    for (int part : {1, 2, 3, 5, 7}) {
      size_t cut = good.size() * size_t(part) / 8;
      out.push_back({std::string(kind) + " cut at " + std::to_string(part) + "/8", good.substr(0, cut)});
    }
    std::string flipped = good;  // the size fields in the header made huge
    if (std::strcmp(kind, "png") == 0) flipped.replace(16, 8, "\x7f\xff\xff\xff\x7f\xff\xff\xff");
    if (std::strcmp(kind, "bmp") == 0) flipped.replace(18, 8, "\xff\xff\xff\x7f\xff\xff\xff\x7f");
    if (std::strcmp(kind, "ppm") == 0) flipped = "P6\n99999 99999\n255\n" + good.substr(good.find("255\n") + 4);
    if (std::strcmp(kind, "gif") == 0) flipped.replace(6, 4, "\xff\xff\xff\xff");
    if (flipped != good) out.push_back({std::string(kind) + " with a lying size", flipped});
    std::string noise = good.substr(0, std::min<size_t>(good.size(), 16));
    for (int i = 0; i < 3000; ++i) noise += char(rng());
    if (std::strcmp(kind, "tga") != 0 && std::strcmp(kind, "jpg") != 0)
      out.push_back({std::string(kind) + " header then noise", noise});
  }
  std::string random(5000, '\0');
  for (auto& ch : random) ch = char(rng());
  out.push_back({"random bytes", random});
  out.push_back({"empty", ""});
  out.push_back({"text", "this is a picture, honestly"});
  out.push_back({"JPEG markers only", std::string("\xFF\xD8\xFF\xD9", 4)});
  out.push_back({"JPEG header over the side limit", [] {
                   std::string j = jpegBytes(16, 16);
                   size_t sof = j.find("\xFF\xC0");
                   if (sof != std::string::npos) j.replace(sof + 5, 4, "\xff\xff\xff\xff");
                   return j;
                 }()});
  return out;
}

TEST(BadInput, EveryPictureDecoderRefusesWithOneLine) {
  for (auto& c : badPictures()) {
    auto t = decodeImage(c.bytes, "p", 512);
    EXPECT_FALSE(t) << c.what << " decoded as " << (t ? std::to_string((*t)->width) : "");
    if (!t) {
      EXPECT_FALSE(t.error().empty()) << c.what;
      EXPECT_EQ(t.error().find('\n'), std::string::npos) << c.what << ": " << t.error();
    }
  }
}

TEST(BadInput, EverySoundDecoderRefusesWithOneLine) {
  auto s = tone(0.3, 22050, 2);
  std::mt19937 rng(11);
  std::vector<BadInput> cases;
  struct Format {
    const char* name;
    std::string bytes;
  } formats[] = {{"wav", wavBytes(s, 22050, 2)},
                 {"flac", flacBytes(s, 22050, 2)},
                 {"ogg", oggBytes(s, 22050, 2)},
                 {"opus", opusBytes(tone(0.3, 48000, 2), 48000, 2)}};
  for (auto& f : formats) {
    // Cut inside the headers: nothing to play.
    cases.push_back({std::string(f.name) + " cut in its header", f.bytes.substr(0, 20)});
    std::string noise = f.bytes.substr(0, 12);
    for (int i = 0; i < 4000; ++i) noise += char(rng());
    cases.push_back({std::string(f.name) + " magic then noise", noise});
  }
  std::string random(8000, '\0');
  for (auto& ch : random) ch = char(rng());
  cases.push_back({"random bytes", random});
  std::string lying = wavBytes(s, 22050, 2);
  lying.replace(40, 4, "\xf0\xff\xff\x7f");  // data block larger than the file
  cases.push_back({"wav with a lying size", lying});
  std::string longHeader = wavBytes(s, 1000, 1, 8);
  longHeader.replace(40, 4, std::string("\x40\x7e\x05\0", 4));  // 360,000 bytes at 1 kHz claimed: cut short
  cases.push_back({"wav claiming six minutes", longHeader});
  for (auto& c : cases) {
    auto clip = decodeAudio(c.bytes, AudioType::MPEG, "s");
    EXPECT_FALSE(clip) << c.what;
    if (!clip) {
      EXPECT_EQ(clip.error().find('\n'), std::string::npos) << c.what << ": " << clip.error();
    }
  }
  // Cut anywhere in the frames, the compressed formats play what is whole or
  // are refused: one line either way, never a crash.
  for (auto& f : formats)
    for (int part = 1; part < 8; ++part) {
      auto clip =
          decodeAudio(std::string_view(f.bytes).substr(0, f.bytes.size() * size_t(part) / 8), AudioType::MPEG, "s");
      if (!clip) {
        EXPECT_EQ(clip.error().find('\n'), std::string::npos) << f.name << " " << part << ": " << clip.error();
      }
    }
}

TEST(BadInput, TheGameGoesOnAndShowsNothing) {
  Runtime engine;
  TempDir dir;
  std::vector<std::pair<std::string, std::shared_ptr<PictureRequest>>> loads;
  int n = 0;
  for (auto& c : badPictures()) {
    auto path = dir.file("bad" + std::to_string(n++) + ".img");
    writeFile(path, c.bytes);
    loads.emplace_back(c.what, engine.pictures().loadFile(path, 512));
    loads.emplace_back(c.what + " (downloaded)", engine.pictures().decodeBytes(c.bytes, c.what, 256, kMaxImagePixels));
  }
  auto good = dir.file("good.png");
  writeFile(good, pngBytes(40, 20));
  auto last = engine.pictures().loadFile(good, 0);
  testing_support::framesUntilPicturesDone(engine);
  for (auto& [what, r] : loads) {
    ASSERT_TRUE(r->done) << what;
    EXPECT_FALSE(r->texture) << what;
    EXPECT_FALSE(r->error.empty()) << what;
    EXPECT_EQ(r->error.find('\n'), std::string::npos) << what;
  }
  ASSERT_TRUE(last->done);
  ASSERT_TRUE(last->texture) << last->error;
  EXPECT_EQ(last->texture->width, 40);
}

// ---- the loader ----

TEST(PictureLoader, LoadsCompleteInALaterFrameOnTheMainThread) {
  Runtime engine;
  TempDir dir;
  auto path = dir.file("a photo.jpg");
  writeFile(path, jpegBytes(640, 480));
  auto r = engine.pictures().loadFile(path, 100);
  EXPECT_FALSE(r->done) << "never within the call that asked";
  testing_support::framesUntilPicturesDone(engine);
  ASSERT_TRUE(r->done);
  EXPECT_EQ(r->error, "");
  ASSERT_TRUE(r->texture);
  EXPECT_EQ(r->texture->width, 100);
  EXPECT_EQ(r->texture->height, 75);
  EXPECT_EQ(r->texture->name, "a photo.jpg");

  auto missing = engine.pictures().loadFile(dir.file("gone.png"), 0);
  testing_support::framesUntilPicturesDone(engine);
  EXPECT_EQ(missing->error, "File not found: \"" + dir.file("gone.png") + "\"");
}

TEST(PictureLoader, AReleasedRequestNeverCompletesAndAnEndingEngineStopsItsLoads) {
  TempDir dir;
  auto path = dir.file("big.jpg");
  writeFile(path, jpegBytes(2000, 1500));
  {
    Runtime engine;
    auto r = engine.pictures().loadFile(path, 0);
    r->release();
    testing_support::framesUntilPicturesDone(engine);
    EXPECT_FALSE(r->done);
    EXPECT_FALSE(r->texture);
    for (int i = 0; i < 8; ++i) engine.pictures().loadFile(path, 0);
    // The engine ends here with loads queued and one perhaps decoding: no hang, no leak.
  }
  SUCCEED();
}

// ---- out of memory ----

#if defined(__SANITIZE_ADDRESS__)
#define POPIT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POPIT_ASAN 1
#endif
#endif

// In a process of its own with little address space left (a phone's
// share), a picture within the budget but larger than the memory there is
// is refused with one line, and the next small picture shows. The process
// is this test program run afresh for this one test: a forked copy would
// keep the memory earlier tests freed but left mapped, and decode into it.
#ifndef POPIT_ASAN
size_t addressSpaceNow() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * size_t(sysconf(_SC_PAGESIZE));
}

constexpr const char* kLittleMemoryDir = "POPIT_TEST_LITTLE_MEMORY_DIR";

// The fresh process's part; its exit code says what went wrong.
int decodeWithLittleMemory(const std::filesystem::path& dir) {
  // One malloc arena: a thread's own would hold 64 MB of address space in reserve.
  mallopt(M_ARENA_MAX, 1);
  int code = 0;
  Runtime engine;
  auto& loader = engine.pictures();
  loader.loadFile((dir / "small.png").string(), 0);  // the worker thread starts before the limit
  testing_support::framesUntilPicturesDone(engine);
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = addressSpaceNow() + (40u << 20);
  if (setrlimit(RLIMIT_AS, &limit) != 0) return 10;
  auto a = loader.loadFile((dir / "big.png").string(), 0);
  auto b = loader.loadFile((dir / "big.jpg").string(), 0);
  auto c = loader.loadFile((dir / "small.png").string(), 0);
  testing_support::framesUntilPicturesDone(engine);
  auto refused = [](const PictureRequest& r) {
    return r.done && !r.texture && r.error.find("not enough memory") != std::string::npos &&
           r.error.find('\n') == std::string::npos;
  };
  if (!refused(*a)) code = 11;
  if (!refused(*b)) code = 12;
  if (!c->texture || c->texture->width != 30) code = 13;
  for (int i = 0; i < 10; ++i) engine.frame(1.0f / 60);
  return code;
}
#endif

TEST(OutOfMemory, APictureThatDoesNotFitIsRefusedAndTheGameGoesOn) {
#ifdef POPIT_ASAN
  GTEST_SKIP() << "the address sanitizer reserves terabytes of address space";
#else
  if (const char* inner = std::getenv(kLittleMemoryDir)) _exit(decodeWithLittleMemory(inner));
  TempDir dir;
  writeFile(dir.file("big.png"), pngOf(4000, 4000, 8, 6));  // 16 megapixels: within the budget, about 60 KB of file
  writeFile(dir.file("big.jpg"), jpegBytes(4000, 3000, 50));
  writeFile(dir.file("small.png"), pngBytes(30, 20));
  std::string filter = "--gtest_filter=" + std::string(testing::UnitTest::GetInstance()->current_test_suite()->name()) +
                       "." + testing::UnitTest::GetInstance()->current_test_info()->name();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv(kLittleMemoryDir, dir.path.c_str(), 1);
    execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
    _exit(9);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died (signal " << WTERMSIG(status) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "9: it did not start, 11: the PNG was not refused, 12: the JPEG, 13: the small one did not show";
#endif
}

}  // namespace
