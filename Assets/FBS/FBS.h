// Registers the game with the push-messaging client when its object starts and logs what the client
// reports. The subscriptions are held here and end with the component, so no handler outlives it.
// The registration token is neither logged nor kept.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/services/Push.h"

/// Component on the splash scene's persistent "AudioController" object.
class FBS : public engine::Component
{
  public:
    FBS() = default;
    /// A clone starts without subscriptions; it makes its own when it starts.
    FBS(const FBS& other) : engine::Component(other) {}

    void start() override;
    void onDestroy() override;

    /// Logs that a registration token arrived (never its value).
    void OnTokenReceived(const std::string& token);
    /// Logs "Received a new message from: " and the sender.
    void OnMessageReceived(const engine::PushMessage& message);

    static void describe(engine::TypeBuilder<FBS>& type);

  private:
    void onDependencyCheck(int status, const std::string& statusName);

    engine::PushSubscription tokenSubscription_;
    engine::PushSubscription messageSubscription_;
};
