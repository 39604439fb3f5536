/*
 * Checks sound mixing, decoding and music streaming down to single samples. Small helpers build
 * clips with known samples, load real ones from disk and pull frames out of a mixer. Each mix call
 * moves the voices on, so the order and length of the pulls decide which frame a later check sees.
 * For music, a piece decoded whole serves as the reference for what a MusicStream passes to the
 * mixer through its ring. A stream gives sound only after fill has run, so the streaming tests
 * fill before each mix, except where they check a dry ring.
 */
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/platform/sdl/MusicStream.h"
#include "engine/platform/sdl/SoundDecoder.h"
#include "engine/platform/sdl/VoiceMixer.h"
#include "engine/services/SoundFile.h"
#include "sound_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using engine::kRampFrames;
using engine::MusicStream;
using engine::Pcm;
using engine::VoiceMixer;

namespace
{

// Has to be the folder that holds both data and tests, since the music and the fixtures are looked
// up below it.
const fs::path kRoot = RAVLO_SOURCE_DIR;

/// `frames` frames whose left sample is `left` and right sample `right`.
Pcm constant(size_t frames, std::int16_t left, std::int16_t right)
{
    // Samples are interleaved left, right, so a clip of n frames holds 2n values.
    Pcm pcm;
    pcm.samples.reserve(2 * frames);
    for (size_t i = 0; i < frames; ++i)
    {
        pcm.samples.push_back(left);
        pcm.samples.push_back(right);
    }
    return pcm;
}

/// Frame i holds step × (i + 1) on both sides.
Pcm counting(size_t frames, int step = 1000)
{
    // The product is narrowed to 16 bits, so step × frames must stay within 32767: 32 frames at
    // the default step, or 1000 frames at step 10 with a top value of 10000.
    Pcm pcm;
    for (size_t i = 0; i < frames; ++i)
        pcm.samples.insert(pcm.samples.end(), 2, static_cast<std::int16_t>(step * static_cast<int>(i + 1)));
    return pcm;
}

/// The left samples of the next `frames` frames, in units of 1/32768.
std::vector<float> pull(VoiceMixer& mixer, size_t frames)
{
    // The mixer writes interleaved floats where 1.0 is full scale. Scaling by 32768, a power of
    // two, brings back the clip's own units without rounding, so a sample of 16384 is mixed as 0.5
    // and reads as 16384 again.
    std::vector<float> out(2 * frames);
    mixer.mix(out.data(), frames);
    std::vector<float> left;
    for (size_t i = 0; i < frames; ++i)
        left.push_back(out[2 * i] * 32768);
    return left;
}

std::string fileBytes(const fs::path& file)
{
    // A file that cannot be read gives empty text, which the decoder then refuses with a reason,
    // so a missing file shows up as a failed decode.
    return engine::readRegularFile(file, engine::kMaxSoundFileBytes).value_or("");
}

/// The decoded file, failing the test when it does not decode.
Pcm decoded(const fs::path& file)
{
    std::string problem;
    std::optional<Pcm> pcm = engine::decodeSound(fileBytes(file), problem);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. The
    // caller goes on with an empty clip.
    EXPECT_TRUE(pcm) << file << ": " << problem;
    return pcm.value_or(Pcm{});
}

/// Writes interleaved stereo float frames as a 32-bit float WAV at the mix rate.
void writeWav(const fs::path& file, const std::vector<float>& frames)
{
    using sound_files::le;
    const auto bytes = static_cast<std::uint32_t>(frames.size() * sizeof(float));
    std::ofstream out(file, std::ios::binary);
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the fmt chunk, 8 of the data
    // chunk's header and then the samples, hence 36 + bytes. A frame is two 4-byte floats, which
    // gives the 8 in the byte rate and the frame size.
    out << "RIFF" << le(36 + bytes, 4) << "WAVE"
        << "fmt " << le(16, 4) << le(3, 2) << le(2, 2) << le(engine::kMixRate, 4)
        << le(engine::kMixRate * 8, 4) << le(8, 2) << le(32, 2) << "data" << le(bytes, 4);
    out.write(reinterpret_cast<const char*>(frames.data()), bytes);
}

} // namespace

