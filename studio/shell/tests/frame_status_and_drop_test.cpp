// The main frame's status bar elements, the files dropped on the frame and its title.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "studio/shell/app/VQStudioDocumentSlot.h"
#include "studio/shell/frame/VQFrameDrop.h"
#include "studio/shell/frame/VQFrameTexts.h"
#include "studio/shell/frame/VQStatusBar.h"
#include "studio/shell/frame/VQStudioFrameView.h"
#include "studio/shell/looks/VQVisualManager.h"

namespace {

// The visible elements' ids, left to right.
std::vector<uint32_t> VisibleOrder(const VQStatusBar& bar) {
    // The map sorts by left edge whatever order the bar stores its elements in. Empty rectangles
    // are left out, since several of them could share a left edge and replace one another.
    std::map<int32_t, uint32_t> byLeft;
    for (const VQStatusElement& element : bar.GetElements())
        if (element.visible && !element.rect.IsEmpty()) byLeft[element.rect.left] = element.id;
    std::vector<uint32_t> order;
    for (const auto& [left, id] : byLeft) order.push_back(id);
    return order;
}

// Checks the bar as first laid out. Separators appear in the order as id 0.
TEST(StatusBar, TheFrameBuildsItsElementsWithCancelAndTheSliderHidden) {
    VQStatusBar bar;
    bar.Layout(800, 24);
    // Act pane, separator, scene pane, separator on the left; zoom pane and the last pane
    // on the right (Cancel and the slider hidden).
    EXPECT_EQ(VisibleOrder(bar), (std::vector<uint32_t>{15102, 0, 15100, 0, 32849, 32780}));
    // A hidden element can still be found and keeps its range and position; it just has an empty
    // rectangle.
    const VQStatusElement* slider = bar.Find(VQStatusBar::kZoomSliderId);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->minimum, 5);
    EXPECT_EQ(slider->maximum, 100);
    EXPECT_EQ(slider->position, 100);
    EXPECT_TRUE(slider->rect.IsEmpty());
    // Ten spaces are the zoom pane's starting text, so it is shown and has a width before any zoom
    // is set.
    EXPECT_EQ(bar.Find(VQStatusBar::kZoomPaneId)->text, std::string(10, ' '));
    EXPECT_EQ(bar.Find(VQStatusBar::kCancelId)->text, "Cancel");
    EXPECT_EQ(bar.Find(VQStatusBar::kActPaneId)->label, "Current Presentation Act");
    // The right-hand elements end at the bar's right edge; the free room lies between.
    EXPECT_EQ(bar.Find(VQStatusBar::kEndPaneId)->rect.right, 800);
    // Two empty panes of the smallest width and two separators.
    EXPECT_EQ(bar.GetFreeRect().left, 2 * VQStatusBar::kMinimumPaneWidth + 2 * VQStatusBar::kSeparatorWidth);
    // With Cancel and the slider hidden, the zoom pane is the leftmost element on the right side,
    // so the free room ends there.
    EXPECT_EQ(bar.GetFreeRect().right, bar.Find(VQStatusBar::kZoomPaneId)->rect.left);
}

