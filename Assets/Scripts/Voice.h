// A character's spoken line: one of the AudioController's sounds, with the character's mouth talking for
// exactly the line's length. The mouth is the bool parameter of the character's Animator ("mouth" for
// the child, "mouthMom" for the mother).
#pragma once

#include "Scripts/Sound.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <string>

/// Mouth on, `line` played once at volume 1, a wait of the line's length, mouth off; start it with
/// Component::startRoutine. Nothing at all without an AudioController; without `character` (or once it
/// is gone) the line plays with no mouth.
engine::Routine speak(engine::World& world, engine::Ref<engine::GameObject> character, std::string mouth,
                      Sound line);