TEST(VoiceMixer, SumsEndsAndLoopsVoices)
{
    // As fractions of full scale the two clips are 0.5 and 0.75. Together they make 1.25, which
    // clamps to 1.0, read as 32768. When the shorter clip ends after three frames, 24576 is left.
    const Pcm half = constant(3, 16384, -16384);
    const Pcm threeQuarters = constant(8, 24576, -24576);
    const Pcm count = counting(3);
    struct Case
    {
        const char* label;
        std::function<void(VoiceMixer&)> start;
        std::vector<float> left;
    };
    // The expected lists also fix that a start volume holds from the first frame, without a ramp:
    // 16384 at 0.5 is 8192 at once. The last case adds 16384 to a counting loop, so 17384 is 1000
    // + 16384.
    const Case cases[] = {
        {"a clip ending mid-buffer",
         [&](VoiceMixer& m) { m.start(half, 1, false); },
         {16384, 16384, 16384, 0, 0}},
        {"two voices summed and clamped",
         [&](VoiceMixer& m)
         {
             m.start(half, 1, false);
             m.start(threeQuarters, 1, false);
         },
         {32768, 32768, 32768, 24576, 24576}},
        {"a voice at half volume",
         [&](VoiceMixer& m) { m.start(half, 0.5f, false); },
         {8192, 8192, 8192, 0, 0}},
        {"a loop goes on at its first frame",
         [&](VoiceMixer& m) { m.start(count, 1, true); },
         {1000, 2000, 3000, 1000, 2000, 3000, 1000}},
        {"a clip played once on top of a loop",
         [&](VoiceMixer& m)
         {
             m.start(count, 1, true);
             m.start(half, 1, false);
         },
         {17384, 18384, 19384, 1000, 2000}},
    };
    for (const Case& c : cases)
    {
        // Each case needs its own mixer, or voices left from the case before would be summed in.
        VoiceMixer mixer;
        c.start(mixer);
        EXPECT_EQ(pull(mixer, c.left.size()), c.left) << c.label;
    }

    VoiceMixer mixer;
    std::vector<float> out(2 * 2);
    mixer.start(half, 1, false);
    mixer.start(threeQuarters, 1, false);
    mixer.mix(out.data(), 2);
    EXPECT_EQ(out[1], -1.0f) << "the right side clamps too";
}

TEST(VoiceMixer, LevelsMoveOnARamp)
{
    // The clip is constant and looped, so a change in the output can come only from the voice's
    // level.
    const Pcm loud = constant(4 * kRampFrames, 16384, 16384);
    VoiceMixer mixer;
    const VoiceMixer::Voice voice = mixer.start(loud, 1, true);
    mixer.setVolume(voice, 0.5f);
    // Half the way down takes half a ramp, one even step a frame.
    std::vector<float> fade = pull(mixer, kRampFrames / 2);
    // Each frame lowers the level by 1/kRampFrames of full volume, counting from the first: the
    // last one here, i = kRampFrames/2 - 1, reaches 16384 × 0.5 = 8192. The next pull checks that
    // it stays there.
    for (size_t i = 0; i < fade.size(); ++i)
        EXPECT_NEAR(fade[i], 16384 * (1 - float(i + 1) / kRampFrames), 1) << "frame " << i;
    EXPECT_EQ(pull(mixer, 1).front(), 8192);

    mixer.stop(voice);
    // The voice stops counting as playing at once, although the mixer still renders its fade in
    // the pull below.
    EXPECT_FALSE(mixer.playing(voice)) << "a stopped voice no longer counts";
    std::vector<float> release = pull(mixer, kRampFrames + 1);
    EXPECT_GT(release.front(), 0) << "it fades out instead of stopping on a click";
    EXPECT_EQ(release.back(), 0);
    EXPECT_EQ(pull(mixer, 4), std::vector<float>(4, 0));

    // Starting exactly kMixVoices voices works only if the stopped one gave up its place. An id of
    // 0 means that a start was refused.
    std::vector<VoiceMixer::Voice> voices;
    for (int i = 0; i < engine::kMixVoices; ++i)
        voices.push_back(mixer.start(loud, 1, false));
    EXPECT_EQ(std::count(voices.begin(), voices.end(), 0u), 0) << "the stopped voice's place is free again";
    EXPECT_EQ(mixer.start(loud, 1, false), 0u) << "beyond every voice a start is dropped";
    // The place is used again but its id is not, so a caller that kept the old id cannot reach the
    // new voice by mistake.
    EXPECT_FALSE(mixer.playing(voice)) << "an old id never names a new voice";
}

