// The scripts' find-or-log lookups: what they answer and the one error line each miss writes.
#include "Scripts/Lookup.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <functional>

// Each row runs one lookup inside a lambda and is judged twice, by its answer and by what it
// leaves in the log.
TEST(Lookup, AnswersWhatTheSceneHoldsAndNamesWhatItLacks)
{
    engine::World world;
    engine::GameObject* panel = world.createObject("Panel");
    // Lid is the single child of Panel, so index 0 finds it and index 1 is the first one out of
    // range.
    engine::GameObject* lid = world.createObject("Lid", panel);
    // Lid gets a SpriteRenderer and no object gets an Animator, so a component can be missing from
    // an object that does exist.
    lid->addComponent<engine::SpriteRenderer>();
    engine::Ref<engine::GameObject> set = panel;
    engine::Ref<engine::GameObject> unset;
    const Lookup find("Box");
    struct Case
    {
        const char* what;
        std::function<bool()> found;
        const char* line; // nullptr: no line
    };
    // A null object passed to child or component is a miss without a line, whereas an unset field
    // is reported under its field name.
    const Case cases[] = {
        {"object", [&] { return find.object(world, "Panel") == panel; }, nullptr},
        {"missing object", [&] { return !find.object(world, "Nowhere"); }, "Box: no object 'Nowhere'"},
        {"child", [&] { return find.child(panel, 0) == lid; }, nullptr},
        {"missing child", [&] { return !find.child(panel, 1); }, "Box: 'Panel' has no child 1"},
        {"child of nothing", [&] { return !find.child(nullptr, 0); }, nullptr},
        {"component", [&] { return find.component<engine::SpriteRenderer>(world, "Lid", "SpriteRenderer"); },
         nullptr},
        {"component of a missing object",
         [&] { return !find.component<engine::SpriteRenderer>(world, "Nowhere", "SpriteRenderer"); },
         "Box: no object 'Nowhere'"},
        {"missing component", [&] { return !find.component<engine::Animator>(panel, "Animator"); },
         "Box: 'Panel' has no Animator"},
        {"component of nothing", [&] { return !find.component<engine::Animator>(nullptr, "Animator"); },
         nullptr},
        {"field without the component",
         [&] { return !find.fieldComponent<engine::Animator>(set, "panel", "Animator"); },
         "Box: 'panel' (Panel) has no Animator"},
        {"field not set", [&] { return !find.fieldComponent<engine::Animator>(unset, "panel", "Animator"); },
         "Box: 'panel' is not set"},
    };
    engine::log::setEcho(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh capture per row, opened before the lookup runs, keeps the lines of earlier rows
        // out of the counts below.
        engine::log::Capture log;
        EXPECT_TRUE(c.found());
        // The total comes first, so a lookup that writes its line plus another one fails, and so
        // does a hit that logs anything.
        ASSERT_EQ(log.lines().size(), c.line ? 1u : 0u);
        if (c.line)
        {
            EXPECT_EQ(log.count(c.line), 1);
        }
    }
    engine::log::setEcho(true);
}
