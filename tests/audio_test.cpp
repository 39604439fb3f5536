/*
 * Checks reading a sound file's length, decoding, and the two audio devices, one headless and one
 * on SDL_mixer. The length tests build or damage WAV and Ogg bytes and compare the result or the
 * reported problem. The device tests share one pattern: load clips, take source numbers, set the
 * game time with beginFrame(), play or stop, then look at isPlaying() and the recorded events. The
 * mixer tests also steer SDL through environment variables set before the device is created, and
 * repeat frames while a worker opens the output. Content root and log echo are shared by the
 * process, so the fixture sets both and puts them back.
 */
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/headless/HeadlessAudio.h"
#include "engine/platform/sdl/MixerAudio.h"
#include "engine/platform/sdl/SoundDecoder.h"
#include "engine/services/Audio.h"
#include "engine/services/SoundFile.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"
#include "sound_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
namespace log = engine::log;
using engine::AudioEvent;
using sound_files::le;
using sound_files::resealOggPage;
using sound_files::wavBytes;

namespace
{

const fs::path kFixtures = fs::path(RAVLO_SOURCE_DIR) / "tests" / "fixtures";

/// Sounds resolve in the fixture tree (data/sounds: half_second.wav 0.5 s mono 16-bit, stereo_quarter.wav
/// 0.25 s stereo 8-bit, tone.ogg 1.25 s Vorbis, broken.ogg not a sound).
class Audio : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine::setContentRoot(kFixtures);
        log::setEcho(false);
    }
    void TearDown() override
    {
        log::setEcho(true);
        engine::setContentRoot(RAVLO_SOURCE_DIR);
    }

    /// Writes `bytes` to the file `name` in this test's own folder; its path.
    fs::path writeTemp(const std::string& name, const std::string& bytes) const
    {
        fs::path path = scratch / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    /// This test's own temporary folder, removed when the test ends.
    ScopedTempDir scratch{"audio"};
};

/// A named pipe for the disk audio driver's output: opening that device waits until drain() opens the
/// other end, which then reads everything written until the device closes. Destroy the device first.
class AudioPipe
{
  public:
    // The pipe must exist before SDL opens the path, otherwise the disk driver would create an
    // ordinary file there and nothing would wait. path() already works here because folder_ is a
    // member and is built before this body runs.
    AudioPipe() { mkfifo(path().c_str(), 0600); }
    ~AudioPipe()
    {
        // The reader ends only when the writing side has closed, so this join would wait forever
        // while a device still held the pipe. Without a drain() call there is no thread and
        // nothing to join.
        if (reader_.joinable())
            reader_.join();
    }
    AudioPipe(const AudioPipe&) = delete;
    AudioPipe& operator=(const AudioPipe&) = delete;

    fs::path path() const { return folder_ / "out.raw"; }

    void drain()
    {
        // The path is copied into the thread, so the lambda uses no member of this object while it
        // runs.
        reader_ = std::thread(
            [file = path()]
            {
                const int fd = open(file.c_str(), O_RDONLY);
                char buffer[4096];
                // read() gives 0 once the last writer has closed the pipe, which ends the loop.
                // The bytes themselves are thrown away, as only the unblocking matters.
                while (fd >= 0 && read(fd, buffer, sizeof buffer) > 0)
                {
                }
                close(fd);
            });
    }

  private:
    ScopedTempDir folder_{"audio-pipe"};
    std::thread reader_;
};

