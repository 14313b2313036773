#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/core/Event.h"

using namespace carrom;

TEST(EventTest, HandlersAddedOrRemovedWhileRaisingAreSafe) {
    Event<int> ev;
    std::vector<std::string> calls;
    Subscription second, added;
    Subscription first = ev.Subscribe([&](int v) {
        calls.push_back("first " + std::to_string(v));
        second.Reset();  // removed before its turn: not called
        if (!added.Active())
            added = ev.Subscribe([&](int w) { calls.push_back("added " + std::to_string(w)); });
    });
    second = ev.Subscribe([&](int v) { calls.push_back("second"); });
    ev.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1"}));
    calls.clear();
    ev.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "added 2"}));
    EXPECT_EQ(ev.SubscriberCount(), 2u);
}

TEST(EventTest, ASubscriptionEndsWhenItsHandleGoesAway) {
    Event<> ev;
    int calls = 0;
    ev.Raise();  // nobody listens: nothing happens
    {
        Subscription s = ev.Subscribe([&] { ++calls; });
        ev.Raise();
        Subscription moved = std::move(s);  // the move carries the subscription, not a copy of it
        ev.Raise();
        s.Reset();
        ev.Raise();
    }
    ev.Raise();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(ev.SubscriberCount(), 0u);

    Subscription replaced = ev.Subscribe([&] { calls += 10; });
    replaced = ev.Subscribe([&] { calls += 100; });  // assigning ends the previous one
    ev.Raise();
    EXPECT_EQ(calls, 103);
}

TEST(EventTest, AHandlerMayEndItsOwnSubscriptionOrDestroyTheEvent) {
    auto ev = std::make_unique<Event<int>>();
    std::vector<int> seen;
    Subscription once;
    once = ev->Subscribe([&](int v) {
        once.Reset();  // its closure stays alive until the raise is over
        seen.push_back(v);
    });
    Subscription last = ev->Subscribe([&](int v) {
        seen.push_back(-v);
        ev.reset();  // the owner goes away while its event is raising
    });
    ev->Raise(1);
    EXPECT_EQ(seen, (std::vector<int>{1, -1}));
    EXPECT_FALSE(last.Active());
    last.Reset();  // a handle that outlived its event is harmless
}

TEST(EventTest, ListenersLastAsLongAsTheEvent) {
    Event<int> ev;
    int sum = 0;
    ev.Listen([&](int v) { sum += v; });
    ev.Raise(2);
    ev.Raise(3);
    EXPECT_EQ(sum, 5);
    ev.Clear();
    ev.Raise(4);
    EXPECT_EQ(sum, 5);
}
