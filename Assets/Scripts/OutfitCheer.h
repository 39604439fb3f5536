// Her delight at a whole outfit: a top and a bottom, or a long garment, together with shoes. She jumps
// a little, says her delighted line with her mouth moving (the child's or the mother's, by the chosen
// character, as every spoken line) and a burst of stars flies out around her.
//
// Once per outfit change: she cheers when the outfit she wears becomes whole, and again only when it
// becomes another whole outfit (one of its garments or its shoes changed) or, having stopped being
// whole, becomes whole again. Accessories never count. The outfit is looked at only while neither box
// moves an item and no surprise outfit is going on, so lifting a worn item and letting it settle back
// changes nothing and a surprise outfit is one change; and the outfit she wears when her room is set up
// (the kept one) is where she starts, not a change.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/render/SpriteCodec.h"

#include <string>

class OutfitButtons;

/// The whole-outfit reaction (component on a character object with both wardrobe boxes).
class OutfitCheer : public engine::Component
{
  public:
    /// The picture of the burst's stars, and how many fly.
    engine::SpriteRef star;
    int stars = 8;
    /// Where the burst starts, in her own units from her origin.
    engine::Vec3 burstFrom{0, 0.5f, 0};
    /// Height of the jump in her own units, and its length in seconds.
    float jumpHeight = 0.3f;
    float jumpSeconds = 0.45f;

    void start() override;
    void lateUpdate() override;
    void onDisable() override;

    /// The jump, the line and the burst, at once.
    void cheer();
    /// The outfit she wears now is whole (as of the last look, taken while no item moves).
    bool whole() const { return !last_.empty(); }
    /// Cheers so far in this room.
    int cheers() const { return cheers_; }
    /// She is in the air.
    bool jumping() const { return jumpSince_ >= 0; }

    static void describe(engine::TypeBuilder<OutfitCheer>& type);

  private:
    /// Looks at the outfit; false while it cannot be looked at (boxes missing, not ready or moving).
    bool look(std::string& garments) const;
    void burst();
    /// One frame of the jump; it ends at once when the boxes are switched off (the photo room places
    /// her itself).
    void hop();

    /// The room's undress and surprise controls, found once: a surprise going on is not looked at.
    engine::Ref<const OutfitButtons> surprises_;
    bool seen_ = false;
    std::string last_;
    int cheers_ = 0;
    double jumpSince_ = -1;
    float lift_ = 0;
};
