#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "studio/shell/fonts/VQFontListThread.h"

namespace {

using namespace std::chrono_literals;

// Work whose font listing waits until the test opens the gate.
struct Gate {
    std::promise<void> entered;  // the worker is listing the fonts
    std::promise<void> open;
    std::shared_future<void> opened{open.get_future().share()};
    std::atomic<int> boxes{0};
};

VQFontListThread::Work GatedWork(const std::shared_ptr<Gate>& gate) {
    VQFontListThread::Work work;
    work.enumerate = [gate] {
        gate->entered.set_value();
        gate->opened.wait();
    };
    work.buildBox = [gate] {
        auto box = std::make_unique<VQFontBox>();
        box->items.push_back({"Box " + std::to_string(++gate->boxes)});
        return box;
    };
    return work;
}

}  // namespace

TEST(FontListThread, TakingWaitsForTheBuildAndGivesTheBoxOnce) {
    auto gate = std::make_shared<Gate>();
    VQFontListThread thread(GatedWork(gate));
    EXPECT_EQ(thread.TakeFontBox(), nullptr);  // no worker yet
    thread.Start();
    gate->entered.get_future().wait();
    auto taken = std::async(std::launch::async, [&thread] { return thread.TakeFontBox(); });
    EXPECT_EQ(taken.wait_for(50ms), std::future_status::timeout);  // the listing holds the lock
    gate->open.set_value();
    std::unique_ptr<VQFontBox> box = taken.get();
    // The take may have come between the listing and the build; then the box follows.
    if (!box) {
        ASSERT_TRUE(thread.WaitUntilBuilt(10s));
        box = thread.TakeFontBox();
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->items[0].name, "Box 1");
    EXPECT_EQ(thread.TakeFontBox(), nullptr);
    std::unique_ptr<VQFontBox> copy = thread.CopyFontBoxTemplate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->items, box->items);
    // Copies are deep: the source can go first.
    box.reset();
    EXPECT_EQ(copy->items[0].name, "Box 1");
    EXPECT_TRUE(thread.Stop());
}

TEST(FontListThread, ASecondStartBuildsOnlyOnceTheBoxWasTaken) {
    auto gate = std::make_shared<Gate>();
    gate->open.set_value();
    VQFontListThread thread(GatedWork(gate));
    thread.Start();
    ASSERT_TRUE(thread.WaitUntilBuilt(10s));
    thread.Start();  // a box is still pending: nothing is built
    ASSERT_TRUE(thread.WaitUntilBuilt(10s));
    EXPECT_EQ(thread.GetBuildCount(), 1);
    ASSERT_NE(thread.TakeFontBox(), nullptr);
    thread.Start();
    ASSERT_TRUE(thread.WaitUntilBuilt(10s));
    EXPECT_EQ(thread.GetBuildCount(), 2);
    std::unique_ptr<VQFontBox> second = thread.TakeFontBox();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->items[0].name, "Box 2");
}

TEST(FontListThread, StoppingWhileFontsAreListedEndsPromptly) {
    auto gate = std::make_shared<Gate>();
    auto thread = std::make_unique<VQFontListThread>(GatedWork(gate));
    thread->Start();
    const auto before = std::chrono::steady_clock::now();
    // Without the bounded wait closing the Studio here waited for the whole listing.
    EXPECT_FALSE(thread->Stop(100ms));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    thread.reset();
    // The worker finishes on its own once the listing returns, touching only what it shares.
    gate->open.set_value();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(gate->boxes.load(), 0);  // it quit without building a box
}

TEST(FontListThread, TheInstalledFontsGiveABoxOfFamilies) {
    // The worker's own work, run here: on a busy machine the lowest-priority worker may
    // take any time, and this checks only what it builds.
    const VQFontListThread::Work work = VQFontListThread::InstalledFonts();
    work.enumerate();
    std::unique_ptr<VQFontBox> box = work.buildBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->items.empty());
    for (size_t i = 1; i < box->items.size(); ++i) EXPECT_NE(box->items[i].name, box->items[i - 1].name);
}
