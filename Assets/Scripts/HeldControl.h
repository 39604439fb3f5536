// The component side of the adult hold (PressHold) shared by the parent's controls: it catches the
// press on its UI image, grows and wiggles the picture, and calls holdDone once a press has been held
// for holdSeconds. A control derives from it and says only what the hold does.
#pragma once

#include "Scripts/PressHold.h"
#include "engine/core/Component.h"

/// A control behind the adult hold (base of components on a UI object with an Image that catches touches).
class HeldControl : public engine::Component
{
  public:
    /// Seconds of game time a press must be held.
    float holdSeconds = 2;

    /// Share of the hold done for the press under way, 0 to 1 (0 when none).
    float holdProgress() const;
    /// The picture is wiggling after a press let go too soon.
    bool isWiggling() const;

    void start() override;
    void update() override;
    bool onPointerDown(const engine::PointerEvent& event) override;
    bool onPointerUp(const engine::PointerEvent& event) override;
    bool onPointerExit(const engine::PointerEvent& event) override;
    void onDisable() override;

  protected:
    /// Runs once per press, in the frame the press has been held for holdSeconds.
    virtual void holdDone() = 0;

  private:
    engine::Vec3 restScale_{1, 1, 1};
    PressHold hold_;
};