TEST(StatusBar, CancelAndTheStagePanesShowAndHideAndTheFreeRoomFollows) {
    VQStatusBar bar;
    bar.Layout(800, 24);
    // Layout is called just once in this test. The show and hide calls below must therefore place
    // the elements again themselves.
    const int32_t freeAtStart = bar.GetFreeWidth();
    bar.ShowCancelButton(true);
    EXPECT_EQ(VisibleOrder(bar), (std::vector<uint32_t>{15102, 0, 15100, 0, 32859, 32849, 32780}));
    EXPECT_EQ(bar.GetFreeWidth(), freeAtStart - VQStatusBar::kButtonWidth);
    // The act, scene and zoom panes were already visible, so the slider, 32848, is the one
    // addition. The starting state thus matches neither setting of this switch.
    bar.ShowStageStatusPanes(true);
    EXPECT_EQ(VisibleOrder(bar), (std::vector<uint32_t>{15102, 0, 15100, 0, 32859, 32849, 32848, 32780}));
    EXPECT_EQ(bar.Find(VQStatusBar::kZoomSliderId)->rect.right - bar.Find(VQStatusBar::kZoomSliderId)->rect.left,
              100);
    // Hiding the stage's panes hides the four together; the separators stay.
    bar.ShowStageStatusPanes(false);
    // With the stage panes and Cancel both off, the two separators and the last pane are what
    // remains.
    bar.ShowCancelButton(false);
    EXPECT_EQ(VisibleOrder(bar), (std::vector<uint32_t>{0, 0, 32780}));
    // A hidden element is never hit; a shown one is.
    EXPECT_EQ(bar.HitTest(790, 10)->id, VQStatusBar::kEndPaneId);
    bar.ShowCancelButton(true);
    const VQRect cancel = bar.Find(VQStatusBar::kCancelId)->rect;
    EXPECT_EQ(bar.HitTest(cancel.left + 2, 10)->id, VQStatusBar::kCancelId);
    // The x is inside the button, but y 30 is below the bar's height of 24, so nothing is hit.
    EXPECT_EQ(bar.HitTest(cancel.left + 2, 30), nullptr);
}

TEST(StatusBar, SceneAndActTextsAndTheZoomRange) {
    VQStatusBar bar;
    bar.Layout(800, 24);
    // Without a name the pane falls back to the scene's number; a name replaces the whole text,
    // prefix included.
    bar.SetCurrentSceneText(3, "");
    EXPECT_EQ(bar.Find(VQStatusBar::kScenePaneId)->text, "Scene: 3");
    bar.SetCurrentSceneText(3, "Opening");
    EXPECT_EQ(bar.Find(VQStatusBar::kScenePaneId)->text, "Opening");
    // An empty act name gives an empty pane, without a bare "Act: " prefix.
    bar.SetCurrentActText("");
    EXPECT_EQ(bar.Find(VQStatusBar::kActPaneId)->text, "");
    bar.SetCurrentActText("Welcome");
    EXPECT_EQ(bar.Find(VQStatusBar::kActPaneId)->text, "Act: Welcome");
    // A longer text widens its pane and moves what follows.
    const VQRect act = bar.Find(VQStatusBar::kActPaneId)->rect;
    // "Act: Welcome" is 5 + 7 = 12 characters, and the margin counts once on each side.
    EXPECT_EQ(act.right - act.left, 12 * VQStatusBar::kCharacterWidth + 2 * VQStatusBar::kPaneMargin);
    EXPECT_GE(bar.Find(VQStatusBar::kScenePaneId)->rect.left, act.right);
    // SetZoom returns the value it settled on, held to the slider's range: 2 becomes 5 and 400
    // becomes 100.
    EXPECT_EQ(bar.SetZoom(2), 5);
    EXPECT_EQ(bar.SetZoom(400), 100);
    EXPECT_EQ(bar.SetZoom(40), 40);
    // The zoom pane takes its text and keeps its width.
    bar.ShowStageStatusPanes(true);
    const VQRect zoom = bar.Find(VQStatusBar::kZoomPaneId)->rect;
    EXPECT_TRUE(bar.SetZoomText("40%"));
    // The result tells whether the text changed, so setting the same text again gives false.
    EXPECT_FALSE(bar.SetZoomText("40%"));
    EXPECT_EQ(bar.Find(VQStatusBar::kZoomPaneId)->text, "40%");
    // A fresh layout could resize the pane to the three characters of "40%"; the rectangle must
    // stay as it was.
    bar.Layout(800, 24);
    EXPECT_EQ(bar.Find(VQStatusBar::kZoomPaneId)->rect, zoom);
}

