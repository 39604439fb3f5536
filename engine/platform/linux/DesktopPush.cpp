/*
 * Stands in for a push service: dependency checks are queued and answered with a failure at the
 * next beginFrame, while the subscriptions come back empty and their handlers are dropped.
 */
#include "engine/platform/linux/DesktopPush.h"

#include <vector>

namespace engine
{

namespace
{

class DesktopPush final : public PushClient
{
  public:
    void checkDependencies(std::function<void(int, const std::string&)> done) override
    {
        pending_.push_back(std::move(done));
    }
    void fetchDefaultInstance() override {}
    PushSubscription onTokenReceived(std::function<void(const std::string&)>) override { return {}; }
    PushSubscription onMessageReceived(std::function<void(const PushMessage&)>) override { return {}; }
    void beginFrame(double) override
    {
        std::vector<std::function<void(int, const std::string&)>> due;
        // Emptying the queue first lets a callback call checkDependencies again without disturbing
        // the loop; that check waits for the following frame.
        due.swap(pending_);
        for (auto& done : due)
            done(1, "unavailable");
    }

  private:
    std::vector<std::function<void(int, const std::string&)>> pending_;
};

} // namespace

std::unique_ptr<PushClient> createDesktopPush()
{
    return std::make_unique<DesktopPush>();
}

} // namespace engine
