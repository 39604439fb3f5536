// Explicit registration: the mains register the engine's and the game's component types by name; doing
// it again changes nothing, and two types under one name are a programming error.
#include "Scripts/GameTypes.h"
#include "engine/EngineTypes.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiImage.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Registration, RegisteringAgainKeepsEveryTypeAsItWas)
{
    std::vector<const TypeInfo*> before = TypeRegistry::instance().all();
    registerEngineTypes();
    registerGameTypes();
    registerComponent<UiImage>("Image");
    EXPECT_EQ(TypeRegistry::instance().all(), before);
    for (const char* name :
         {"Image", "Rigidbody2D", "PolygonCollider2D", "Scrollbar", "Animator", "AudioSource",
          "SurfaceRenderer", "BoxAnimLeft", "BoxAnimRight", "FBS", "WebCamPhotoCamera"})
        EXPECT_NE(TypeRegistry::instance().find(name), nullptr) << name;
    EXPECT_EQ(TypeRegistry::instance().of<UiImage>(), TypeRegistry::instance().find("Image"));
}

namespace
{
struct Impostor : Component
{
    static void describe(TypeBuilder<Impostor>&) {}
};
} // namespace

TEST(RegistrationDeathTest, TwoTypesUnderOneNameAssert)
{
    EXPECT_DEBUG_DEATH(registerComponent<Impostor>("Image"), "two component types registered under one name");
}
