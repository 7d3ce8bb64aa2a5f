/*
 * Checks that sound files in many encodings decode to interleaved float samples, and that files
 * which cannot be played are refused with a one-line reason. Tests build the file's bytes in
 * memory, write them to a temporary folder and hand the path to loadAudioFile, then compare the
 * clip or the error text. The later tests go through a running engine instead: a load is requested
 * there, frames are run until it completes, and the request object carries the clip or the error.
 * Those tests need frames to pass, because a request is not done within the call that made it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <sndfile.h>

#include "MediaTestFiles.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/AudioFile.h"
#include "engine/runtime/Runtime.h"

using namespace engine;
using namespace media_test;

namespace {

// Root mean square, a measure of loudness that does not depend on where the samples start. An
// empty list gives 0 instead of a division by zero.
double rms(const std::vector<float>& s) {
  double sum = 0;
  for (float f : s) sum += double(f) * f;
  return s.empty() ? 0.0 : std::sqrt(sum / double(s.size()));
}

struct AudioFileTest : ::testing::Test {
  TempDir dir;
};

TEST_F(AudioFileTest, EveryFormatDecodesToFloatPcm) {
  // At 22050 Hz a quarter second is 5512.5 frames, so the expected length below is worked out from
  // the sample count and not from 0.25.
  auto mono = tone(0.25, 22050, 1);
  auto stereo = tone(0.25, 44100, 2);
  // Lossy coders pad the ends a little: a longer tone keeps that small.
  auto monoLong = tone(1.0, 22050, 1);
  auto stereoLong = tone(1.0, 44100, 2);
  struct Case {
    const char* name;
    std::string bytes;
    // The type the caller asks for, not one read back from the clip: FLAC, Opus and AIFF go in as
    // MPEG here.
    AudioType type;
    // The rate written into the file, which need not be the rate the tone was made at. The u-law
    // and A-law cases store the 22050 Hz samples as 8000 Hz, so about 5512 of them last some 0.69
    // s.
    int rate, channels;
    bool lossless;
    // Points at one of the vectors above, which must outlive the table.
    const std::vector<float>* source;
  } cases[] = {
      {"pcm8.wav", wavBytes(mono, 22050, 1, 8), AudioType::WAV, 22050, 1, true, &mono},
      {"pcm16.wav", wavBytes(stereo, 44100, 2, 16), AudioType::WAV, 44100, 2, true, &stereo},
      {"pcm24.wav", wavBytes(mono, 22050, 1, 24), AudioType::WAV, 22050, 1, true, &mono},
      {"float.wav", wavBytes(stereo, 44100, 2, 32, true), AudioType::WAV, 44100, 2, true, &stereo},
      {"tone.ogg", oggBytes(stereoLong, 44100, 2), AudioType::OGGVORBIS, 44100, 2, false, &stereoLong},
      {"mono.ogg", oggBytes(monoLong, 22050, 1), AudioType::OGGVORBIS, 22050, 1, false, &monoLong},
      {"tone.mp3", mp3Bytes(stereoLong, 44100, 2), AudioType::MPEG, 44100, 2, false, &stereoLong},
      {"mono.mp3", mp3Bytes(monoLong, 22050, 1), AudioType::MPEG, 22050, 1, false, &monoLong},
      {"tone.flac", flacBytes(stereo, 44100, 2), AudioType::MPEG, 44100, 2, true, &stereo},
      {"tone.opus", opusBytes(stereoLong, 48000, 2), AudioType::MPEG, 48000, 2, false, &stereoLong},
      {"pcm32.wav", soundBytes(mono, 22050, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_32), AudioType::WAV, 22050, 1, true,
       &mono},
      {"double.wav", soundBytes(mono, 22050, 1, SF_FORMAT_WAV | SF_FORMAT_DOUBLE), AudioType::WAV, 22050, 1, true,
       &mono},
      {"ulaw.wav", soundBytes(mono, 8000, 1, SF_FORMAT_WAV | SF_FORMAT_ULAW), AudioType::WAV, 8000, 1, false, &mono},
      {"alaw.wav", soundBytes(mono, 8000, 1, SF_FORMAT_WAV | SF_FORMAT_ALAW), AudioType::WAV, 8000, 1, false, &mono},
      {"ima.wav", soundBytes(monoLong, 22050, 1, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM), AudioType::WAV, 22050, 1, false,
       &monoLong},
      {"ms.wav", soundBytes(monoLong, 22050, 1, SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM), AudioType::WAV, 22050, 1, false,
       &monoLong},
      {"ext.wav", soundBytes(stereo, 44100, 2, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24), AudioType::WAV, 44100, 2, true,
       &stereo},
      {"tone.aiff", soundBytes(stereo, 44100, 2, SF_FORMAT_AIFF | SF_FORMAT_PCM_16), AudioType::MPEG, 44100, 2, true,
       &stereo},
  };
  for (auto& c : cases) {
    auto path = dir.file(c.name);
    writeFile(path, c.bytes);
    auto loaded = loadAudioFile(path, c.type);
    // An assertion, because the clip is dereferenced just below; a failure here also ends the
    // loop, so later formats go untested in that run.
    ASSERT_TRUE(loaded) << c.name << ": " << loaded.error();
    EXPECT_EQ(loaded.error(), "");
    auto clip = *loaded;
    EXPECT_EQ(clip->name, c.name);
    EXPECT_EQ(clip->frequency, c.rate) << c.name;
    EXPECT_EQ(clip->channels, c.channels) << c.name;
    // Samples are interleaved, so the count is divided by channels before the rate: 22050 values
    // in stereo at 44100 Hz are 11025 frames, or 0.25 s.
    double seconds = double(c.source->size()) / c.channels / c.rate;
    EXPECT_NEAR(clip->length(), seconds, c.lossless ? 1e-9 : 0.1) << c.name;
    if (c.lossless) {
      // Equal sizes are required before the loop, which indexes the source with the clip's
      // positions.
      ASSERT_EQ(clip->samples.size(), c.source->size());
      double worst = 0;
      for (size_t i = 0; i < clip->samples.size(); ++i)
        worst = std::max(worst, double(std::fabs(clip->samples[i] - (*c.source)[i])));
      // Wide enough for the coarsest lossless case: one step of 8-bit sound is 2/256, about
      // 0.0078, while the wider formats come far closer.
      EXPECT_LT(worst, 0.01) << c.name;
    } else {
      // Lossy coders may shift or pad the sound, so samples cannot be compared one by one; similar
      // loudness shows that the tone came through and not silence or noise.
      EXPECT_NEAR(rms(clip->samples), rms(*c.source), 0.06) << c.name;
    }
  }
}

// Four mismatches between content and request: WAV asked for as MPEG, Ogg as MPEG, MP3 as WAV and
// FLAC as Ogg Vorbis. The file extensions mislead too in the last three.
TEST_F(AudioFileTest, TheBytesDecideOverTheAskedType) {
  auto s = tone(0.1, 22050, 1);
  writeFile(dir.file("song.WAV"), wavBytes(s, 22050, 1));
  writeFile(dir.file("song.m4a"), oggBytes(s, 22050, 1));
  auto loaded = loadAudioFile(dir.file("song.WAV"), AudioType::MPEG);
  EXPECT_TRUE(loaded) << loaded.error();
  loaded = loadAudioFile(dir.file("song.m4a"), AudioType::MPEG);
  EXPECT_TRUE(loaded) << loaded.error();
  writeFile(dir.file("song.wav"), mp3Bytes(s, 22050, 1));
  loaded = loadAudioFile(dir.file("song.wav"), AudioType::WAV);
  EXPECT_TRUE(loaded) << loaded.error();
  writeFile(dir.file("song.ogg"), flacBytes(s, 22050, 1));
  loaded = loadAudioFile(dir.file("song.ogg"), AudioType::OGGVORBIS);
  EXPECT_TRUE(loaded) << loaded.error();
}

TEST_F(AudioFileTest, PathsWithSpacesQuotesAndNonAsciiLoad) {
  auto bytes = wavBytes(tone(0.05, 8000, 1), 8000, 1);
  // Names with characters that a shell would treat specially, and with UTF-8 bytes beyond ASCII.
  // The file is written and read under the same string, so a changed or re-encoded name would show
  // up as a missing file.
  for (std::string name : {"my pop.wav", "it's \"loud\".wav", "b\xC3\xA4ng \xE9\x9F\xB3.wav", "`x`;|.wav"}) {
    auto path = dir.file(name);
    writeFile(path, bytes);
    auto loaded = loadAudioFile(path, AudioType::WAV);
    EXPECT_TRUE(loaded) << name << ": " << loaded.error();
  }
}

TEST_F(AudioFileTest, BadFilesGiveNothingAndAReason) {
  auto s = tone(0.2, 22050, 2);
  auto wav = wavBytes(s, 22050, 2);
  auto ogg = oggBytes(s, 22050, 2);
  std::string random(6000, '\0');
  // Noise from a fixed formula, so that a failure repeats with the same bytes on the next run.
  for (size_t i = 0; i < random.size(); ++i) random[i] = char((i * 2654435761u) >> 11);
  // The length 28 is given because the text holds zero bytes, at which a plain C string would end.
  // The literal is split after \x20 since the f of ftyp is a hex digit and would be taken into the
  // escape.
  std::string m4a = std::string(
                        "\0\0\0\x20"
                        "ftypM4A \0\0\0\0M4A mp42isom",
                        28) +
                    std::string(3000, '\x11');
  // One second over the limit: with 10 minutes that is 601,000 samples at 1000 Hz. One byte per
  // sample keeps the file near 600 KB, far below the size limit, so the length has to be what
  // refuses it.
  std::string longWav = wavBytes(std::vector<float>(size_t(kMaxAudioSeconds * 1000) + 1000, 0.1f), 1000, 1, 8);
  // 12 bytes of RIFF header and 24 of format block; the file ends just where the data block would
  // begin.
  std::string noData = wav.substr(0, 36);
  std::string badFmt = wav;
  // Offset 22 is the low byte of the channel count. The high byte is already 0 for stereo, so
  // clearing this one is enough.
  badFmt[22] = 0;  // no channels
  std::string manyChannels = wavBytes(std::vector<float>(16 * 100, 0.1f), 8000, 16);
  std::string lyingWav = wav;  // the data block says 2 GB
  // Offset 40 holds the data block's size, low byte first: FF FF FF 7F reads as 2,147,483,647.
  for (int i = 0; i < 4; ++i) lyingWav[40 + i] = i == 3 ? '\x7F' : '\xFF';
  auto flac = flacBytes(s, 22050, 2);
  auto mp3 = mp3Bytes(s, 22050, 2);
  auto opus = opusBytes(tone(0.5, 48000, 2), 48000, 2);
  std::string flipped = flac;  // damage in the middle of the frames
  // This file stays out of the table below, because FLAC damaged in its frames may still decode in
  // part and no single outcome can be demanded.
  for (size_t i = flipped.size() / 2; i < flipped.size() / 2 + 64; ++i) flipped[i] = char(~flipped[i]);
  const std::string unknown = "not a sound file of a format we read";
  // One bit of sound changed on its way: the page's checksum no longer holds
  // (the decoders would skip the page as if it were not there).
  auto flipLast = [](std::string bytes) {
    // The last byte belongs to the last page's sound and not to its header. The parameter is a
    // copy, so the intact bytes remain usable for the cut cases; it must not be empty.
    bytes.back() = char(bytes.back() ^ 0x10);
    return bytes;
  };

  struct Case {
    const char* name;
    std::string bytes;
    AudioType type;
    std::string reason;  // "" for a damaged file: libsndfile's own words follow "damaged sound file ("
  } cases[] = {
      {"cut.wav", wav.substr(0, wav.size() - 100), AudioType::WAV, "WAV file is cut short"},
      {"header.wav", wav.substr(0, 30), AudioType::WAV, "WAV file is cut short"},
      {"lying.wav", lyingWav, AudioType::WAV, "WAV file is cut short"},
      {"nodata.wav", noData, AudioType::WAV, "WAV file has no sound data"},
      {"badfmt.wav", badFmt, AudioType::WAV, ""},
      {"many.wav", manyChannels, AudioType::WAV, "sound has 16 channels; at most 8 are played"},
      {"long.wav", longWav, AudioType::WAV, "sound is longer than the 10 minute limit"},
      {"cut.ogg", ogg.substr(0, ogg.size() * 2 / 3), AudioType::OGGVORBIS, "Ogg file is cut short"},
      {"headers.ogg", ogg.substr(0, 200), AudioType::OGGVORBIS, "Ogg file is cut short"},
      {"cut.opus", opus.substr(0, opus.size() / 2), AudioType::MPEG, "Ogg file is cut short"},
      {"bitflip.ogg", flipLast(ogg), AudioType::OGGVORBIS, "Ogg file is damaged (a page's checksum is wrong)"},
      {"bitflip.opus", flipLast(opus), AudioType::MPEG, "Ogg file is damaged (a page's checksum is wrong)"},
      {"header.flac", flac.substr(0, 30), AudioType::MPEG, ""},
      {"noise.mp3", random, AudioType::MPEG, unknown},
      {"noise.wav", random, AudioType::WAV, unknown},
      {"noise.ogg", random, AudioType::OGGVORBIS, unknown},
      {"song.m4a", m4a, AudioType::MPEG, unknown},
      {"picture.mp3", std::string("\x89PNG\r\n\x1a\n", 8) + random, AudioType::MPEG, unknown},
      {"empty.mp3", "", AudioType::MPEG, "the file is empty"},
      {"mp3head.mp3", mp3.substr(0, 3), AudioType::MPEG, unknown},
  };
  for (auto& c : cases) {
    auto path = dir.file(c.name);
    writeFile(path, c.bytes);
    auto loaded = loadAudioFile(path, c.type);
    EXPECT_FALSE(loaded) << c.name;
    const std::string& why = loaded.error();
    EXPECT_EQ(why.find('\n'), std::string::npos) << c.name << ": one line";
    if (c.reason.empty()) {
      // Searching backwards from position 0 can match only at the start, so this tests the prefix
      // and leaves the library's own wording free to differ.
      EXPECT_EQ(why.rfind("\"" + path + "\": damaged sound file (", 0), 0u) << c.name << ": " << why;
    } else {
      EXPECT_EQ(why, "\"" + path + "\": " + c.reason) << c.name;
    }
  }
  // Damage inside the frames: what decodes plays or the file is refused; either way one line and no crash.
  writeFile(dir.file("flipped.flac"), flipped);
  auto damaged = loadAudioFile(dir.file("flipped.flac"), AudioType::MPEG);
  if (!damaged) {
    EXPECT_EQ(damaged.error().find('\n'), std::string::npos);
  }
  auto loaded = loadAudioFile(dir.file("gone.wav"), AudioType::WAV);
  EXPECT_FALSE(loaded);
  // A missing file and a folder have messages of their own, without the path and colon that open
  // the errors above.
  EXPECT_EQ(loaded.error(), "File not found: \"" + dir.file("gone.wav") + "\"");
  loaded = loadAudioFile(dir.path.string(), AudioType::WAV);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "\"" + dir.path.string() + "\" is a folder, not a file");
}

TEST_F(AudioFileTest, FilesOverTheSizeLimitAreRefusedUnread) {
  auto path = dir.file("huge.wav");
  writeFile(path, wavBytes(tone(0.1, 8000, 1), 8000, 1));
  // The front is still a valid WAV, so the size alone is the reason to refuse it. The message
  // counts a megabyte as 1024 x 1024 bytes, which makes this exactly 400.0.
  std::filesystem::resize_file(path, 400ull * 1024 * 1024);  // sparse
  auto loaded = loadAudioFile(path, AudioType::WAV);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "\"" + path + "\" is 400.0 MB, over the 64.0 MB limit");
}

TEST_F(AudioFileTest, ACutMp3DecodesWhatIsWhole) {
  auto mp3 = mp3Bytes(tone(1.0, 44100, 1), 44100, 1);
  writeFile(dir.file("cut.mp3"), mp3.substr(0, mp3.size() / 2));
  auto clip = loadAudioFile(dir.file("cut.mp3"), AudioType::MPEG);
  ASSERT_TRUE(clip) << clip.error();
  // The decoder drops the last frames it cannot finish; most of the half is there.
  EXPECT_GT((*clip)->length(), 0.35);
  // The upper bound catches a clip that claims the full second of the uncut file.
  EXPECT_LT((*clip)->length(), 0.55);
}

TEST_F(AudioFileTest, AnMp3WithALargeTagInFrontDecodes) {
  // ID3v2 with 200 KB of tag data (cover art, say) before the first frame.
  size_t tagSize = 200 * 1024;
  std::string tag = "ID3";
  tag += std::string("\x03\x00\x00", 3);
  // ID3v2 stores its size in four bytes of 7 bits, highest first, not counting the 10-byte tag
  // header. 204,800 becomes 0, 12, 64, 0, since 12 x 16384 + 64 x 128 = 204,800.
  for (int shift : {21, 14, 7, 0}) tag.push_back(char((tagSize >> shift) & 0x7F));
  tag += std::string(tagSize, '\0');
  writeFile(dir.file("tagged.mp3"), tag + mp3Bytes(tone(0.5, 44100, 1), 44100, 1));
  auto clip = loadAudioFile(dir.file("tagged.mp3"), AudioType::MPEG);
  ASSERT_TRUE(clip) << clip.error();
  EXPECT_NEAR((*clip)->length(), 0.5, 0.1);
}

// ---- loads through the engine ----

struct Holder : Component {
  POPIT_COMPONENT(Holder)
};

// The folder lives in the base class, so it is made before the engine and removed after it; loads
// still reading from it are ended first.
struct EngineLoadTest : AudioFileTest {
  Runtime engine;
  Holder* holder = nullptr;
  EngineLoadTest() {
    // Tests use holder without running a frame first, so they rely on openScene having run this
    // builder by the time it returns.
    engine.registerScene("T", [&](Scene& s) { holder = &s.addRoot("H").add<Holder>(); });
    engine.openScene("T");
  }
  // Frames until `done` or a few seconds of real time.
  void frameUntil(const std::function<bool()>& done) {
    // At 2 ms or more per turn this gives up after at least 6 s. Nothing tells the caller which
    // way it ended, so tests check the condition again afterwards.
    for (int i = 0; i < 3000 && !done(); ++i) {
      engine.frame(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
};

TEST_F(EngineLoadTest, ARequestCompletesInALaterFrameAndWakesItsRoutine) {
  writeFile(dir.file("pop.ogg"), oggBytes(tone(0.3, 22050, 1), 22050, 1));
  std::shared_ptr<AudioClipRequest> seen;
  long long resumedAt = -1;
  // The lambda captures nothing and takes pointers instead: the closure is a temporary that is
  // gone once this statement ends, while the suspended routine lives on. Parameters are copied
  // into the coroutine's own frame and stay valid.
  holder->startRoutine([](EngineLoadTest* t, std::shared_ptr<AudioClipRequest>* out, long long* at) -> Routine {
    auto req = t->engine.audioFiles().load(t->dir.file("pop.ogg"), AudioType::OGGVORBIS);
    *out = req;
    co_await WaitForAudio(req);
    *at = t->engine.time().frameCount;
  }(this, &seen, &resumedAt));
  // No frame has run yet, so this also shows that startRoutine runs the body up to its first wait.
  ASSERT_TRUE(seen);
  EXPECT_FALSE(seen->done) << "never done within the call that started it";
  // Waits for the routine and not for the request's done flag, so that a request which completes
  // without waking its waiter fails the test. The -1 stands until the routine resumes.
  frameUntil([&] { return resumedAt >= 0; });
  ASSERT_TRUE(seen->done);
  EXPECT_EQ(seen->error, "");
  ASSERT_TRUE(seen->clip);
  EXPECT_EQ(seen->clip->name, "pop.ogg");
  EXPECT_EQ(seen->path, dir.file("pop.ogg"));
  EXPECT_EQ(seen->type, AudioType::OGGVORBIS);
}

TEST_F(EngineLoadTest, AFailedLoadCompletesWithItsErrorText) {
  auto req = engine.audioFiles().load(dir.file("missing.mp3"), AudioType::MPEG);
  frameUntil([&] { return req->done; });
  ASSERT_TRUE(req->done);
  EXPECT_FALSE(req->clip);
  EXPECT_EQ(req->error, "File not found: \"" + dir.file("missing.mp3") + "\"");
}

TEST_F(EngineLoadTest, AReleasedRequestNeverCompletesAndHoldsNoClip) {
  writeFile(dir.file("a.wav"), wavBytes(tone(2.0, 44100, 2), 44100, 2));
  auto req = engine.audioFiles().load(dir.file("a.wav"), AudioType::WAV);
  req->release();
  // Something that must not happen needs a fixed wait: 30 frames of at least 5 ms leave 150 ms or
  // more for a late result to arrive.
  for (int i = 0; i < 30; ++i) {
    engine.frame(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(req->done);
  EXPECT_FALSE(req->clip);
}

TEST_F(EngineLoadTest, AnEngineEndingWithLoadsInFlightStopsThem) {
  // A minute of 16-bit stereo at 48 kHz is about 11.5 MB, inside both limits, so the load has real
  // decoding to do when the engine ends.
  writeFile(dir.file("long.wav"), wavBytes(tone(60.0, 48000, 2), 48000, 2));
  auto req = engine.audioFiles().load(dir.file("long.wav"), AudioType::WAV);
  // The fixture's engine ends here with the load perhaps still decoding: no hang, no leak.
  SUCCEED();
}

}  // namespace
