/*
 * Exercises the headless and desktop permission, push and clock services through their public
 * calls. The headless ones depend on what a test feeds them: permission requests and push checks
 * are answered from beginFrame, tokens and messages are raised by hand, and the scripted clock
 * follows a game time the test owns. The tests therefore ask, confirm that nothing has happened
 * yet, advance, and look again. The desktop tests lean on the process instead, through an
 * environment variable and the system clock.
 */
#include "engine/core/Log.h"
#include "engine/headless/HeadlessPermissions.h"
#include "engine/headless/HeadlessPush.h"
#include "engine/headless/ScriptedClock.h"
#include "engine/platform/linux/DesktopPermissions.h"
#include "engine/platform/linux/DesktopPush.h"
#include "engine/platform/linux/SystemClock.h"
#include "engine/services/Clock.h"
#include "engine/services/Permissions.h"
#include "engine/services/Push.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// The permission the tests expect to be granted; a second name, for recording audio, shows that
// others stay refused.
const std::string camera = "android.permission.CAMERA";

TEST(HeadlessPermissions, GrantModeAnswersYesHalfASecondOfGameTimeLater)
{
    engine::HeadlessPermissions permissions;
    // Sets the time the request is measured from: asked at 10.0, the answer is due at 10.5. Both
    // values are exact in binary, so the boundary is met without rounding.
    permissions.beginFrame(10.0);
    EXPECT_FALSE(permissions.granted(camera));
    permissions.request(camera);
    EXPECT_EQ(permissions.requests(), 1);
    permissions.beginFrame(10.49);
    EXPECT_FALSE(permissions.granted(camera));
    permissions.request(camera); // asking again does not push the answer back
    // Had the second request restarted the wait, the answer would be due at 10.99 and this frame
    // would still refuse.
    permissions.beginFrame(10.5);
    EXPECT_TRUE(permissions.granted(camera));
    EXPECT_EQ(permissions.requests(), 2);
}

TEST(HeadlessPermissions, DenyAndSilentNeverGrant)
{
    for (auto mode : {engine::HeadlessPermissions::Mode::Deny, engine::HeadlessPermissions::Mode::Silent})
    {
        engine::HeadlessPermissions permissions;
        permissions.setMode(mode);
        permissions.request(camera);
        // Far beyond the half second after which Grant mode answers, so a late answer would show
        // up here.
        permissions.beginFrame(100.0);
        EXPECT_FALSE(permissions.granted(camera));
        // A direct setting wins over the mode in both directions, as when the user changes the
        // permission in the system settings.
        permissions.setGranted(true);
        EXPECT_TRUE(permissions.granted(camera));
        permissions.setGranted(false);
        EXPECT_FALSE(permissions.granted(camera));
    }
}

TEST(HeadlessPermissions, OtherPermissionsAreNeverGranted)
{
    engine::HeadlessPermissions permissions;
    permissions.request("android.permission.RECORD_AUDIO");
    permissions.beginFrame(5.0);
    EXPECT_FALSE(permissions.granted("android.permission.RECORD_AUDIO"));
    EXPECT_FALSE(permissions.granted(camera));
}

TEST(DesktopPermissions, EnvironmentDecidesAndRequestsAnswerAtOnce)
{
    const char* previous = std::getenv("RAVLO_CAMERA_PERMISSION");
    // The value is copied because setenv may invalidate the pointer from getenv; afterwards
    // `previous` is only tested for null.
    const std::string saved = previous ? previous : "";
    setenv("RAVLO_CAMERA_PERMISSION", "deny", 1);
    auto permissions = engine::createDesktopPermissions();
    EXPECT_FALSE(permissions->granted(camera));
    setenv("RAVLO_CAMERA_PERMISSION", "grant", 1);
    EXPECT_FALSE(permissions->granted(camera)) << "decided until the next request";
    permissions->request(camera);
    EXPECT_TRUE(permissions->granted(camera));
    EXPECT_FALSE(permissions->granted("android.permission.RECORD_AUDIO"));
    // A new object reads the variable when it is created, so it is granted without any request.
    EXPECT_TRUE(engine::createDesktopPermissions()->granted(camera));
    // Puts the process back as it was, and unsets the variable if it was absent rather than
    // leaving it empty. The checks above are EXPECTs, so a failed one still reaches this line.
    previous ? setenv("RAVLO_CAMERA_PERMISSION", saved.c_str(), 1) : unsetenv("RAVLO_CAMERA_PERMISSION");
}

TEST(HeadlessPush, CheckCompletesOnPumpWithTheChosenStatus)
{
    engine::HeadlessPush push;
    std::vector<std::pair<int, std::string>> results;
    // Asked before any status is chosen, so this check keeps the default 0 and "Available" even
    // though the status changes before the pump.
    push.checkDependencies([&](int status, const std::string& name) { results.emplace_back(status, name); });
    push.setCheckStatus(2, "missing"); // the status at the time of the check counts
    push.checkDependencies([&](int status, const std::string& name) { results.emplace_back(status, name); });
    EXPECT_TRUE(results.empty());
    push.beginFrame(0);
    EXPECT_EQ(results, (std::vector<std::pair<int, std::string>>{{0, "Available"}, {2, "missing"}}));
    // A second pump must add nothing: each callback is dropped once it has been answered.
    push.beginFrame(0);
    EXPECT_EQ(results.size(), 2u);
}

