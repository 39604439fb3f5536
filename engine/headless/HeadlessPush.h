// The scripted push client of headless runs and tests.
#pragma once

#include "engine/services/Push.h"

#include <memory>
#include <vector>

namespace engine
{

/// Scripted client: choose the check's status, raise events.
class HeadlessPush : public PushClient
{
  public:
    /// The status later checks complete with (0 = available) and its name.
    void setCheckStatus(int status, std::string name);
    /// Delivers a token to the live handlers at once.
    void raiseToken(const std::string& token);
    /// Delivers a message to the live handlers at once.
    void raiseMessage(const PushMessage& message);
    int instanceFetches() const { return instanceFetches_; }
    int tokenHandlers() const;
    int messageHandlers() const;

    void checkDependencies(std::function<void(int, const std::string&)> done) override;
    void fetchDefaultInstance() override { ++instanceFetches_; }
    PushSubscription onTokenReceived(std::function<void(const std::string&)> handler) override;
    PushSubscription onMessageReceived(std::function<void(const PushMessage&)> handler) override;
    /// Completes the checks made since the last frame.
    void beginFrame(double time) override;

    struct Handlers;

  private:
    int status_ = 0;
    std::string statusName_ = "Available";
    std::vector<std::function<void()>> pending_;
    std::shared_ptr<Handlers> handlers_;
    int instanceFetches_ = 0;
};

} // namespace engine
