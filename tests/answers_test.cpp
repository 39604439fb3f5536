// The "not now" wiggle of a refusing control: one answer per refusal however fast the taps come, and the
// control ends where it was, or where another writer of its placement puts it.
#include "Scripts/NotNow.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace
{

constexpr float kFrame = 1.0f / 60;

/// Puts its object back to a fixed size every frame, as a clip does.
class HoldsScale : public engine::Component
{
  public:
    void update() override { transform().setLocalScale({0.5f, 0.5f, 0.5f}); }
};

class Refusal : public ::testing::Test
{
  protected:
    engine::World world;
    engine::GameObject* control = world.createObject("Control");

    void SetUp() override { control->transform().setLocalScale({0.3f, 0.3f, 0.3f}); }
    void steps(int frames)
    {
        for (int i = 0; i < frames; ++i)
            world.step(kFrame);
    }
    NotNow* notNow() { return control->getComponent<NotNow>(); }
};

TEST_F(Refusal, WigglesOnceAndEndsWhereItWas)
{
    NotNow::refuse(*control);
    steps(3);
    NotNow::refuse(*control);
    steps(1);
    ASSERT_TRUE(notNow());
    EXPECT_TRUE(notNow()->wiggling());
    EXPECT_EQ(notNow()->refusals(), 1) << "a tap during the wiggle is not a second answer";
    EXPECT_GT(std::abs(control->transform().localEulerAngles().z), 1.0f);
    EXPECT_GT(control->transform().localScale().x, 0.3f);

    steps(30);
    EXPECT_FALSE(notNow()->wiggling());
    EXPECT_NEAR(control->transform().localEulerAngles().z, 0, 1e-3);
    EXPECT_NEAR(control->transform().localScale().x, 0.3f, 1e-5);
    NotNow::refuse(*control);
    EXPECT_EQ(notNow()->refusals(), 2);
}

TEST_F(Refusal, ASwitchedOffOrOverwrittenControlKeepsNoWobble)
{
    NotNow::refuse(*control);
    steps(8);
    control->setActive(false);
    EXPECT_FALSE(notNow()->wiggling());
    EXPECT_NEAR(control->transform().localEulerAngles().z, 0, 1e-3);
    EXPECT_NEAR(control->transform().localScale().x, 0.3f, 1e-5);

    control->setActive(true);
    control->addComponent<HoldsScale>();
    steps(1);
    NotNow::refuse(*control);
    steps(40);
    EXPECT_NEAR(control->transform().localScale().x, 0.5f, 1e-5) << "no wobble left over, no drift";
}

} // namespace
