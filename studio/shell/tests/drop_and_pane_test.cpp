/*
 * Checks that a drop target passes drag callbacks on to its window's overridable hooks, and that
 * the pane rules give the expected style bits and caption buttons. One window keeps the default
 * hooks, the other overrides them and records what arrives.
 */
#include <gtest/gtest.h>

#include "studio/shell/drop/VQAppDropWindow.h"
#include "studio/shell/frame/VQPaneRules.h"

namespace {

class AnyData : public VQDropData {
public:
    bool HasFormat(const char*) const override { return true; }
};

class FileWindow : public VQAppDropWindow {
public:
    uint32_t OnDropOver(const VQDropData& data, uint32_t, int32_t, int32_t) override {
        return data.HasFormat("files") ? VQDropEffect::kCopy : VQDropEffect::kNone;
    }
    bool OnDropData(const VQDropData&, uint32_t effect, int32_t x, int32_t y) override {
        // Effect and point are compared too, so a target that mixed up its arguments would fail.
        dropped = effect == VQDropEffect::kCopy && x == 5 && y == 6;
        return dropped;
    }
    void OnDropLeave() override { left = true; }
    bool dropped = false, left = false;
};

}  // namespace

TEST(DropWindow, TheDefaultHooksAcceptNothing) {
    VQAppDropWindow window;
    VQAppDropTarget target(window);
    const AnyData data;
    EXPECT_EQ(target.OnDragEnter(data, 0, 1, 1), VQDropEffect::kNone);
    EXPECT_EQ(target.OnDragOver(data, 0, 1, 1), VQDropEffect::kNone);
    EXPECT_FALSE(target.OnDrop(data, VQDropEffect::kCopy, 1, 1));
    // Called without a check: the default hook merely has to accept the call.
    target.OnDragLeave();
}

TEST(DropWindow, TheTargetHandsEachCallbackToItsWindowsHooks) {
    FileWindow window;
    VQAppDropTarget target(window);
    const AnyData data;
    EXPECT_EQ(target.OnDragOver(data, 0, 5, 6), VQDropEffect::kCopy);
    EXPECT_TRUE(target.OnDrop(data, VQDropEffect::kCopy, 5, 6));
    EXPECT_TRUE(window.dropped);
    target.OnDragLeave();
    EXPECT_TRUE(window.left);
}

TEST(PaneRules, TheMenuBarLosesItsGripperAndBordersAndPanesCannotBeClosed) {
    // The bits 0x00400F00 are cleared, 0x4 is set and others such as 0x2000 are kept.
    EXPECT_EQ(VQPaneStyle::MenuBarStyle(0x00400F00u | 0x2000u), 0x2004u);
    EXPECT_EQ(VQPaneStyle::MenuBarStyle(0xFFFFFFFFu), 0xFFBFF0FFu);
    const auto buttons = VQPaneCaptionButtons();
    EXPECT_EQ(buttons, (std::vector<VQPaneCaptionButton>{VQPaneCaptionButton::pin, VQPaneCaptionButton::menu}));
}
