// Moves the game between its scenes and runs the character chooser. Every scene change after the
// splash goes through openScene: it plays the leaving effects of the current scene, records the scene
// being left, and starts the routine loadAsync, which shows the loading overlay, cleans up and loads
// the target, or, for the pseudo-scene "RoomPhoto", turns the main room into the photo room in place.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"

#include <string>

namespace engine
{
class Button;
class RectTransform;
} // namespace engine

/// The scene flow (component on "Play" in the chooser and on one object of "Main").
class OpenScene : public engine::Component
{
  public:
    /// The chooser's play button; getCharacters switches it off (scene data).
    engine::Ref<engine::Button> playButton;
    /// Root of the main room's content; hidden when the photo room opens (scene data).
    engine::Ref<engine::GameObject> main;
    /// Root of the photo room's content; shown when the photo room opens (scene data).
    engine::Ref<engine::GameObject> roomPhoto;
    /// Root of the main room's controls; hidden when the photo room opens (scene data).
    engine::Ref<engine::GameObject> mainControllers;
    /// A scene change is under way; further openScene calls are ignored.
    bool isLoading = false;
    /// Name of the scene that was current when the last scene change began.
    std::string lastLevel;
    /// The character choice may still be stored (once per scene visit).
    bool setTypeFlag = true;
    /// Last vertical scroll position of the left item panel (0 bottom .. 1 top).
    float scrollLeft = 0;
    /// Last vertical scroll position of the right item panel.
    float scrollRight = 0;

    void start() override;

    /// Begins a change to the scene or pseudo-scene `name` ("CharacterChooser", "Main", "RoomPhoto").
    void openScene(const std::string& name);
    /// Stores the chosen character (0 the child, 1 the mother) in "Player", first call per visit only.
    void setType(int type);
    /// The chooser's play button was pressed: brings the two figures in.
    void getCharacters();
    /// The routine that shows the loading overlay, cleans up and loads `level` (openScene starts it).
    engine::Routine loadAsync(std::string level);
    /// Plays the back button's sound.
    void playBackButtonSound();
    /// Plays the open button's sound.
    void playOpenButtonSound();
    /// Calls openScene(name) unless an item is held by either box of the active character.
    void checkPhotoBGClickOp(const std::string& name);
    /// Sets a rectangle's pivot and then shifts its world position by (-4.485, +4.485), z becoming 0;
    /// does nothing without a rectangle.
    static void SetPivot(engine::RectTransform* rect, engine::Vec2 pivot);
    /// Stores the vertical scroll position of the panel tagged "scrollL" in scrollLeft.
    void scrollLeftControls();
    /// Stores the vertical scroll position of the panel tagged "scrollR" in scrollRight.
    void scrollRightControls();

    /// Seconds loadAsync waits before showing the overlay when it leaves the chooser.
    float animTime() const { return animTime_; }

    static void describe(engine::TypeBuilder<OpenScene>& type);

  private:
    /// The chosen figure's voice and both figures' backward exit (leaving the chooser).
    void playChooserExit();
    /// Hides the main room and shows the photo room with the character at half size.
    void arrangePhotoRoom();

    float animTime_ = 1;
};
