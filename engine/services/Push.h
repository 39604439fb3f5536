// The push-messaging client layer: a dependency check that completes later with a status, the default
// application instance, and token-received and message-received events. The desktop has no cloud
// client (platform/linux): its check fails with "unavailable". Completions and events are delivered on
// the main thread, at the start of a frame (beginFrame). The token is never written anywhere.
#pragma once

#include "engine/core/Service.h"

#include <functional>
#include <memory>
#include <string>

namespace engine
{

/// A received push message (only its sender is read).
struct PushMessage
{
    std::string from;
};

/// Subscription handle: the handler goes when this is destroyed.
class PushSubscription
{
  public:
    PushSubscription() = default;
    explicit PushSubscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    PushSubscription(PushSubscription&& other) noexcept : cancel_(std::move(other.cancel_))
    {
        other.cancel_ = {};
    }
    PushSubscription& operator=(PushSubscription&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            cancel_ = std::move(other.cancel_);
            other.cancel_ = {};
        }
        return *this;
    }
    ~PushSubscription() { reset(); }
    void reset()
    {
        if (cancel_)
            cancel_();
        cancel_ = {};
    }

  private:
    std::function<void()> cancel_;
};

/// The push-messaging client.
class PushClient : public Service
{
  public:
    virtual ~PushClient() = default;
    /// Starts the dependency check; the continuation gets the status (0 = available) and its name.
    virtual void checkDependencies(std::function<void(int status, const std::string& statusName)> done) = 0;
    /// Fetches the default application instance (sets the client up).
    virtual void fetchDefaultInstance() = 0;
    virtual PushSubscription onTokenReceived(std::function<void(const std::string& token)> handler) = 0;
    virtual PushSubscription onMessageReceived(std::function<void(const PushMessage& message)> handler) = 0;
};

} // namespace engine
