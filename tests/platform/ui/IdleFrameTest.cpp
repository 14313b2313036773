// An idle UI frame (nothing typed, pressed or changed) allocates nothing: layout,
// hit-testing structures, tints and text caches are all reused.
#include <atomic>
#include <cstdlib>
#include <new>

#include "UiFixture.h"

namespace {
// Gates the counter so that only the measured frames count. Both variables are atomic because
// operator new can run on any thread.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// Replaces the global operator for the whole program. A size of 0 is raised to 1, since malloc(0)
// may return null and that would be taken for a failure here.
void* operator new(std::size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator above comes from malloc, so both deletes must hand it to free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace carrom;
using namespace carrom::test;

namespace {

using IdleFrame = UiTest;

TEST_F(IdleFrame, AllocatesNothing) {
    ScrollRect* list = UIFactory::CreateScrollView(canvas, "List", {1000, 1600});
    GameObject* content = list->content->gameObject();
    UIFactory::CreateButton(content, "Button", "Press");
    UIFactory::CreateSwitch(content, "Switch", "Sound", true);
    UIFactory::CreateCheckbox(content, "Check", "Remember", false);
    UIFactory::CreateSlider(content, "Slider", 0, 1, 0.5f);
    UIFactory::CreateDropdown(content, "Dropdown", {"a", "b"});
    InputField* field = UIFactory::CreateInputField(content, "Password", "Password", ContentType::Password);
    field->SetText("secret");
    UIFactory::CreateText(content, "Text", "Some words");
    app->StepSeconds(1);  // animations settle, caches fill
    allocations = 0;
    counting = true;
    app->Step(10);
    // Switched off before the check, so allocations made by the test framework are not counted.
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
