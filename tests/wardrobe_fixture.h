// A wardrobe room for the wardrobe tests: the real rig and wardrobe scene parts with a camera (and its
// move controller), the audio controller, the idle hint on "MainBG" and the scene flow, loaded from a
// scratch content folder whose item lists can be replaced. Input goes through the real event system.
#pragma once

#include "Scripts/BoxAnimLeft.h"
#include "Scripts/BoxAnimRight.h"
#include "Scripts/SampleButton.h"
#include "content_copy.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/headless/HeadlessAudio.h"
#include "engine/headless/MemoryPreferenceStore.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/linux/FilePreferenceStore.h"
#include "engine/reflect/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/services/Audio.h"
#include "engine/services/Preferences.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace wardrobe_test
{

namespace fs = std::filesystem;
using engine::GameObject;
using engine::PointerInput;
using engine::SpriteRenderer;
using engine::UiImage;
using engine::Vec2;
using engine::Vec3;

constexpr float kFrame = 1.0f / 60;

/// Sound clip names of the scene's audio controller (scenes/parts/audio_controller.json).
inline constexpr const char* kPickUp = "pop";
inline constexpr const char* kLeftBoxSound = "box_left";
inline constexpr const char* kRightBoxSound = "box_right";

struct SceneOptions
{
    /// 0 the child, 1 the mother, negative: nothing stored.
    int player = -1;
    /// Item list texts that replace the shipped ones, by resource name.
    std::map<std::string, std::string> lists;
    /// Screen size in pixels.
    engine::Screen screen{1280, 720};
    /// The right box's frame step runs before the left box's (their order on the character object).
    bool rightBoxFirst = false;
    /// A preference file to play on (as a real start does); empty: preferences in memory.
    fs::path preferenceFile;

    static SceneOptions forPlayer(int player)
    {
        SceneOptions options;
        options.player = player;
        return options;
    }
    static SceneOptions withList(const std::string& name, const std::string& text)
    {
        SceneOptions options;
        options.lists[name] = text;
        return options;
    }
    static SceneOptions onScreen(int width, int height)
    {
        SceneOptions options;
        options.screen = {width, height};
        return options;
    }
};

class WardrobeScene
{
  public:
    explicit WardrobeScene(const SceneOptions& options = {})
    {
        engine::log::setEcho(false);
        // Links the body component's registration into the test binary.
        (void)engine::bodyTypeName(engine::BodyType::Kinematic);
        makeContent(options);
        world.setScreen(options.screen);
        world.setService<engine::AudioDevice>(engine::createHeadlessAudio());
        if (options.preferenceFile.empty())
            world.setService<engine::PreferenceStore>(std::make_unique<engine::MemoryPreferenceStore>());
        else
            world.setService<engine::PreferenceStore>(
                std::make_unique<engine::FilePreferenceStore>(options.preferenceFile));
        if (options.player >= 0)
            world.service<engine::PreferenceStore>()->setInt("Player", options.player);
        world.addSystem(std::make_unique<engine::Physics2D>());
        world.addSystem(std::make_unique<engine::EventSystem>());
        world.addSystem(std::make_unique<engine::AnimationSystem>());
        engine::buildSceneFile(world, root_ / "scenes", "WardrobeTest");
        // The room's background component shows the chosen character and hides the other.
        bool mother = options.player == 1;
        character = world.findAll(mother ? "ravlo_mom" : "ravlo").at(0);
        character->setActive(true);
        world.findAll(mother ? "ravlo" : "ravlo_mom").at(0)->setActive(false);
        left = character->getComponent<BoxAnimLeft>();
        right = character->getComponent<BoxAnimRight>();
        step();
    }
    ~WardrobeScene()
    {
        engine::setContentRoot(RAVLO_SOURCE_DIR);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
        engine::log::setEcho(true);
    }
    WardrobeScene(const WardrobeScene&) = delete;
    WardrobeScene& operator=(const WardrobeScene&) = delete;

    engine::World world;
    GameObject* character = nullptr;
    BoxAnimLeft* left = nullptr;
    BoxAnimRight* right = nullptr;

    void step(int frames = 1, float dt = kFrame)
    {
        for (int i = 0; i < frames; ++i)
            world.step(dt);
    }

    GameObject* find(const std::string& name) const { return world.find(name); }
    SpriteRenderer* area(const std::string& group) const
    {
        GameObject* object = find(group);
        return object ? object->getComponent<SpriteRenderer>() : nullptr;
    }
    SpriteRenderer* base(const std::string& group) const
    {
        GameObject* object = find(group);
        return object && object->child(0) ? object->child(0)->getComponent<SpriteRenderer>() : nullptr;
    }
    /// Whether the body area shows the worn sprite of this item name.
    bool wears(const std::string& group, const std::string& itemName) const
    {
        SpriteRenderer* renderer = area(group);
        return renderer && renderer->enabled() && renderer->spriteName() == itemName + "_yer";
    }
    GameObject* button(bool leftBox, int id) const
    {
        return find((leftBox ? "Button_" : "Button") + std::to_string(id));
    }
    UiImage* icon(bool leftBox, int id) const
    {
        GameObject* b = button(leftBox, id);
        return b && b->child(0) ? b->child(0)->getComponent<UiImage>() : nullptr;
    }
    bool inPanel(bool leftBox, int id) const
    {
        UiImage* image = icon(leftBox, id);
        return image && image->isActiveAndEnabled();
    }
    engine::Animator* cameraController() const
    {
        return find("Main Camera")->getComponent<engine::Animator>();
    }
    engine::ScrollRect* scroll(const std::string& panel) const
    {
        return find(panel)->child(1)->getComponent<engine::ScrollRect>();
    }
    int sounds(const std::string& clip)
    {
        int count = 0;
        for (const engine::AudioEvent& event : world.service<engine::AudioDevice>()->events())
            count += event.kind == engine::AudioEvent::Kind::PlayOneShot && event.clip == clip;
        return count;
    }

    /// Screen point (pixels) of a world point.
    Vec2 screenOf(Vec3 point) const { return engine::Camera::main(world)->worldToScreenPoint(point).xy(); }
    void down(Vec2 screen, int finger = 0) { world.input().push({PointerInput::Kind::Down, finger, screen}); }
    void move(Vec2 screen, int finger = 0) { world.input().push({PointerInput::Kind::Move, finger, screen}); }
    void up(Vec2 screen, int finger = 0) { world.input().push({PointerInput::Kind::Up, finger, screen}); }
    /// Finger down at a world point for one frame, then up for one frame.
    void tapWorld(Vec3 point)
    {
        down(screenOf(point));
        step();
        up(screenOf(point));
        step();
    }

  private:
    void makeContent(const SceneOptions& options)
    {
        static int serial = 0;
        root_ = fs::temp_directory_path() /
                ("ravlo-wardrobe-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        // A run stopped half-way leaves its folder behind; a later test given the same process id reuses it.
        fs::remove_all(root_);
        fs::path source = RAVLO_SOURCE_DIR;
        fs::create_directories(root_ / "data");
        fs::create_directories(root_ / "scenes");
        for (const auto& entry : fs::directory_iterator(source / "data"))
        {
            std::string stem = entry.path().stem().string();
            if (entry.path().extension() == ".xml" && options.lists.count(stem))
                continue;
            content_copy::place(entry.path(), root_ / "data" / entry.path().filename());
        }
        for (const auto& [name, text] : options.lists)
            std::ofstream(root_ / "data" / (name + ".xml")) << text;
        fs::copy(source / "scenes" / "parts", root_ / "scenes" / "parts", fs::copy_options::recursive);
        if (options.rightBoxFirst)
            for (const char* rig : {"rig_ravlo.json", "rig_mom.json"})
                swapBoxes(root_ / "scenes" / "parts" / rig);
        std::string rig = options.player == 1 ? "parts/rig_mom.json" : "parts/rig_ravlo.json";
        std::string otherCharacter = options.player == 1 ? "parts/rig_ravlo.json" : "parts/rig_mom.json";
        std::ofstream(root_ / "scenes" / "WardrobeTest.json") << R"({
  "name": "WardrobeTest",
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera"}, {"type": "Animator", "controller": "main_camera"}]},
    {"include": "parts/audio_controller.json"},
    {"name": "MainBG", "components": [{"type": "TalkScript"}]},
    {"include": ")" + rig + R"("},
    {"include": ")" + otherCharacter + R"("},
    {"name": "Flow", "id": "openScene", "components": [{"type": "OpenScene"}]},
    {"name": "main", "children": [{"include": "parts/wardrobe.json"}]}
  ]
})";
        engine::setContentRoot(root_);
    }

    /// Puts the rig's BoxAnimRight component before its BoxAnimLeft (each is one `{...},` block).
    static void swapBoxes(const fs::path& rig)
    {
        std::ifstream in(rig);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto blockStart = [&text](const std::string& type)
        { return text.rfind('{', text.find("\"type\": \"" + type + "\"")); };
        size_t leftBox = blockStart("BoxAnimLeft");
        size_t rightBox = blockStart("BoxAnimRight");
        size_t after = blockStart("SwipeAndPinch");
        ASSERT_LT(leftBox, rightBox);
        ASSERT_LT(rightBox, after);
        text = text.substr(0, leftBox) + text.substr(rightBox, after - rightBox) +
               text.substr(leftBox, rightBox - leftBox) + text.substr(after);
        std::ofstream(rig) << text;
    }

    fs::path root_;
};

} // namespace wardrobe_test