TEST(VoiceMixer, APauseHoldsEveryVoiceWhereItIs)
{
    // Frame i holds 10 × (i + 1), so a sample at full level tells how far the voice has moved. The
    // clip has to be longer than the 10 + 2 × kRampFrames + 1 frames played here.
    const Pcm count = counting(1000, 10);
    VoiceMixer mixer;
    const VoiceMixer::Voice voice = mixer.start(count, 1, false);
    pull(mixer, 10);
    mixer.setPaused(true);
    // The 50 frames beyond the ramp, and the 100 pulled next, must not move the voice. If they
    // did, the final sample would be 1500 too high, far outside its tolerance of 20, which is two
    // frames.
    std::vector<float> fading = pull(mixer, kRampFrames + 50);
    EXPECT_GT(fading.front(), 0);
    EXPECT_EQ(fading.back(), 0);
    EXPECT_EQ(pull(mixer, 100), std::vector<float>(100, 0)) << "silence while paused";
    EXPECT_TRUE(mixer.playing(voice));

    mixer.setPaused(false);
    std::vector<float> resumed = pull(mixer, kRampFrames + 1);
    // The voice moved on only while the pause faded (one ramp), then the resume's ramp.
    EXPECT_NEAR(resumed.back(), 10.0f * (10 + 2 * kRampFrames + 1), 20);
}

TEST(SoundDecoder, DecodesTheGamesClipsAndRefusesDamagedOnes)
{
    const fs::path music = kRoot / "data" / "music" / "room1.ogg";
    const Pcm piece = decoded(music);
    const float seconds = engine::soundFileLength(music).value_or(0);
    // The length is read from the file separately from decoding, so the two must agree to the
    // frame.
    EXPECT_EQ(piece.frames(), static_cast<size_t>(std::lround(seconds * engine::kMixRate)));
    double energy = 0;
    // The root mean square over both sides catches a decode that has the right length but is
    // silent or nearly so.
    for (std::int16_t s : piece.samples)
        energy += double(s) * s;
    EXPECT_GT(std::sqrt(energy / double(piece.samples.size())), 1000) << "the music is heard";

    const fs::path fixtures = kRoot / "tests" / "fixtures" / "data" / "sounds";
    EXPECT_NEAR(double(decoded(fixtures / "tone.ogg").frames()), 1.25 * engine::kMixRate, 64)
        << "mono 22 050 Hz is converted";
    EXPECT_NEAR(double(decoded(fixtures / "stereo_quarter.wav").frames()), 0.25 * engine::kMixRate, 64)
        << "8-bit 11 025 Hz WAV is converted";

    const std::string tone = fileBytes(fixtures / "tone.ogg");
    // Bytes 20 and 21 of the header hold the WAV format tag. The rest still looks like a WAV file,
    // so it has to be refused for its format and not as an unknown kind of file.
    std::string undecodableWav = sound_files::wavBytes(1000, 1, 16, 500, 500);
    undecodableWav[20] = undecodableWav[21] = 0x77;
    std::string scrambled = tone;
    // Every seventh byte from 200 on is inverted and the start of the file is left as it was. The
    // result may decode in part or not at all, and the checks below accept both.
    for (size_t i = 200; i < scrambled.size(); i += 7)
        scrambled[i] = static_cast<char>(~scrambled[i]);
    struct Case
    {
        const char* label;
        std::string bytes;
        // A fragment of the expected message. An empty one matches any text, so the separate check
        // that the problem is not empty is what counts for that case.
        const char* problem;
    };
    const Case cases[] = {
        {"not a sound", fileBytes(fixtures / "broken.ogg"), "not a WAV or Ogg file"},
        {"an Ogg file cut inside its headers", tone.substr(0, 40), "not an intact Ogg Vorbis stream"},
        {"a WAV of an unknown format", undecodableWav, ""},
        {"nothing", "", "not a WAV or Ogg file"},
    };
    for (const Case& c : cases)
    {
        std::string problem;
        EXPECT_FALSE(engine::decodeSound(c.bytes, problem)) << c.label;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.label << ": " << problem;
        EXPECT_FALSE(problem.empty()) << c.label;
    }
    std::string problem;
    std::optional<Pcm> damaged = engine::decodeSound(scrambled, problem);
    EXPECT_TRUE(damaged || !problem.empty()) << "damaged pages are skipped or refused, never made up";
    // Damage must not add sound: at most the 1.25 seconds of the whole clip, with the same 64
    // frames of slack. A refused file counts as zero frames.
    EXPECT_LE(damaged.value_or(Pcm{}).frames(), size_t(1.25 * engine::kMixRate) + 64);
}

