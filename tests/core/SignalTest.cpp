// Signal semantics: order, duplicates, one-removal unsubscribe, snapshot raises, dead owners, throwing.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/App.h"
#include "engine/core/Signal.h"

using namespace Engine;

namespace {

struct Listener : Component {
    std::vector<std::string>* log = nullptr;
    std::string name;
    void Hear(int v) { log->push_back(name + std::to_string(v)); }
};

struct SignalTest : ::testing::Test {
    std::vector<std::string> log;
    App app;
    Signal<int> signal;
    Listener& Make(const std::string& name) {
        auto& l = app.CreateObject(name).AddComponent<Listener>();
        l.log = &log;
        l.name = name;
        return l;
    }
};

TEST_F(SignalTest, CallsInSubscriptionOrderAndDuplicatesTwice) {
    auto& a = Make("a");
    auto& b = Make("b");
    signal.Subscribe(&a, &Listener::Hear);
    signal.Subscribe(&b, &Listener::Hear);
    signal.Subscribe(&a, &Listener::Hear);
    signal.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a1"}));
}

TEST_F(SignalTest, UnsubscribeRemovesOneAndIgnoresAbsent) {
    auto& a = Make("a");
    auto& b = Make("b");
    signal.Subscribe(&a, &Listener::Hear);
    signal.Subscribe(&a, &Listener::Hear);
    signal.Unsubscribe(&a, &Listener::Hear);
    signal.Unsubscribe(&b, &Listener::Hear);
    signal.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a2"}));
    EXPECT_EQ(signal.Count(), 1u);
}

TEST_F(SignalTest, RaiseWorksOnASnapshot) {
    auto& a = Make("a");
    auto& b = Make("b");
    // a removes b and adds itself again during the raise: b still runs this time, the new a does not.
    signal.Subscribe(&a, [&](int v) {
        log.push_back(std::string("x") + std::to_string(v));  // not "x" + …: a GCC 12 -O3 -Wrestrict false positive
        signal.Unsubscribe(&b, &Listener::Hear);
        signal.Subscribe(&a, &Listener::Hear);
    });
    signal.Subscribe(&b, &Listener::Hear);
    signal.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"x1", "b1"}));
    log.clear();
    signal.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"x2", "a2"}));
}

TEST_F(SignalTest, SubscriberThatGrowsTheListDuringItsRaiseRunsToItsEnd) {
    auto& a = Make("a");
    auto& b = Make("b");
    // Many subscriptions made inside a running subscriber move the list under it; the running
    // one and the rest of the snapshot still run once, the new ones from the next raise.
    int added = 0;
    signal.Subscribe(&a, [&](int v) {
        for (int i = 0; i < 100; ++i) signal.Subscribe([&](int) { ++added; });
        log.push_back("grew" + std::to_string(v));
    });
    signal.Subscribe(&b, &Listener::Hear);
    signal.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"grew1", "b1"}));
    EXPECT_EQ(added, 0);
    signal.Raise(2);
    EXPECT_EQ(added, 100);
}

TEST_F(SignalTest, DeadOwnersAreSkipped) {
    auto& a = Make("a");
    auto& b = Make("b");
    signal.Subscribe(&a, &Listener::Hear);
    signal.Subscribe(&b, &Listener::Hear);
    DestroyNow(a.GetObject());
    signal.Raise(3);
    EXPECT_EQ(log, (std::vector<std::string>{"b3"}));
}

TEST_F(SignalTest, DeadSubscribersAreNotCountedAndAreDroppedByTheNextRaise) {
    // Each subscription holds a copy of `token`: a dropped one releases it.
    auto token = std::make_shared<int>(0);
    std::vector<Listener*> listeners;
    for (int i = 0; i < 1000; ++i) {
        std::string name = "l";
        name += std::to_string(i);  // appended: "l" + std::to_string(i) trips GCC 12's -O3 -Wrestrict false positive
        listeners.push_back(&Make(name));
        signal.Subscribe(listeners.back(), [token](int) {});
    }
    auto& survivor = Make("s");
    signal.Subscribe(&survivor, &Listener::Hear);
    for (Listener* l : listeners) DestroyNow(l->GetObject());
    EXPECT_EQ(signal.Count(), 1u);
    EXPECT_TRUE(signal.HasSubscribers());
    signal.Raise(7);
    EXPECT_EQ(log, (std::vector<std::string>{"s7"}));
    EXPECT_EQ(token.use_count(), 1);
    DestroyNow(survivor.GetObject());
    EXPECT_FALSE(signal.HasSubscribers());
}

TEST_F(SignalTest, SignalSubscribedOftenAndNeverRaisedDoesNotKeepItsDeadSubscribers) {
    auto token = std::make_shared<int>(0);
    for (int i = 0; i < 5000; ++i) {
        Listener& l = Make("short-lived");
        signal.Subscribe(&l, [token](int) {});
        DestroyNow(l.GetObject());
    }
    EXPECT_EQ(signal.Count(), 0u);
    EXPECT_LE(token.use_count(), 17);  // at most a small list's worth waits for the next compaction
}

TEST_F(SignalTest, ThrowingSubscriberStopsTheRaiseAndReachesTheCaller) {
    auto& b = Make("b");
    signal.Subscribe([](int) { throw Error(ErrorKind::Argument, "stop"); });
    signal.Subscribe(&b, &Listener::Hear);
    EXPECT_THROW(signal.Raise(4), Error);
    EXPECT_TRUE(log.empty());
    // The signal still works after the error.
    signal.Clear();
    signal.Subscribe(&b, &Listener::Hear);
    signal.Raise(5);
    EXPECT_EQ(log, (std::vector<std::string>{"b5"}));
}

TEST_F(SignalTest, TokensUnsubscribeFunctions) {
    Signal<> plain;
    int calls = 0;
    SignalToken t = plain.Subscribe([&] { ++calls; });
    plain.Raise();
    plain.Unsubscribe(t);
    plain.Unsubscribe(t);
    plain.Raise();
    EXPECT_EQ(calls, 1);
    Signal<> empty;
    empty.Raise();  // no subscriber: nothing happens
}

}  // namespace