// A bar too narrow for its elements: nothing overlaps and nothing is placed outside.
TEST(StatusBar, ANarrowBarNeverOverlapsItsElements) {
    VQStatusBar bar;
    bar.ShowCancelButton(true);
    bar.ShowStageStatusPanes(true);
    // With its "Act: " prefix this text is 65 characters long, which makes the act pane compete
    // with the fixed elements for room.
    bar.SetCurrentActText(std::string(60, 'x'));
    for (int32_t width : {0, 30, 150, 300}) {
        bar.Layout(width, 24);
        // The free width must stop at zero and not turn negative when the elements want more than
        // the bar has.
        EXPECT_GE(bar.GetFreeWidth(), 0) << width;
        int32_t end = 0;
        std::map<int32_t, VQRect> byLeft;
        for (const VQStatusElement& element : bar.GetElements())
            if (!element.rect.IsEmpty() && element.rect.right > element.rect.left)
                byLeft[element.rect.left] = element.rect;
        // Walks from left to right with the end of the previous rectangle. As end starts at 0,
        // this also catches an element placed left of the bar.
        for (const auto& [left, rect] : byLeft) {
            EXPECT_GE(left, end) << width;
            EXPECT_LE(rect.right, width) << width;
            end = rect.right;
        }
    }
}

// The view: the progress sits at the start of the free room, and the look's separators
// are drawn where the elements say.
TEST(StatusBar, TheViewDrawsTheSeparatorsAndPlacesTheProgressInTheFreeRoom) {
    VQLookState state;
    auto look = VQVisualManager::Create(9109, state);
    ASSERT_TRUE(look);
    VQStatusBar bar;
    VQStatusProgress progress;
    VQStudioFrameView view;
    view.SetLook(look.get());
    view.SetStatusBar(&bar);
    view.SetProgress(&progress);
    // The test never calls Layout on the bar; its places come from the view. Resizing therefore
    // precedes Show, which needs the free width.
    view.Resize(640, 400);
    ASSERT_TRUE(progress.Show(true, false, view.GetStatusFreeWidth()));
    view.Draw();
    const VQRect status = view.GetStatusRect();
    const VQRect progressRect = view.GetProgressRect();
    EXPECT_EQ(progressRect.left, bar.GetFreeRect().left);
    EXPECT_EQ(progressRect.right - progressRect.left, 200);
    // The first separator: its dark line in the middle of its element.
    const VQStatusElement* separator = nullptr;
    for (const VQStatusElement& element : bar.GetElements())
        if (element.kind == VQStatusElement::Kind::separator) {
            separator = &element;
            break;
        }
    ASSERT_NE(separator, nullptr);
    // The dark line is expected at the middle of the separator and the second colour one pixel to
    // its right.
    const int32_t x = (separator->rect.left + separator->rect.right) / 2;
    const int32_t y = (status.top + status.bottom) / 2;
    EXPECT_EQ(view.GetSurface().Rgb(x, y), look->GetColors().separator[0]);
    EXPECT_EQ(view.GetSurface().Rgb(x + 1, y), look->GetColors().separator[1]);
    // The bar is drawn unchanged beside it.
    const VQLookSurface plain = VQStudioFrameView::DrawBar(*look, VQVisualManager::Bar::status, status);
    // The plain bar is drawn on a surface of its own that begins at the bar's top, so y is shifted
    // by status.top while x is the same in both. Two pixels left of the dark line lies outside the
    // separator's drawing.
    EXPECT_EQ(view.GetSurface().Rgb(x - 2, y), plain.Rgb(x - 2, y - status.top));
    // An element's place in the view.
    EXPECT_EQ(view.GetStatusElementRect(VQStatusBar::kEndPaneId).bottom, status.bottom);
    EXPECT_TRUE(view.GetStatusElementRect(VQStatusBar::kCancelId).IsEmpty());
}

