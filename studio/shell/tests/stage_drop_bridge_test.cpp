// The bridge from the toolkit's drag callbacks to the stage pane's drag handlers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "studio/shell/app/VQStudioStagePane.h"
#include "studio/shell/drop/VQStageDropBridge.h"

namespace {

// A pane that records the drag calls it gets and takes every drag.
class DragLog : public VQStudioStagePane {
public:
    void OnSize(int32_t, int32_t) override {}
    void SetBackground(uint32_t) override {}
    void OnTimer() override {}
    void OnMouse(int32_t, int32_t, int, bool, uint32_t) override {}
    void OnKey(uint16_t, uint16_t, bool, uint32_t) override {}
    void CopyPixels(const VQRect&, uint8_t*, size_t) override {}
    std::optional<std::pair<bool, bool>> GetCommandState(uint32_t) override { return std::nullopt; }
    bool RunCommand(uint32_t) override { return false; }
    bool SetOperatingMode(int32_t) override { return false; }
    void OnDocumentChanged() override {}
    uint32_t OnDragEnter(const std::string& format, const void*, size_t size, int32_t, int32_t,
                         uint32_t keys) override {
        calls.push_back("enter " + format + " " + std::to_string(size) + (keys ? " keys " + std::to_string(keys) : ""));
        return 1;
    }
    uint32_t OnDragOver(int32_t, int32_t, uint32_t keys) override {
        calls.push_back(keys ? "over keys " + std::to_string(keys) : "over");
        return 1;
    }
    void OnDragLeave() override { calls.push_back("leave"); }
    uint32_t OnDrop(int32_t, int32_t) override {
        calls.push_back("drop");
        return 1;
    }
    std::vector<std::string> calls;
};

struct Bridge {
    DragLog pane;
    std::vector<std::function<void()>> waiting;
    uint32_t keys = 0;
    VQStageDropBridge bridge{{"fmt", "act"},
                             [this] { return &pane; },
                             [this](std::function<void()> f) { waiting.push_back(std::move(f)); },
                             [this] { return keys; }};
    void RunWaiting() {
        std::vector<std::function<void()>> now;
        now.swap(waiting);
        for (auto& f : now) f();
    }
};

}  // namespace

TEST(StageDropBridge, ALeaveReportedJustBeforeTheDropKeepsTheDrag) {
    Bridge b;
    const std::vector<uint8_t> payload(20, 7);
    EXPECT_TRUE(b.bridge.OnOwnDragEnter(1, 2, payload));
    EXPECT_TRUE(b.bridge.OnDragOver(3, 4, false));
    // Some display servers say the drag left just before they drop it.
    b.bridge.OnDragLeave();
    EXPECT_TRUE(b.bridge.OnDrop(3, 4, payload));
    b.RunWaiting();
    EXPECT_EQ(b.pane.calls, (std::vector<std::string>{"enter fmt 20", "over", "drop"}));
}

TEST(StageDropBridge, ALeaveIsActedOnOnceTheWaitingEventsRanAndADropWithoutEnterEntersFirst) {
    Bridge b;
    const std::vector<uint8_t> payload(20, 7);
    b.bridge.OnOwnDragEnter(1, 2, payload);
    b.bridge.OnDragLeave();
    b.RunWaiting();
    // Files and moves after the leave go nowhere.
    EXPECT_FALSE(b.bridge.OnDragOver(3, 4, false));
    EXPECT_FALSE(b.bridge.OnDragOver(3, 4, true));
    EXPECT_EQ(b.pane.calls, (std::vector<std::string>{"enter fmt 20", "leave"}));
    b.pane.calls.clear();
    EXPECT_TRUE(b.bridge.OnDrop(5, 6, payload));
    EXPECT_EQ(b.pane.calls, (std::vector<std::string>{"enter fmt 20", "drop"}));
}

// An act dragged from the act windows reaches the pane in its own format, with the keys
// that choose copy (Ctrl) or clone: the pane once heard one format and no keys.
TEST(StageDropBridge, ThePaneHearsTheDragsFormatAndTheKeysHeld) {
    Bridge b;
    const std::vector<uint8_t> payload(20, 7);
    b.bridge.OnDragFormat("act");
    b.keys = 0x8;
    b.bridge.OnOwnDragEnter(1, 2, payload);
    b.keys = 0x4;
    b.bridge.OnDragOver(3, 4, false);
    // The drop tells the format again; it is the same drag.
    b.bridge.OnDragFormat("act");
    b.bridge.OnDrop(3, 4, payload);
    EXPECT_EQ(b.pane.calls, (std::vector<std::string>{"enter act 20 keys 8", "over keys 4", "drop"}));
    // The next drag carries the other format.
    b.pane.calls.clear();
    b.keys = 0;
    b.bridge.OnDragFormat("fmt");
    b.bridge.OnDrop(5, 6, payload);
    EXPECT_EQ(b.pane.calls, (std::vector<std::string>{"enter fmt 20", "drop"}));
}
