/*
 * Once started, the component asks the push client to check its dependencies and subscribes to
 * tokens and messages straight away, without waiting for the answer. The check's status decides
 * only whether the default instance is fetched; without a client nothing is set up beyond an error
 * in the log.
 */
#include "FBS/FBS.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

void FBS::describe(engine::TypeBuilder<FBS>&) {}

void FBS::start()
{
    engine::PushClient* push = world().service<engine::PushClient>();
    if (!push)
    {
        engine::log::error("FBS: no push-messaging client");
        return;
    }
    // The check has no subscription to cancel, so its callback tests this reference before use;
    // the two handlers below capture plain this and rely on onDestroy to reset them.
    engine::Ref<FBS> self(this);
    push->checkDependencies(
        [self](int status, const std::string& statusName)
        {
            if (self)
                self->onDependencyCheck(status, statusName);
        });
    tokenSubscription_ = push->onTokenReceived([this](const std::string& token) { OnTokenReceived(token); });
    messageSubscription_ =
        push->onMessageReceived([this](const engine::PushMessage& message) { OnMessageReceived(message); });
}

void FBS::onDestroy()
{
    tokenSubscription_.reset();
    messageSubscription_.reset();
}

void FBS::OnTokenReceived(const std::string&)
{
    engine::log::info("Received a push-messaging registration token");
}

void FBS::OnMessageReceived(const engine::PushMessage& message)
{
    engine::log::info("Received a new message from: " + message.from);
}

void FBS::onDependencyCheck(int status, const std::string& statusName)
{
    if (status == 0)
    {
        if (engine::PushClient* push = world().service<engine::PushClient>())
            push->fetchDefaultInstance();
        return;
    }
    engine::log::error("Could not resolve all push-messaging dependencies: " + statusName);
}
