// Handlers live in a shared table; a subscription holds only a weak reference to it, so destroying a
// subscription after its client is gone is harmless. Events are handed to a copy of the table, so a
// handler may subscribe or unsubscribe while an event is being delivered.
#include "engine/headless/HeadlessPush.h"

#include <map>

namespace engine
{

// Both tables are keyed by subscription id, and a std::map iterates in key order, so handlers are
// called in the order they subscribed.
struct HeadlessPush::Handlers
{
    int nextId = 0;
    std::map<int, std::function<void(const std::string&)>> token;
    std::map<int, std::function<void(const PushMessage&)>> message;
};

namespace
{

template <typename Handler>
PushSubscription subscribe(const std::shared_ptr<HeadlessPush::Handlers>& handlers,
                           std::map<int, Handler> HeadlessPush::Handlers::*table, Handler handler)
{
    // Ids start at 1, are shared by both tables and are not reused after an unsubscribe, so an old
    // subscription cannot erase a newer handler.
    const int id = ++handlers->nextId;
    ((*handlers).*table)[id] = std::move(handler);
    std::weak_ptr<HeadlessPush::Handlers> weak = handlers;
    return PushSubscription(
        [weak, table, id]
        {
            if (std::shared_ptr<HeadlessPush::Handlers> live = weak.lock())
                ((*live).*table).erase(id);
        });
}

template <typename Handler, typename Event>
void deliver(const std::shared_ptr<HeadlessPush::Handlers>& handlers,
             std::map<int, Handler> HeadlessPush::Handlers::*table, const Event& event)
{
    if (!handlers)
        return;
    // Iterating the live map would break if a handler erased its own entry; a handler added during
    // delivery is not in the copy and first hears the next event.
    const std::map<int, Handler> snapshot = (*handlers).*table;
    // The live table is checked again before each call: if handler 1 unsubscribes handler 2,
    // handler 2 is skipped although the copy still holds it.
    for (const auto& [id, handler] : snapshot)
        if (((*handlers).*table).count(id))
            handler(event);
}

} // namespace

void HeadlessPush::setCheckStatus(int status, std::string name)
{
    status_ = status;
    statusName_ = std::move(name);
}

void HeadlessPush::raiseToken(const std::string& token)
{
    deliver(handlers_, &Handlers::token, token);
}

void HeadlessPush::raiseMessage(const PushMessage& message)
{
    deliver(handlers_, &Handlers::message, message);
}

int HeadlessPush::tokenHandlers() const
{
    return handlers_ ? static_cast<int>(handlers_->token.size()) : 0;
}

int HeadlessPush::messageHandlers() const
{
    return handlers_ ? static_cast<int>(handlers_->message.size()) : 0;
}

void HeadlessPush::checkDependencies(std::function<void(int, const std::string&)> done)
{
    // The status is captured now, so a later setCheckStatus() does not alter a check already
    // waiting; done is not called before the next beginFrame().
    pending_.push_back([done = std::move(done), status = status_, name = statusName_]
                       { done(status, name); });
}

PushSubscription HeadlessPush::onTokenReceived(std::function<void(const std::string&)> handler)
{
    // The table is made by the first subscription of either kind; until then events go nowhere and
    // both handler counts are 0.
    if (!handlers_)
        handlers_ = std::make_shared<Handlers>();
    return subscribe(handlers_, &Handlers::token, std::move(handler));
}

PushSubscription HeadlessPush::onMessageReceived(std::function<void(const PushMessage&)> handler)
{
    if (!handlers_)
        handlers_ = std::make_shared<Handlers>();
    return subscribe(handlers_, &Handlers::message, std::move(handler));
}

void HeadlessPush::beginFrame(double)
{
    std::vector<std::function<void()>> due;
    // Swapping empties the queue before any completion runs, so a check started from inside a
    // completion waits for the next frame instead of growing the vector being iterated.
    due.swap(pending_);
    for (auto& completion : due)
        completion();
}

} // namespace engine
