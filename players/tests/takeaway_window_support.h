#pragma once
// Helpers of the take-away window tests: a window host without a display, and
// take-aways made from the compiled-in layout template with a chain of scenes whose
// preview pictures are exported into the take-away's dictionary, as publishing does.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "players/takeaway/VQTakeAwayRecord.h"
#include "players/takeawaywindow/VQTakeAwayWindowModel.h"

class VQPresentationPlaybackPoint;
class VQRenderDictionary;

namespace takeaway_window_test {

// Records what the model asks of its window; commands wait in a queue until run.
class TestHost : public VQTakeAwayWindowHost {
public:
    VQRect GetClientRect() const override { return client; }
    void Repaint(const VQRect*) override { ++repaints; }
    void StartTimer(int64_t periodMs) override {
        timerPeriod = periodMs;
        timerRunning = true;
    }
    void StopTimer() override { timerRunning = false; }
    void PostCommand(int command) override { posted.push_back(command); }
    void TakeFocus() override { ++focusTaken; }
    int64_t Now() const override { return now; }
    void GetKeyState(uint16_t, bool& down, bool& toggled) const override { down = toggled = false; }
    void SetCursorKind(int kind) override { cursor = kind; }
    void AskHistoryQuestion() override { ++questions; }

    // Runs the queued commands on the model, as the window's loop does.
    void RunPosted(VQTakeAwayWindowModel& model) {
        while (!posted.empty()) {
            const int command = posted.front();
            posted.pop_front();
            model.ExecuteCommand(command);
        }
    }

    VQRect client{0, 0, 600, 450};
    int64_t now = 1000;
    int repaints = 0;
    int focusTaken = 0;
    int cursor = -1;
    int questions = 0;
    int64_t timerPeriod = 0;
    bool timerRunning = false;
    std::deque<int> posted;
};

// The template of a layout read into a new dictionary (one reference for the caller),
// with its frame rectangle, background and frame rate. Layout 1 unless told: notes below
// the viewer, every part of the window shown.
struct TemplateMovie {
    VQRenderDictionary* dictionary = nullptr;
    VQRect frame;
    uint32_t background = 0;
    int32_t frameRate = 0;
};
TemplateMovie ReadTemplate(int layout = 1);

// A line of scenes, each with a new id, a preview picture and, when notes are given,
// that text in its notes record. The caller owns the head.
VQPresentationPlaybackPoint* MakeChain(int count, const std::vector<const char16_t*>& notes = {});
// The ids of a line, in order.
std::vector<VQUniqueID> LineIds(VQPresentationPlaybackPoint* head);
// The plain text of a point's notes record.
VQString NotesText(VQPresentationPlaybackPoint* point);
// Sets a point's notes record to a text.
void SetNotesText(VQPresentationPlaybackPoint* point, const char16_t* text);

// A complete take-away record as the Studio writes one: the template with the chain's
// previews, the chain, and a base point for the chain's first scene (or, with
// snapshotCount > 0, snapshots of the first scenes of the chain).
VQTakeAwayRecord MakeTakeAwayRecord(int scenes, int snapshotCount = 0, const std::vector<const char16_t*>& notes = {});

// Where the take-away movie of the model puts its notes area: "below", "above", "left"
// or "right" of the scene viewer, "none" when it is hidden; with the buttons under the
// viewer. Anything else (a part missing, overlapping, buttons elsewhere) is "mixed".
inline std::string NotesPlaceOf(const VQTakeAwayWindowModel& model) {
    struct Box {
        double left = 0, top = 0, right = 0, bottom = 0;
        bool visible = false;
    };
    auto box = [&model](const char16_t* name, Box& b) {
        VQRenderActionObject clip, x, y, width, height, visible;
        VQRenderActionObject* root = model.GetRootClip();
        if (!root || !root->Dereference()->GetMember(name, clip) || !clip.Dereference()->GetMember(u"_x", x) ||
            !clip.Dereference()->GetMember(u"_y", y) || !clip.Dereference()->GetMember(u"_width", width) ||
            !clip.Dereference()->GetMember(u"_height", height) || !clip.Dereference()->GetMember(u"_visible", visible))
            return false;
        b = {x.ToNumber(), y.ToNumber(), x.ToNumber() + width.ToNumber(), y.ToNumber() + height.ToNumber(),
             visible.ToBoolean()};
        return true;
    };
    Box viewer, notes, next;
    if (!box(u"mPPVParent", viewer) || !box(u"mTextArea", notes) || !box(u"mNextButton", next) || !viewer.visible)
        return "mixed";
    if (next.top < viewer.bottom || next.left <= viewer.left || next.right >= viewer.right) return "mixed";
    if (!notes.visible) return "none";
    if (notes.top >= next.bottom) return "below";
    if (notes.bottom <= viewer.top) return "above";
    if (notes.right <= viewer.left) return "left";
    if (notes.left >= viewer.right) return "right";
    return "mixed";
}

}  // namespace takeaway_window_test
