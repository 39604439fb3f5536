// The hint reads the chosen character's boxes every frame (their lastScore counts dressing actions,
// their pullObject shows a drag, their boxState an open box) and compares the dressing count with the
// count at the last finished hint. All times are scene time, so a reload starts a fresh 20 s wait.
#include "Scripts/TalkScript.h"

#include "Scripts/BoxAnimLeft.h"
#include "Scripts/BoxAnimRight.h"
#include "Scripts/GamePreferences.h"
#include "Scripts/Lookup.h"
#include "engine/animation/Animator.h"
#include "engine/core/World.h"

namespace
{
constexpr Lookup kFind{"TalkScript"};
constexpr float kIdleSeconds = 20;
constexpr float kArrivedDistance = 0.1f;

void closeMouth(const engine::Ref<engine::GameObject>& character, const char* parameter)
{
    if (!character)
        kFind.error("character not set");
    else if (auto* animator = kFind.component<engine::Animator>(character.get(), "Animator"))
        animator->setBool(parameter, false);
}
} // namespace

void TalkScript::describe(engine::TypeBuilder<TalkScript>& type)
{
    type.field("startPos", &TalkScript::startPos)
        .field("hand", &TalkScript::hand)
        .field("button", &TalkScript::button)
        .field("timer", &TalkScript::timer)
        .field("boxState", &TalkScript::boxState)
        .field("ch", &TalkScript::ch)
        .field("score", &TalkScript::score)
        .field("lastScore", &TalkScript::lastScore)
        .field("pullObjectR", &TalkScript::pullObjectR)
        .field("pullObjectL", &TalkScript::pullObjectL)
        .field("ravlo", &TalkScript::ravlo)
        .field("mom", &TalkScript::mom)
        .operation("stopTimer", &TalkScript::stopTimer)
        .operation("stopAnim", &TalkScript::stopAnim);
}

float TalkScript::now() const
{
    return static_cast<float>(world().sceneTime());
}

void TalkScript::start()
{
    boxState = false;
    pullObjectR = 0;
    pullObjectL = 0;
    score = 0;
    timer = now() + kIdleSeconds;

    int player = prefs::get(world(), prefs::kPlayer, 0);
    // A stored value other than 0 or 1 leaves ch and lastScore as they were.
    if (player == 0 || player == 1)
    {
        ch = player;
        const engine::Ref<engine::GameObject>& character = player == 0 ? ravlo : mom;
        if (auto* right = character ? character->getComponent<BoxAnimRight>() : nullptr)
            lastScore = right->lastScore;
        else
            kFind.error("the chosen character has no BoxAnimRight");
    }
}

void TalkScript::update()
{
    if (const engine::Ref<engine::GameObject>& character = ch != 0 ? mom : ravlo)
    {
        auto* right = character->getComponent<BoxAnimRight>();
        auto* left = character->getComponent<BoxAnimLeft>();
        if (right && left)
        {
            lastScore = right->lastScore;
            pullObjectR = right->pullObject;
            pullObjectL = left->pullObject;
            // A drag in either box pushes the timer 20 s ahead on each frame, so the idle time
            // counts from the last frame of the drag and not from its start.
            if (pullObjectR != 0 || pullObjectL != 0)
                timer = now() + kIdleSeconds;
            boxState = right->boxState || left->boxState;
        }
    }

    // With score 3 and lastScore 3 nothing has been put on since the last hint, and the hand is
    // left alone. The next dressing makes lastScore 4 and lets the checks below run.
    if (score >= lastScore)
        return;
    if (!hand || !button)
    {
        // This branch is reached every frame while a reference is missing; the flag keeps it to
        // one error line.
        if (!reportedMissing_)
            kFind.error(std::string(hand ? "button" : "hand") + " not set");
        reportedMissing_ = true;
        return;
    }
    // The timer is set to 0 when the hand arrives, so this test keeps a second playHand from
    // starting before the first has re-armed the timer. An interrupted glide also ends here, with
    // the hand back at its parking place.
    if (timer > now() || timer == 0 || world().find("PhotoBG") || boxState)
    {
        hand->transform().setPosition(startPos);
        return;
    }
    engine::Vec3 h = hand->transform().position();
    engine::Vec3 b = button->transform().position();
    if ((b - h).length() > kArrivedDistance)
    {
        // The hand covers a share of the gap that is left: 6 % at 0.02 s a frame, so it slows down
        // near the button. The clamp keeps a frame longer than a third of a second from carrying
        // it past.
        hand->transform().setPosition(h + (b - h) * engine::clamp01(world().deltaTime() * 3));
        return;
    }
    startRoutine(playHand());
    timer = 0;
}

engine::Routine TalkScript::playHand()
{
    co_await engine::WaitSeconds{0.5};
    if (hand)
        hand->transform().setPosition(startPos);
    // Read after the wait, so a dressing counted during that half second is spent together with
    // this hint.
    score = lastScore;
    timer = now() + kIdleSeconds;
}

void TalkScript::stopTimer()
{
    timer = now() + kIdleSeconds;
}

void TalkScript::stopAnim()
{
    if (ch == 1)
        closeMouth(mom, "mouthMom");
    else if (ch == 0)
        closeMouth(ravlo, "mouth");
}