/// Sets the game time over and over until the source's clip has ended, for at most ten seconds of
/// wall time; whether it ended. A mixer device keeps a play pending until its worker has opened the
/// device and decoded the clip, so a pending play ending proves the worker got there.
bool waitUntilItEnds(engine::AudioDevice& audio, int source, double time)
{
    for (int tries = 0; tries < 1000; ++tries)
    {
        // The same time is passed on each try, so game time stands still while wall time runs. A
        // clip played on a real device therefore ends by being played out, while on a silent one
        // `time` must already lie past its end.
        audio.beginFrame(time);
        if (!audio.isPlaying(source))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TEST_F(Audio, FileLengthsFromHeaders)
{
    // A missing length becomes -1 through value_or(), which lies outside each tolerance, so "no
    // length" fails the check without dereferencing an empty optional.
    const fs::path sounds = kFixtures / "data" / "sounds";
    EXPECT_NEAR(engine::soundFileLength(sounds / "half_second.wav").value_or(-1), 0.5f, 1e-4f);
    EXPECT_NEAR(engine::soundFileLength(sounds / "stereo_quarter.wav").value_or(-1), 0.25f, 1e-3f);
    EXPECT_NEAR(engine::soundFileLength(sounds / "tone.ogg").value_or(-1), 1.25f, 1e-3f);
    EXPECT_FALSE(engine::soundFileLength(sounds / "broken.ogg"));
    EXPECT_FALSE(engine::soundFileLength(sounds / "missing.wav"));
    // An odd-sized chunk before the data is padded; a data size beyond the end of the file (a recording
    // cut short, or a streamed header) counts what is there.
    EXPECT_FLOAT_EQ(
        engine::soundFileLength(writeTemp("ravlo-padded.wav", wavBytes(1000, 1, 16, 500, 500))).value_or(-1),
        0.25f);
    // Stereo 16-bit at 1000 Hz takes 4000 bytes a second, so the 2000 bytes present last 0.5 s.
    // Believing the claimed 0xFFFFFFFF bytes would give more than a million seconds.
    EXPECT_FLOAT_EQ(
        engine::soundFileLength(writeTemp("ravlo-cut.wav", wavBytes(1000, 2, 16, 0xFFFFFFFF, 2000)))
            .value_or(-1),
        0.5f);
    // A cut-off Ogg file ends at its last complete page.
    std::ifstream in(sounds / "tone.ogg", std::ios::binary);
    std::string ogg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Dropping 10 bytes leaves the last page incomplete, so its end position no longer counts and
    // the length must come from an earlier page. Cutting to 40 bytes, further down, leaves not
    // even the first page whole, so there is no length at all.
    std::optional<float> cut =
        engine::soundFileLength(writeTemp("ravlo-cut.ogg", ogg.substr(0, ogg.size() - 10)));
    ASSERT_TRUE(cut);
    EXPECT_LT(*cut, 1.25f);
    EXPECT_FALSE(engine::soundFileLength(writeTemp("ravlo-header.ogg", ogg.substr(0, 40))));
}

TEST_F(Audio, LongOggFilesAreReadAtTheirEnds)
{
    std::ifstream in(kFixtures / "data" / "sounds" / "tone.ogg", std::ios::binary);
    const std::string tone{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The search starts at 1 to step over the marker at byte 0, so `setup` is the start of the
    // second page and `last` the start of the final one. The pages between them can be repeated
    // without touching the first page or the last.
    const size_t setup = tone.find("OggS", 1), last = tone.rfind("OggS");
    std::string longTone = tone.substr(0, last);
    for (int i = 0; i < 8; ++i)
        longTone += tone.substr(setup, last - setup); // intact pages of granule 0 in the middle
    const size_t longLast = longTone.size();
    longTone += tone.substr(last);
    std::string flipped = longTone;
    // Byte 30 lies behind the fixed 27-byte page header, so the marker and the end position stay
    // readable and only the checksum shows the damage.
    flipped[longLast + 30] ^= 0x10;

    struct Case
    {
        const char* label;
        std::string bytes;
        float seconds;
        std::string note;
    };
    // The damaged case expects a length of 0 and not a missing one: without its last page the file
    // ends on pages of granule 0, and 0 samples last 0 s. Its note must name `longLast`, the
    // offset at which that page begins.
    const Case cases[] = {
        {"the last page at the end", longTone, 1.25f, ""},
        {"junk after the last page, read whole", longTone + std::string(40000, 'x'), 1.25f, ""},
        {"a damaged last page", flipped, 0.0f, "damaged page at byte " + std::to_string(longLast)},
    };
    for (const Case& c : cases)
    {
        std::string note;
        std::optional<float> length = engine::soundFileLength(writeTemp("ravlo-long.ogg", c.bytes), &note);
        ASSERT_TRUE(length) << c.label;
        EXPECT_NEAR(*length, c.seconds, 1e-3f) << c.label;
        EXPECT_EQ(note.empty(), c.note.empty()) << c.label << ": " << note;
        // Searching for an empty string succeeds at position 0, so for the first two cases this
        // line proves nothing and the comparison of empty() above does the work.
        EXPECT_NE(note.find(c.note), std::string::npos) << c.label << ": " << note;
    }
}

/// A WAV header of another format (not PCM) with a fact chunk, then `actual` bytes of data.
std::string compressedWav(std::uint32_t rate, std::uint32_t byteRate, std::optional<std::uint32_t> fact,
                          size_t actual)
{
    // In order: format tag 2, one channel, the sample rate, the byte rate, a block size of 0 and 4
    // bits per sample. Rate and byte rate come from the caller, so either can contradict the
    // amount of data.
    std::string fmt = le(2, 2) + le(1, 2) + le(rate, 4) + le(byteRate, 4) + le(0, 2) + le(4, 2);
    std::string factChunk = fact ? "fact" + le(4, 4) + le(*fact, 4) : "";
    // The RIFF size stays 0, so a reader has to walk the chunks by their own sizes to reach the
    // data. The data size is truthful, which leaves the fact chunk or the byte rate as the only
    // lie.
    return "RIFF" + le(0, 4) + "WAVE" + "fmt " + le(16, 4) + fmt + factChunk + "data" +
           le(static_cast<std::uint32_t>(actual), 4) + std::string(actual, '\0');
}

TEST_F(Audio, DamagedAndLyingSoundFilesGiveNoLength)
{
    std::ifstream in(kFixtures / "data" / "sounds" / "tone.ogg", std::ios::binary);
    const std::string tone{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const size_t lastPage = tone.rfind("OggS");
    const size_t firstBody = 28; // the one-packet first page: 27 header bytes, one lacing value
    // Overwrites as many bytes as it is given, so page offsets stay valid. Resealing recomputes
    // the checksum of the first page for a position before `lastPage` and of the last page
    // otherwise, so an edit that is resealed must lie in one of those two.
    auto edited = [&](size_t at, const std::string& bytes, bool reseal)
    {
        std::string ogg = tone;
        ogg.replace(at, bytes.size(), bytes);
        if (reseal)
            resealOggPage(ogg, at < lastPage ? 0 : lastPage);
        return ogg;
    };
    const std::string seventyTwoDays = le(0x2A9A2000u, 4) + le(0x40, 4); // 2.7e11 samples at 44.1 kHz
    const std::string fifo = (scratch / "ravlo-voice.fifo").string();
    // Nothing opens the other end of this FIFO, so code that simply opened it for reading would
    // hang the test. The file type has to be checked first.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path huge = scratch / "ravlo-huge.wav";
    std::ofstream(huge, std::ios::binary) << wavBytes(44100, 1, 16, 0, 0);
    // The file starts with a valid WAV header and is stretched to one byte over the limit, so its
    // size is the reason for the refusal.
    fs::resize_file(huge, engine::kMaxSoundFileBytes + 1);

    struct Case
    {
        const char* label;
        fs::path file;
        const char* problem;
    };
    // The same 1 Hz edit appears twice: resealed, it passes the checksum and must fail on the
    // rate; unsealed, the page itself is rejected. Offset 6 of an Ogg page holds the granule
    // position, and offset 12 of the Vorbis identification packet the sample rate. For the WAV
    // pair, 100 bytes at a byte rate of 1 would claim 100 s, though at 4 bits a sample they hold
    // 200 samples, or 0.025 s at 8000 Hz.
    const Case cases[] = {
        {"a granule position that lies, resealed",
         writeTemp("ravlo-lying.ogg", edited(lastPage + 6, seventyTwoDays, true)),
         "more than its size can hold"},
        {"a sample rate of 1 Hz, resealed",
         writeTemp("ravlo-rate.ogg", edited(firstBody + 12, le(1, 4), true)), "sample rate 1 Hz"},
        {"a damaged identification page",
         writeTemp("ravlo-head.ogg", edited(firstBody + 12, le(1, 4), false)),
         "no intact Vorbis or Opus header"},
        {"a WAV at 1 Hz", writeTemp("ravlo-rate.wav", wavBytes(1, 1, 16, 2000, 2000)), "sample rate 1 Hz"},
        {"a WAV whose fact chunk lies",
         writeTemp("ravlo-fact.wav", compressedWav(8000, 4000, 0xFFFFFFF0u, 100)), "more than its size"},
        {"a WAV whose byte rate lies", writeTemp("ravlo-byterate.wav", compressedWav(8000, 1, {}, 100)),
         "more than its size"},
        {"a FIFO", fifo, "not a regular file"},
        {"a device", "/dev/zero", "not a regular file"},
        {"a file over the size limit", huge, "larger than 32 MiB"},
    };
    for (const Case& c : cases)
    {
        std::string problem;
        EXPECT_FALSE(engine::soundFileLength(c.file, &problem)) << c.label;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.label << ": " << problem;
    }

    // A flipped bit in the last page drops that page only: the length ends at the page before, with a
    // note of the damage.
    std::string flipped = tone;
    flipped[lastPage + 30] ^= 0x10;
    std::string note;
    std::optional<float> shorter = engine::soundFileLength(writeTemp("ravlo-flipped.ogg", flipped), &note);
    ASSERT_TRUE(shorter);
    EXPECT_LT(*shorter, 1.25f);
    EXPECT_NE(note.find("damaged page at byte " + std::to_string(lastPage)), std::string::npos) << note;
}

TEST_F(Audio, WaitsOnAClipAreCut)
{
    auto clip = std::make_shared<engine::AudioClipData>();
    clip->name = "long_voice";
    clip->length = 6000000;
    log::Capture capture;
    EXPECT_FLOAT_EQ(engine::clipWait(clip), engine::kLongestClipWait);
    EXPECT_TRUE(capture.contains("\"long_voice\" claims 6000000 s")) << capture.lines().size();
    // The test keeps its own pointer to the clip data, so it can change the length between calls.
    // Neither this ordinary length nor the null clip may log, which is why one line is still the
    // total at the end.
    clip->length = 1.5f;
    EXPECT_FLOAT_EQ(engine::clipWait(clip), 1.5f);
    EXPECT_FLOAT_EQ(engine::clipWait(nullptr), 0);
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST_F(Audio, HeadlessLoadsCachesAndReportsMissingClips)
{
    auto audio = engine::createHeadlessAudio();
    engine::AudioClip wav = audio->load("half_second");
    engine::AudioClip ogg = audio->load("tone");
    ASSERT_TRUE(wav && ogg);
    EXPECT_EQ(wav->name, "half_second");
    EXPECT_NEAR(wav->length, 0.5f, 1e-4f);
    EXPECT_NEAR(ogg->length, 1.25f, 1e-3f);
    // Comparing the pointers shows that a second load hands back the same clip object and not an
    // equal copy.
    EXPECT_EQ(audio->load("tone"), ogg);

    // Three ways to fail: no such file, a file that is not a sound, and a name that climbs out of
    // the sounds folder. The capture is made anew for each name, so an error from one cannot
    // satisfy the check for the next.
    for (const char* name : {"nothing_here", "broken", "../secret"})
    {
        log::Capture capture;
        EXPECT_EQ(audio->load(name), nullptr) << name;
        ASSERT_FALSE(capture.lines().empty()) << name;
        EXPECT_TRUE(capture.lines().back().error) << name;
    }
}

TEST_F(Audio, TheRecordKeepsTheLatestEventsOnly)
{
    auto audio = engine::createHeadlessAudio();
    engine::AudioClip wav = audio->load("half_second");
    const int music = audio->newSource();
    const int sound = audio->newSource();
    audio->play(music, audio->load("tone"), true);
    // With the music's start, this makes kRecordedEvents + 6 events. The oldest six fall out, the
    // music and the one-shots at times 0 to 4, so the record begins at time 5.
    for (size_t i = 0; i < engine::kRecordedEvents + 5; ++i)
    {
        audio->beginFrame(static_cast<double>(i));
        audio->playOneShot(sound, wav, 1);
    }
    ASSERT_EQ(audio->events().size(), engine::kRecordedEvents);
    EXPECT_DOUBLE_EQ(audio->events().front().time, 5);
    EXPECT_DOUBLE_EQ(audio->events().back().time, static_cast<double>(engine::kRecordedEvents + 4));
    ASSERT_TRUE(audio->latestPlay()) << "the music's start is forgotten by the record, not by the device";
    EXPECT_EQ(audio->latestPlay()->clip, "tone");
    // After the stop there is no latest play although one-shots fill the record, so latestPlay()
    // follows current clips and not one-shots.
    audio->stop(music);
    EXPECT_FALSE(audio->latestPlay());
}

TEST_F(Audio, HeadlessOneShotsPlayTheirLengthAndStopCutsThemAll)
{
    auto audio = engine::createHeadlessAudio();
    engine::AudioClip wav = audio->load("half_second");
    engine::AudioClip ogg = audio->load("tone");
    const int music = audio->newSource();
    const int sound = audio->newSource();
    EXPECT_NE(music, sound);
    audio->setVolume(sound, 0.5f);

    // Started at 10, the clips end at 10.5 and 11.25. The checks at 10.6 and 11.3 fall between the
    // two ends and after both.
    audio->beginFrame(10);
    audio->playOneShot(sound, wav, 1);
    audio->playOneShot(sound, ogg, 0.5f);
    EXPECT_TRUE(audio->isPlaying(sound));
    EXPECT_FALSE(audio->isPlaying(music));
    audio->beginFrame(10.6);
    EXPECT_TRUE(audio->isPlaying(sound)) << "the longer one-shot still plays";
    audio->beginFrame(11.3);
    EXPECT_FALSE(audio->isPlaying(sound));

    audio->beginFrame(20);
    audio->playOneShot(sound, wav, 1);
    audio->playOneShot(sound, ogg, 1);
    audio->beginFrame(20.1);
    audio->stop(sound);
    EXPECT_FALSE(audio->isPlaying(sound));

    const auto& events = audio->events();
    // Four one-shots and one stop. Setting the volume and clips running out leave no event, and
    // the single stop covers both sounds of the source. The recorded volume is the source's times
    // the shot's, so 0.5 × 0.5 gives 0.25.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].kind, AudioEvent::Kind::PlayOneShot);
    EXPECT_EQ(events[0].clip, "half_second");
    EXPECT_FLOAT_EQ(events[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(events[1].volume, 0.25f);
    EXPECT_DOUBLE_EQ(events[1].time, 10);
    EXPECT_EQ(events[4].kind, AudioEvent::Kind::Stop);
    EXPECT_EQ(events[4].source, sound);
    EXPECT_DOUBLE_EQ(events[4].time, 20.1);
}

TEST_F(Audio, HeadlessCurrentClipEndsOrLoopsUntilStopped)
{
    auto audio = engine::createHeadlessAudio();
    engine::AudioClip wav = audio->load("half_second");
    const int music = audio->newSource();
    audio->play(music, wav, true);
    audio->beginFrame(100);
    EXPECT_TRUE(audio->isPlaying(music));
    audio->stop(music);
    EXPECT_FALSE(audio->isPlaying(music));

    audio->play(music, wav, false);
    audio->beginFrame(100.4);
    EXPECT_TRUE(audio->isPlaying(music));
    // The first play would end at 100.5; starting again at 100.4 moves the end to 100.9. That is
    // why the clip must still play at 100.8 and be over at 100.95.
    audio->play(music, wav, false); // starts again from the beginning
    audio->beginFrame(100.8);
    EXPECT_TRUE(audio->isPlaying(music));
    audio->beginFrame(100.95);
    EXPECT_FALSE(audio->isPlaying(music));
    EXPECT_EQ(audio->events().back().kind, AudioEvent::Kind::Play);
    EXPECT_DOUBLE_EQ(audio->events().back().time, 100.4);
}

TEST_F(Audio, MixerPlaysOnTheDummyDriver)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    log::Capture capture;
    auto audio = engine::createMixerAudio();
    engine::AudioClip wav = audio->load("half_second");
    engine::AudioClip ogg = audio->load("tone");
    engine::AudioClip stereo = audio->load("stereo_quarter");
    ASSERT_TRUE(wav && ogg && stereo);
    EXPECT_NEAR(wav->length, 0.5f, 1e-3f);
    EXPECT_NEAR(ogg->length, 1.25f, 1e-3f);
    EXPECT_NEAR(stereo->length, 0.25f, 1e-3f);
    EXPECT_NE(wav->backend, nullptr);
    EXPECT_EQ(audio->load("missing"), nullptr);
    EXPECT_EQ(capture.count("missing"), 1);

    const int music = audio->newSource();
    const int sound = audio->newSource();
    audio->play(music, stereo, false);
    // Waiting here proves that the worker has opened the dummy device, so the plays that follow
    // meet an open device and are not merely pending.
    ASSERT_TRUE(waitUntilItEnds(*audio, music, 0));
    EXPECT_FALSE(capture.contains("no audio device"));

    audio->play(music, ogg, true);
    audio->playOneShot(sound, ogg, 1);
    audio->playOneShot(sound, ogg, 1);
    EXPECT_TRUE(audio->isPlaying(sound));
    audio->stop(sound);
    EXPECT_FALSE(audio->isPlaying(sound));
    EXPECT_TRUE(audio->isPlaying(music)) << "stopping one source leaves the other playing";
    audio->play(music, wav, false);
    EXPECT_TRUE(audio->isPlaying(music));
    audio->stop(music);
    EXPECT_FALSE(audio->isPlaying(music));
    // Three plays, two one-shots and two stops; the natural end of the first clip is not recorded.
    EXPECT_EQ(audio->events().size(), 7u);

    // A file whose headers read well but whose samples SDL_mixer cannot decode: one error line, no sound.
    const fs::path root = scratch / "undecodable";
    fs::create_directories(root / "data" / "sounds");
    std::string bytes = wavBytes(1000, 1, 16, 500, 500);
    // Bytes 20 and 21 hold the format tag in the usual WAV layout. Rates and sizes stay intact, so
    // the length still reads as 500 / 2000 = 0.25 s while decoding fails.
    bytes[20] = bytes[21] = 0x77;
    std::ofstream(root / "data" / "sounds" / "undecodable.wav", std::ios::binary) << bytes;
    // The other root is needed only while the clip is loaded. It is put back before the clip is
    // played, so the later decoding must not depend on the current content root.
    engine::setContentRoot(root);
    engine::AudioClip undecodable = audio->load("undecodable");
    engine::setContentRoot(kFixtures);
    ASSERT_TRUE(undecodable);
    EXPECT_FLOAT_EQ(undecodable->length, 0.25f);
    audio->play(music, undecodable, true);
    EXPECT_TRUE(waitUntilItEnds(*audio, music, 0)) << "a looping clip that never decodes never plays";
    EXPECT_EQ(capture.count("Audio: cannot decode the sound clip " +
                            (root / "data" / "sounds" / "undecodable.wav").string() + ": "),
              1);
}

TEST_F(Audio, MixerWritesTheDecodedClipToTheDevice)
{
    const fs::path out = scratch / "device-out.raw";
    {
        // The inner scope destroys the device before the file is read, so its output is closed by
        // then. Both variables are set before the device is created and outlive it, as locals are
        // destroyed in reverse order.
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", out.c_str());
        auto audio = engine::createMixerAudio();
        const int source = audio->newSource();
        audio->setVolume(source, 0.5f);
        audio->play(source, audio->load("tone"), false);
        audio->beginFrame(0);
        ASSERT_TRUE(waitUntilItEnds(*audio, source, 0));
    }
    std::ifstream in(out, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<float> played(bytes.size() / sizeof(float));
    std::memcpy(played.data(), bytes.data(), played.size() * sizeof(float));

    std::string problem;
    std::ifstream toneFile(kFixtures / "data" / "sounds" / "tone.ogg", std::ios::binary);
    const std::optional<engine::Pcm> tone = engine::decodeSound(
        {std::istreambuf_iterator<char>(toneFile), std::istreambuf_iterator<char>()}, problem);
    ASSERT_TRUE(tone) << problem;
    const auto first = std::find_if(played.begin(), played.end(), [](float s) { return s != 0; });
    // Clearing the lowest bit moves an odd index back to the left channel of its stereo pair, so
    // index 7 becomes 6. Without it, a tone whose first left sample is 0 would be compared with
    // its channels swapped. If nothing was heard, `from` lands at the end and the size check below
    // fails before any comparison.
    const auto from = static_cast<size_t>(first - played.begin()) & ~size_t{1};
    const size_t wholeSecond = 2 * engine::kMixRate;
    ASSERT_GE(played.size(), from + wholeSecond) << "a second of the tone reached the device";
    size_t firstHeard = 0;
    while (tone->samples[firstHeard] == 0)
        ++firstHeard;
    // Exact equality is possible because halving a 16-bit sample and dividing it by 32768 loses
    // nothing in a float: 16384 becomes 0.25. Both sides start at the pair holding their first
    // sound, so the silence played before the clip does not shift them.
    for (size_t i = 0; i < wholeSecond; ++i)
        ASSERT_EQ(played[from + i], 0.5f * tone->samples[firstHeard - firstHeard % 2 + i] / 32768.0f) << i;
}

TEST_F(Audio, MixerPlaysAskedForBeforeTheDeviceOpenedWaitForIt)
{
    // Declared before the device, so it is destroyed after it: the device closes its end first,
    // and the pipe's reader can then finish and be joined.
    AudioPipe pipe;
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", pipe.path().c_str());
    log::Capture capture;
    auto audio = engine::createMixerAudio();
    engine::AudioClip wav = audio->load("half_second");
    engine::AudioClip ogg = audio->load("tone");
    ASSERT_TRUE(wav && ogg);
    EXPECT_NEAR(ogg->length, 1.25f, 1e-3f) << "lengths are known before the device opens";

    const int music = audio->newSource();
    const int stopped = audio->newSource();
    const int late = audio->newSource();
    audio->beginFrame(1);
    audio->play(music, wav, false);
    audio->play(stopped, ogg, true);
    audio->stop(stopped);
    audio->playOneShot(late, ogg, 1);
    EXPECT_TRUE(audio->isPlaying(music));
    EXPECT_TRUE(audio->isPlaying(late));
    EXPECT_FALSE(audio->isPlaying(stopped));
    // This second frame lets the worker start, but its open blocks because nobody reads the pipe
    // yet. The one-shot asked for at 1 runs out of patience at 1.5, while the half-second current
    // clip still counts as playing past its own length.
    audio->beginFrame(1.6);
    EXPECT_TRUE(audio->isPlaying(music)) << "a current clip waits as long as it takes";
    EXPECT_FALSE(audio->isPlaying(late)) << "a one-shot waits half a second at most";

    pipe.drain();
    EXPECT_TRUE(waitUntilItEnds(*audio, music, 1.6)) << "the waiting clip started once the device opened";
    EXPECT_FALSE(audio->isPlaying(stopped)) << "a stopped looping clip never starts";
    EXPECT_FALSE(audio->isPlaying(late));
    EXPECT_FALSE(capture.contains("no audio device"));

    // All four events carry time 1, when they were asked for, not when the device opened. The
    // one-shot that was given up adds no event of its own. The volumes are not compared.
    const AudioEvent expected[] = {
        {AudioEvent::Kind::Play, music, "half_second", 1, 1},
        {AudioEvent::Kind::Play, stopped, "tone", 1, 1},
        {AudioEvent::Kind::Stop, stopped, "", 1, 1},
        {AudioEvent::Kind::PlayOneShot, late, "tone", 1, 1},
    };
    const auto& events = audio->events();
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ(events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(events[i].source, expected[i].source) << i;
        EXPECT_EQ(events[i].clip, expected[i].clip) << i;
        EXPECT_DOUBLE_EQ(events[i].time, expected[i].time) << i;
    }
}

TEST_F(Audio, MixerDestroyedWhileStillOpeningIsClean)
{
    AudioPipe pipe;
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", pipe.path().c_str());
    auto audio = engine::createMixerAudio();
    audio->play(audio->newSource(), audio->load("tone"), true);
    audio->beginFrame(0);
    audio->beginFrame(1.0 / 60); // the second frame starts the device's worker
    // The reader has to come before the reset: the worker may be blocked opening the pipe, and a
    // destructor waiting for it would never return. Depending on timing, the reset meets the
    // worker before, during or after the open.
    pipe.drain();
    audio.reset();
}

TEST_F(Audio, MixerOpensTheDeviceOnlyFromTheSecondFrame)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "ravlo-no-such-driver");
    log::Capture capture;
    auto audio = engine::createMixerAudio();
    audio->beginFrame(0);
    // An unknown driver name makes opening fail, so a worker started too early would use this
    // pause to log its failure, and the next check would see it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(capture.count("no audio device"), 0) << "nothing probed during the first frame";
    for (int tries = 0; tries < 1000 && capture.count("no audio device") == 0; ++tries)
    {
        audio->beginFrame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Counting exactly one also shows that repeated frames do not report the missing device again.
    EXPECT_EQ(capture.count("no audio device"), 1);
}

TEST_F(Audio, WithoutADeviceTheGameRunsSilentlyAndKnowsLengths)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "ravlo-no-such-driver");
    log::Capture capture;
    auto audio = engine::createMixerAudio();
    ASSERT_NE(audio, nullptr);
    engine::AudioClip ogg = audio->load("tone");
    ASSERT_TRUE(ogg);
    EXPECT_NEAR(ogg->length, 1.25f, 1e-3f);
    const int source = audio->newSource();
    audio->beginFrame(3);
    audio->play(source, ogg, false);
    // Played at 3, the clip of 1.25 s ends at 4.25, so a game time of 4.5 is past its end once the
    // device has given up.
    ASSERT_TRUE(waitUntilItEnds(*audio, source, 4.5)) << "once the device gave up, clips end in game time";
    EXPECT_EQ(capture.count("Audio: no audio device, running silently"), 1);
    EXPECT_EQ(capture.lines().size(), 1u);

    audio->beginFrame(5);
    audio->playOneShot(source, ogg, 1);
    // The one-shot from time 5 would end at 6.25, so at 6 it is still playing and the stop below
    // really cuts it short.
    audio->beginFrame(6);
    EXPECT_TRUE(audio->isPlaying(source)) << "a one-shot plays its length";
    audio->stop(source);
    EXPECT_FALSE(audio->isPlaying(source));
    ASSERT_EQ(audio->events().size(), 3u);
    EXPECT_DOUBLE_EQ(audio->events()[0].time, 3);
    EXPECT_DOUBLE_EQ(audio->events()[1].time, 5);
    EXPECT_EQ(capture.lines().size(), 1u);
}