// What the child hears: a piece of music looped past its seam with a clip on top, rendered buffer by
// buffer as the device pulls it. Set RAVLO_MIX_WAV to a file name to keep it and listen.
TEST(SoundDecoder, TheMixedMusicIsTheDecodedPieceWithoutAClickAtTheSeam)
{
    const Pcm piece = decoded(kRoot / "data" / "music" / "room2.ogg");
    const Pcm pop = decoded(kRoot / "data" / "sounds" / "pop.ogg");
    ASSERT_GT(piece.frames(), size_t{engine::kMixRate});
    const size_t seam = piece.frames();
    const size_t total = seam + 2 * engine::kMixRate;
    // The clip starts one second after the seam, which leaves a stretch of the second pass with
    // nothing on top to compare exactly.
    const size_t popAt = seam + engine::kMixRate;
    VoiceMixer mixer;
    mixer.start(piece, 0.5f, true);
    std::vector<float> out(2 * total);
    constexpr size_t kBuffer = 1024;
    for (size_t at = 0; at < total; at += kBuffer)
    {
        // A voice starts at the next frame mixed, so the buffer holding popAt is mixed in two
        // parts with the start between them. Their lengths add up to the usual buffer.
        if (popAt >= at && popAt < at + kBuffer)
        {
            mixer.mix(&out[2 * at], popAt - at);
            mixer.start(pop, 1, false);
            mixer.mix(&out[2 * popAt], std::min(kBuffer, total - at) - (popAt - at));
            continue;
        }
        mixer.mix(&out[2 * at], std::min(kBuffer, total - at));
    }
    if (const char* keep = std::getenv("RAVLO_MIX_WAV"))
        writeWav(keep, out);

    // The modulo wraps a frame past the end back to the start of the piece: frame seam + 5 is
    // compared with frame 5.
    auto expected = [&](size_t frame, int side)
    { return 0.5f * piece.samples[2 * (frame % seam) + static_cast<size_t>(side)] / 32768.0f; };
    for (size_t frame = 0; frame < popAt; ++frame)
        for (int side = 0; side < 2; ++side)
            ASSERT_EQ(out[2 * frame + static_cast<size_t>(side)], expected(frame, side)) << frame;
    // The largest jump between neighbouring left samples inside the piece is the yardstick: a jump
    // from its last frame to its first that is no larger does not stand out as a click.
    float largestStep = 0;
    for (size_t frame = 1; frame < seam; ++frame)
        largestStep = std::max(largestStep, std::abs(out[2 * frame] - out[2 * frame - 2]));
    EXPECT_LE(std::abs(out[2 * seam] - out[2 * seam - 2]), largestStep)
        << "the seam steps no more than the piece";
    // Two places are measured because the clip's wave may cross zero at one of them; a difference
    // at either is enough.
    const float popPeak = std::abs(out[2 * (popAt + 200)] - expected(popAt + 200, 0));
    EXPECT_GT(popPeak + std::abs(out[2 * (popAt + 400)] - expected(popAt + 400, 0)), 0)
        << "the clip is on top";
}

