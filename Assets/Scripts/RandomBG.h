// Sets up the main room when it starts: shows the chosen character and hides the other, draws one of the
// rooms with its music (and its picture for the photo room's backdrop), and lets the boxes come in when
// the player comes from the chooser. The room control moves on to the next room of the list: the new
// background fades in over the old one on a layer of its own while its music starts.
#pragma once

#include "Scripts/Room.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

#include <cstddef>
#include <vector>

namespace engine
{
class Animation;
class SpriteRenderer;
class SurfaceRenderer;
} // namespace engine

/// Component on "MainBG" (with the background SpriteRenderer).
class RandomBG : public engine::Component
{
  public:
    /// The child character object "ravlo" (scene data).
    engine::Ref<engine::GameObject> ravlo;
    /// The mother character object "ravlo_mom" (scene data).
    engine::Ref<engine::GameObject> mom;
    /// The left box's entrance clip player (scene data).
    engine::Ref<engine::Animation> bLeft;
    /// The right box's entrance clip player (scene data).
    engine::Ref<engine::Animation> bRight;
    /// The rooms in the order the room control goes through them (scene data).
    std::vector<Room> rooms;
    /// The layer drawn just above the background that fades the next room in (scene data).
    engine::Ref<engine::SpriteRenderer> fadeLayer;
    /// The photo room's backdrop surface, given the room's picture (scene data; may be unset).
    engine::Ref<engine::SurfaceRenderer> photoBackdrop;
    /// Length of the fade to the next room, in seconds.
    float fadeSeconds = 0.5f;

    void start() override;
    void update() override;
    /// Moves on to the next room of the list (after the last, the first): its music starts at once and its
    /// background fades in over fadeSeconds. A call during a fade finishes that fade first.
    void randomBG();
    /// Index in `rooms` of the room shown (or fading in); -1 before start or without rooms.
    int room() const { return room_; }

    static void describe(engine::TypeBuilder<RandomBG>& type);

  private:
    /// Makes room i the current one: its music, its photo backdrop, the colour around the game, and
    /// (without a fade) its background.
    void enterRoom(int index, bool fade);
    /// Ends a running fade: the background shows the room and the layer is hidden.
    void finishFade();
    /// Activates the moving pieces of the room shown and deactivates every other room's.
    void showLife();
    size_t nextRoom() const;
    /// Has the renderer make the next room's pictures ahead.
    void prepareNextRoom();
    /// Has the renderer drop the pictures of the rooms neither shown nor next.
    void letGoOfFarRooms();

    int room_ = -1;
    /// Seconds into the running fade; negative when none runs.
    float fadeTime_ = -1;
};
