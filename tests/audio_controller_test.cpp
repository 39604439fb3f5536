// The music and sound player: the on/off switches and their stored values, the two sources, clip
// indices, and the one persistent instance that survives scene loads.
#include "Scripts/AudioController.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/headless/HeadlessAudio.h"
#include "engine/headless/MemoryPreferenceStore.h"
#include "engine/services/Audio.h"
#include "engine/services/Preferences.h"

#include <gtest/gtest.h>

using namespace engine;

namespace
{

constexpr float kFrame = 1.0f / 60.0f;

// Runs the controller in a world with a headless audio device that records events and a preference
// store held in memory. Loading either scene builds one controller and appends it to made, and the
// tests then judge behaviour by the recorded events. AudioController::instance is static, so it is
// shared across worlds and not reset by a new fixture.
class AudioControllerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Set before any scene is built, since building one loads clips.
        setContentRoot(RAVLO_SOURCE_DIR);
        world.setService<AudioDevice>(createHeadlessAudio());
        world.setService<PreferenceStore>(std::make_unique<MemoryPreferenceStore>());
        world.setBuildOrder({"First", "Second"});
        world.setSceneBuilder(
            [this](World& w, const std::string&)
            {
                // The scene name is ignored: "First" and "Second" build the same object, so made
                // lists the controllers in load order.
                made.push_back(makeController(w));
                return true;
            });
    }

    /// An "AudioController" object as the scenes make it: music source first (volume 0.6), then sounds.
    AudioController* makeController(World& w, bool persistent = true)
    {
        GameObject* object = w.createObject("AudioController");
        auto* music = object->addComponent<AudioSource>();
        music->volume = 0.6f;
        music->loop = true;
        object->addComponent<AudioSource>();
        // Filled in before it is attached, because the role is claimed during attach: the last
        // test sees the new instance without running a frame. Setting isPersistant afterwards
        // would be too late.
        auto controller = std::make_unique<AudioController>();
        controller->isPersistant = persistent;
        AudioDevice& audio = *w.service<AudioDevice>();
        // Valid music indices are 0 and 1, and sound indices 0 to 20. The out-of-range test uses
        // the first index past each list, 2 and 21. Sound 16 differs from the rest so that its
        // length can be checked.
        controller->musicList = {audio.load("chooser"), audio.load("room1")};
        for (int i = 0; i < 21; ++i)
            controller->soundList.push_back(audio.load(i == 16 ? "mom_voice" : "pop"));
        return static_cast<AudioController*>(object->attach(std::move(controller)));
    }

    // loadSceneNow has run the builder by the time it returns, so made has a first entry. The
    // frame that follows lets the controller settle before a test uses it.
    AudioController* start()
    {
        world.loadSceneNow("First");
        world.step(kFrame);
        return made.front();
    }

    // Covers everything recorded since the device was created, not just since the last call, so
    // tests compare running totals.
    std::vector<AudioEvent> events(AudioEvent::Kind kind)
    {
        std::vector<AudioEvent> matching;
        for (const AudioEvent& event : world.service<AudioDevice>()->events())
            if (event.kind == kind)
                matching.push_back(event);
        return matching;
    }

    World world;
    // Holds plain pointers and owns nothing. An entry whose controller has removed itself must not
    // be followed; the second-scene test reads only the size and keeps using the first.
    std::vector<AudioController*> made;
};

} // namespace

// Nothing is stored yet, so both switches fall back to 1. Music shows up as Play and sounds as
// PlayOneShot, which lets the two be counted apart.
TEST_F(AudioControllerTest, FirstRunHasMusicAndSoundsOn)
{
    AudioController* controller = start();
    EXPECT_EQ(controller->musicState(), 1);
    EXPECT_EQ(controller->soundState(), 1);
    controller->playMusicClip(0, 1);
    controller->playSoundClip(4, 1);
    EXPECT_EQ(events(AudioEvent::Kind::Play).size(), 1u);
    EXPECT_EQ(events(AudioEvent::Kind::PlayOneShot).size(), 1u);
}