/// Mixes `frames` frames of the mixer `buffer` frames at a time, filling the stream before each buffer as
/// the audio worker does.
std::vector<float> pullStreamed(VoiceMixer& mixer, MusicStream& stream, size_t frames, size_t buffer = 1024)
{
    std::vector<float> out(2 * frames);
    for (size_t at = 0; at < frames; at += buffer)
    {
        // One fill has to leave enough in the ring for the whole buffer, or the voice would run
        // dry in the middle of it.
        stream.fill();
        mixer.mix(&out[2 * at], std::min(buffer, frames - at));
    }
    return out;
}

std::shared_ptr<const std::string> sharedBytes(const fs::path& file)
{
    // Shared ownership keeps the encoded bytes alive for a stream that decodes them a part at a
    // time.
    return std::make_shared<const std::string>(fileBytes(file));
}

// Streamed music is the piece decoded whole, sample for sample, across its loop seam; before the worker
// has decoded anything the voice is silent and waits, rather than playing what the ring held.
TEST(MusicStream, PlaysTheDecodedPieceAcrossItsSeamAndWaitsInSilenceWhenDry)
{
    const fs::path file = kRoot / "data" / "music" / "room2.ogg";
    const Pcm piece = decoded(file);
    MusicStream stream(sharedBytes(file), file.string(), true);
    VoiceMixer mixer;
    const VoiceMixer::Voice voice = mixer.start(stream.ring(), 0.5f);
    // Nothing has filled the ring yet. The voice must give zeros and stay in play without moving
    // on, so that the comparison below still begins at the piece's first frame.
    const std::vector<float> dry = pull(mixer, 700);
    EXPECT_TRUE(std::all_of(dry.begin(), dry.end(), [](float s) { return s == 0; }));
    EXPECT_TRUE(mixer.playing(voice));

    const size_t seam = piece.frames();
    const std::vector<float> out = pullStreamed(mixer, stream, seam + engine::kMixRate);
    for (size_t frame = 0; frame < seam + engine::kMixRate; ++frame)
        for (size_t side = 0; side < 2; ++side)
            ASSERT_EQ(out[2 * frame + side], 0.5f * piece.samples[2 * (frame % seam) + side] / 32768.0f)
                << frame;

    mixer.stop(voice);
    // The ring is let go only when the fade has been mixed, so a whole ramp has to be pulled
    // before the voice stops sounding.
    pull(mixer, kRampFrames + 1);
    EXPECT_FALSE(mixer.sounding(voice)) << "a stopped stream fades out and lets its ring go";
}

// A piece whose second link is another kind of stream (here a mono 22 050 Hz clip chained after the music):
// the music plays to its last frame, one error line says why it stops, and then the voice ends in silence.
TEST(MusicStream, ADamagedStreamGoesQuietAfterItsLastGoodFrame)
{
    const fs::path music = kRoot / "data" / "music" / "chooser.ogg";
    const Pcm piece = decoded(music);
    // Ogg streams may be chained by joining their bytes, so the result is well formed but changes
    // its rate and channels at the join.
    auto chained = std::make_shared<const std::string>(
        fileBytes(music) + fileBytes(kRoot / "tests" / "fixtures" / "data" / "sounds" / "tone.ogg"));
    EXPECT_TRUE(MusicStream::playable(fileBytes(music)));
    EXPECT_FALSE(MusicStream::playable(*chained));
    EXPECT_FALSE(
        MusicStream::playable(fileBytes(kRoot / "tests" / "fixtures" / "data" / "sounds" / "tone.ogg")))
        << "22 050 Hz";

    // The capture has to be in place before the stream decodes, or the error line could be missed.
    engine::log::Capture capture;
    MusicStream stream(chained, "chained.ogg", true);
    VoiceMixer mixer;
    const VoiceMixer::Voice voice = mixer.start(stream.ring(), 1);
    // The stream is set to loop, yet it must end at the bad link and not go back to the start; the
    // extra 4096 frames show the silence.
    const std::vector<float> out = pullStreamed(mixer, stream, piece.frames() + 4096, 4096);
    EXPECT_FALSE(mixer.sounding(voice));
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i < piece.samples.size() ? piece.samples[i] / 32768.0f : 0.0f) << i;
    // Exactly one line, although the stream is filled again for each buffer.
    EXPECT_EQ(
        capture.count("Audio: the music chained.ogg stops part way: its rate or channels change part way"),
        1);
}