// A document slot that records what the drop asked of it.
class RecordingDocument : public VQStudioDocumentSlot {
public:
    std::vector<std::string> calls;
    bool open = false;
    bool IsOpen() const override { return open; }
    // No path counts as already open, so opening a file twice would not be cut short by this slot.
    bool IsOpenAt(const std::string&) const override { return false; }
    std::string GetTitle() const override { return open ? "Talk.vqcs" : ""; }
    int32_t GetOperatingMode() const override { return open ? 11 : -1; }
    bool CanClose() override { return true; }
    void Close() override { open = false; }
    void BeginImport() override { calls.push_back("begin"); }
    // Logs the path and reports success, so the order of begin, import and end can be compared as
    // one list.
    bool ImportFile(const std::string& path) override {
        calls.push_back("import " + path);
        return true;
    }
    void EndImport() override { calls.push_back("end"); }

protected:
    // Reached through the public Open that the tests hand to the drop. Setting open matters: files
    // later in the same drop then find a document to go into.
    bool OpenFile(const std::string& path, VQSaveQuestion) override {
        calls.push_back("open " + path);
        open = true;
        return true;
    }
};

// Runs a table of drops and compares the full list of calls. A file is imported when a document is
// open and the authoring view is shown; theme files, and files dropped without such a target, are
// opened.
TEST(FrameDrop, ThemeFilesOpenAndOtherFilesAreImportedIntoTheOpenDocument) {
    struct Case {
        const char* what;
        bool documentOpen;
        bool authoringShown;
        std::vector<std::string> dropped;
        std::vector<std::string> calls;
    } cases[] = {
        {"a theme file in capitals opens as a document", false, false, {"/d/design.VQCT"}, {"open /d/design.VQCT"}},
        {"a picture without a document goes to the open", false, false, {"/d/picture.png"}, {"open /d/picture.png"}},
        {"pictures are imported in one import", true, true, {"/d/a.png", "/d/b.wav"},
         {"begin", "import /d/a.png", "import /d/b.wav", "end"}},
        {"a theme file ends the import before it opens, and a new one follows", true, true,
         {"/d/a.png", "/d/t.vqct", "/d/b.png"},
         {"begin", "import /d/a.png", "end", "open /d/t.vqct", "begin", "import /d/b.png", "end"}},
        {"with the start page shown the document is not the target", true, false, {"/d/a.png"}, {"open /d/a.png"}},
        {"a dot in a folder name is no extension", true, true, {"/d/x.vqct/readme"},
         {"begin", "import /d/x.vqct/readme", "end"}},
        {"a file named vqct without a dot is no theme", false, false, {"/d/vqct"}, {"open /d/vqct"}},
    };
    // Each case gets a new document, so calls and the open flag do not carry over from the one
    // before.
    for (const Case& c : cases) {
        RecordingDocument document;
        document.open = c.documentOpen;
        VQFrameDrop drop(
            document, [&document](const std::string& path) { return document.Open(path); },
            [&c] { return c.authoringShown; });
        drop.Drop(c.dropped);
        EXPECT_EQ(document.calls, c.calls) << c.what;
    }
}

// The drop must ask for the authoring state again for each file. It is false at the start and
// turns true while the first file opens; an answer kept from the start would send the picture to
// open instead of import.
TEST(FrameDrop, AFileDroppedAfterAPresentationOpenedGoesIntoIt) {
    RecordingDocument document;
    bool authoring = false;
    VQFrameDrop drop(
        document,
        [&](const std::string& path) {
            authoring = true;  // opening switches to the Authoring workspace
            return document.Open(path);
        },
        [&] { return authoring; });
    drop.Drop({"/d/talk.vqcs", "/d/a.png"});
    EXPECT_EQ(document.calls, (std::vector<std::string>{"open /d/talk.vqcs", "begin", "import /d/a.png", "end"}));
}

// Without a document the title is the application name alone, with no trailing dash.
TEST(FrameTexts, TheTitleNamesTheOpenDocument) {
    EXPECT_EQ(VQFrameTitle("Corvantide Studio 2011", ""), "Corvantide Studio 2011");
    EXPECT_EQ(VQFrameTitle("Corvantide Studio 2011", "Talk.vqcs"), "Corvantide Studio 2011 - Talk.vqcs");
}

}  // namespace