TEST_F(AudioControllerTest, StoredSwitchesOnlyOneMeansOn)
{
    struct Case
    {
        int music, sound;
        bool musicPlays, soundPlays;
    };
    // 2 and -1 stand for stored values that are neither 0 nor 1, and both must count as off.
    for (Case c : {Case{1, 0, true, false}, Case{2, 1, false, true}, Case{0, -1, false, false}})
    {
        // Each case needs its own world: the values must be stored before the controller exists,
        // and the event list must start empty.
        World fresh;
        fresh.setService<AudioDevice>(createHeadlessAudio());
        fresh.setService<PreferenceStore>(std::make_unique<MemoryPreferenceStore>());
        fresh.service<PreferenceStore>()->setInt("musicState", c.music);
        fresh.service<PreferenceStore>()->setInt("soundState", c.sound);
        AudioController* controller = makeController(fresh);
        fresh.step(kFrame);
        controller->playMusicClip(1, 1);
        controller->playSoundClip(15, 1);
        const auto& played = fresh.service<AudioDevice>()->events();
        // The expected total adds the two flags as numbers: 1 + 0, 0 + 1 and 0 + 0. Events of
        // every kind count, so a stray Stop would fail it as well.
        EXPECT_EQ(played.size(), static_cast<size_t>(c.musicPlays) + c.soundPlays)
            << c.music << "/" << c.sound;
        // A voice's length still times the chooser's exit with sounds off.
        EXPECT_NEAR(controller->soundList[16]->length, 1.87, 0.05);
    }
}

// The switch is written to the store at once but is consulted only when a clip is about to play.
// Play stays at 1 after the second request, and stopMusicClip still works with music off.
TEST_F(AudioControllerTest, SwitchingMusicOffLetsThePlayingMusicGoOnAndSilencesTheNext)
{
    AudioController* controller = start();
    controller->playMusicClip(0, 1);
    controller->changeMusicState(0);
    EXPECT_EQ(world.service<PreferenceStore>()->getInt("musicState"), 0);
    EXPECT_TRUE(events(AudioEvent::Kind::Stop).empty());
    controller->playMusicClip(1, 1);
    EXPECT_EQ(events(AudioEvent::Kind::Play).size(), 1u);
    controller->stopMusicClip();
    EXPECT_EQ(events(AudioEvent::Kind::Stop).size(), 1u);
}

TEST_F(AudioControllerTest, MusicPlaysAtItsSourcesOwnVolume)
{
    AudioController* controller = start();
    controller->playMusicClip(1, 0.2f);
    auto plays = events(AudioEvent::Kind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "room1");
    // The 0.2 passed in has no effect on music: the event carries the source's 0.6, not 0.2 and
    // not the product 0.12.
    EXPECT_FLOAT_EQ(plays[0].volume, 0.6f);
}

TEST_F(AudioControllerTest, TwoSoundsInOneFrameBothPlayAndOneStopCutsBoth)
{
    AudioController* controller = start();
    controller->playSoundClip(12, 1);
    controller->playSoundClip(13, 1);
    // Index 1 is the second AudioSource added by makeController, the one for sounds. Swapping the
    // order there would make this look at the music source.
    AudioSource* sounds = controller->gameObject().getComponent<AudioSource>(1);
    EXPECT_EQ(events(AudioEvent::Kind::PlayOneShot).size(), 2u);
    EXPECT_TRUE(sounds->isPlaying());
    controller->stopSoundClip();
    EXPECT_FALSE(sounds->isPlaying());
}

TEST_F(AudioControllerTest, AnIndexOutsideTheListsIsLoggedAndPlaysNothing)
{
    AudioController* controller = start();
    // Opened after start so that only messages from the three calls below are counted.
    log::Capture capture;
    controller->playSoundClip(21, 1);
    controller->playSoundClip(-1, 1);
    controller->playMusicClip(2, 1);
    EXPECT_TRUE(world.service<AudioDevice>()->events().empty());
    EXPECT_EQ(capture.count("AudioController: no clip"), 3);
}

TEST_F(AudioControllerTest, ASecondPersistentControllerRemovesItselfAndTheFirstKeepsItsState)
{
    AudioController* first = start();
    first->lastLevel = "Main";
    first->playMusicClip(0, 1);
    // loadScene only asks for the change and the next step carries it out. The two entries in made
    // prove that a second controller was built, so the single object found afterwards means it
    // removed itself.
    world.loadScene("Second");
    world.step(kFrame);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(world.findAll("AudioController").size(), 1u);
    EXPECT_EQ(AudioController::find(world), first);
    EXPECT_EQ(AudioController::instance.get(), first);
    EXPECT_EQ(first->lastLevel, "Main");
    EXPECT_TRUE(events(AudioEvent::Kind::Stop).empty());
    EXPECT_TRUE(first->gameObject().getComponent<AudioSource>(0)->isPlaying());
}

// The first controller is persistent and the second is not, so the newcomer takes over instance
// without either object being removed. Both remain in the world, and the second is not marked to
// survive a scene load.
TEST_F(AudioControllerTest, WithoutAPersistentFlagTheNewestTakesTheRole)
{
    start();
    AudioController* second = makeController(world, false);
    EXPECT_EQ(AudioController::instance.get(), second);
    EXPECT_EQ(world.findAll("AudioController").size(), 2u);
    EXPECT_FALSE(second->gameObject().persistent());
}
