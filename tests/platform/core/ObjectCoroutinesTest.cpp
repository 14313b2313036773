#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectCoroutines.h"
#include "platform/core/OpResult.h"
#include "platform/core/Task.h"

using namespace carrom;

namespace {

// Member coroutines nested two deep, each noting how far it got.
class Service : public Component {
public:
    using CoroutinesEndWithObject = void;

    Task<OpResult> Outer(Future<int> answer) {
        journal->push_back("outer start");
        auto inner = Inner(std::move(answer));
        std::optional<int> v = co_await inner;
        journal->push_back("outer after inner");  // must not run once the object is gone
        co_return v ? OpResult::Ok() : OpResult::Fail("none");
    }
    Task<std::optional<int>> Inner(Future<int> answer) {
        int v = co_await answer;
        journal->push_back("inner after answer");
        co_return v;
    }
    Task<int> Throws(Future<int> answer) {
        co_await answer;
        throw std::runtime_error("fault");
    }
    std::vector<std::string>* journal = nullptr;  // outlives the object
};

class ObjectCoroutines : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        service = GameObject::Create("service")->AddComponent<Service>();
        service->journal = &journal;
    }
    void TearDown() override { Engine::Get().Reset(); }
    Service* service = nullptr;
    std::vector<std::string> journal;
};

TEST_F(ObjectCoroutines, RunNormallyWhileTheirObjectLives) {
    auto [future, promise] = MakeFuture<int>();
    auto task = service->Outer(future);
    promise.Set(7);
    ASSERT_TRUE(task.Done());
    EXPECT_TRUE(task.Result().ok);
    EXPECT_EQ(journal, (std::vector<std::string>{"outer start", "inner after answer", "outer after inner"}));
}

TEST_F(ObjectCoroutines, EndWithTheirFailureValueOnceTheObjectIsGone) {
    auto [future, promise] = MakeFuture<int>();
    auto task = service->Outer(future);
    GameObject::Destroy(service->gameObject());
    Engine::Get().Frame(1.0 / 60);  // destruction happens at the end of the frame
    promise.Set(7);                 // the answer arrives after the object died
    ASSERT_TRUE(task.Done());
    EXPECT_FALSE(task.Failed());
    EXPECT_FALSE(task.Result().ok);
    EXPECT_TRUE(task.Result().message.empty());
    // Neither body ran another line: both ended at the await that found the object gone.
    EXPECT_EQ(journal, (std::vector<std::string>{"outer start"}));
}

TEST_F(ObjectCoroutines, OtherExceptionsStillReachTheCaller) {
    auto [future, promise] = MakeFuture<int>();
    auto task = service->Throws(future);
    promise.Set(1);
    ASSERT_TRUE(task.Done());
    EXPECT_TRUE(task.Failed());
}

}  // namespace