TEST(HeadlessPush, EventsReachLiveHandlersOnly)
{
    engine::HeadlessPush push;
    std::vector<std::string> seen;
    engine::PushSubscription first =
        push.onTokenReceived([&](const std::string& t) { seen.push_back("1:" + t); });
    engine::PushSubscription second =
        push.onTokenReceived([&](const std::string& t) { seen.push_back("2:" + t); });
    engine::PushSubscription message =
        push.onMessageReceived([&](const engine::PushMessage& m) { seen.push_back("m:" + m.from); });
    EXPECT_EQ(push.tokenHandlers(), 2);
    EXPECT_EQ(push.messageHandlers(), 1);

    push.raiseToken("abc");
    push.raiseMessage({"sender"});
    // Ends the first subscription alone, so "def" reaches only handler 2.
    first.reset();
    push.raiseToken("def");
    // The move hands the registration over: "ghi" arrives once, still through handler 2, and the
    // emptied `second` no longer controls it.
    engine::PushSubscription moved = std::move(second);
    push.raiseToken("ghi");
    // Assigning an empty subscription drops the one held before, so "jkl" finds no token handler.
    moved = engine::PushSubscription();
    push.raiseToken("jkl");
    EXPECT_EQ(seen, (std::vector<std::string>{"1:abc", "2:abc", "m:sender", "2:def", "2:ghi"}));
    EXPECT_EQ(push.tokenHandlers(), 0);
    EXPECT_EQ(push.messageHandlers(), 1);
}

TEST(HeadlessPush, HandlersMayUnsubscribeDuringDeliveryAndOutliveTheClient)
{
    engine::PushSubscription survivor;
    {
        engine::HeadlessPush push;
        int calls = 0;
        // Declared before `first` because that handler captures it by reference; it is still empty
        // then and is filled below, before the token is raised.
        engine::PushSubscription second;
        engine::PushSubscription first = push.onTokenReceived(
            [&](const std::string&)
            {
                ++calls;
                second.reset();
            });
        second = push.onTokenReceived([&](const std::string&) { ++calls; });
        push.raiseToken("t");
        EXPECT_EQ(calls, 1) << "a handler removed during delivery is not called";
        // Handed to the outer scope, so this subscription is still registered when push is
        // destroyed at the end of the block.
        survivor = push.onMessageReceived([](const engine::PushMessage&) {});
    }
    survivor.reset(); // the client is gone: nothing to remove, nothing to crash
}

TEST(DesktopPush, CheckFailsAsUnavailableAndNothingIsLogged)
{
    // Starts before the service is created, so that lines logged during creation would be caught
    // too.
    engine::log::Capture capture;
    auto push = engine::createDesktopPush();
    // No real answer in this test is -1, so it shows that checkDependencies has not called back
    // before beginFrame.
    int status = -1;
    std::string name;
    push->checkDependencies(
        [&](int s, const std::string& n)
        {
            status = s;
            name = n;
        });
    push->fetchDefaultInstance();
    // Kept in a variable because a discarded subscription would end at once, and the handler could
    // then never fail the test.
    auto token = push->onTokenReceived([](const std::string&) { FAIL(); });
    EXPECT_EQ(status, -1);
    push->beginFrame(0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(name, "unavailable");
    EXPECT_TRUE(capture.lines().empty());
}

// std::tm counts years from 1900 and months from 0, so 2024-03-05 is stored as 124, 2, 5. The
// weekday, day of year and daylight flag stay 0.
std::tm timeOf(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(ScriptedClock, AdvancesWithGameTimeFromTheSetMoment)
{
    double gameTime = 40.0;
    // The clock keeps the pointer and reads gameTime through it, so the variable must outlive the
    // clock.
    engine::ScriptedClock clock(&gameTime);
    const std::time_t now = std::time(nullptr);
    std::tm before = clock.localTime();
    EXPECT_LE(std::abs(std::difftime(std::mktime(&before), now)), 2.0) << "unset: the system clock";

    clock.set(timeOf(2024, 3, 5, 23, 59, 58));
    std::tm shown = clock.localTime();
    EXPECT_EQ(shown.tm_hour, 23);
    EXPECT_EQ(shown.tm_sec, 58);
    // 58 + 2.7 = 60.7 seconds, which is 00:00:00 on the next day with the fraction dropped.
    gameTime += 2.7;
    shown = clock.localTime();
    EXPECT_EQ(shown.tm_mday, 6) << "rolls over midnight";
    EXPECT_EQ(shown.tm_hour, 0);
    EXPECT_EQ(shown.tm_min, 0);
    EXPECT_EQ(shown.tm_sec, 0);
    EXPECT_EQ(shown.tm_year, 124);
}

TEST(SystemClock, ShowsTheCurrentLocalTime)
{
    const std::time_t now = std::time(nullptr);
    std::tm shown = engine::createSystemClock()->localTime();
    // The two clock readings may fall on either side of a second's change, hence the two seconds
    // of tolerance.
    EXPECT_LE(std::abs(std::difftime(std::mktime(&shown), now)), 2.0);
}

} // namespace
