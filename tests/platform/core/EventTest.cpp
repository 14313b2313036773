#include <gtest/gtest.h>

#include "platform/core/Event.h"

using namespace carrom;

TEST(EventTest, HandlersAddedOrRemovedWhileRaisingAreSafe) {
    Event<int> ev;
    std::vector<std::string> calls;
    EventToken second = 0;
    ev.Subscribe([&](int v) {
        calls.push_back("first " + std::to_string(v));
        ev.Unsubscribe(second);  // removed before its turn: not called
        ev.Subscribe([&](int w) { calls.push_back("added " + std::to_string(w)); });
    });
    second = ev.Subscribe([&](int v) { calls.push_back("second"); });
    ev.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1"}));
    calls.clear();
    ev.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "added 2"}));
}

TEST(EventTest, RaisingWithNoSubscriberDoesNothing) {
    Event<> ev;
    ev.Raise();
    auto t = ev.Subscribe([] {});
    ev.Unsubscribe(t);
    ev.Unsubscribe(t);
    EXPECT_EQ(ev.SubscriberCount(), 0u);
}
