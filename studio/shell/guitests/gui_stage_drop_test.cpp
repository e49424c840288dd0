// Theme media dragged from the gallery onto the stage as a user meets it: the real
// program in a virtual X server with a window manager, driven by xdotool, on a
// presentation of the sample theme made by the test, whose second scene holds a picture
// actor in the middle of the stage (placed here through the stage's own drop). A picture
// let go on the actor's container fills it, as the headless renderer draws the same
// change made here; a sound let go on the stage is added behind the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/conversion/VQConversionHandOver.h"
#include "assets/core/VQAssetCodes.h"
#include "assets/core/VQCAsset.h"
#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/tests/sample_theme_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "players/tests/gui_support.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationAspect.h"
#include "studio/document/drag/VQDragPayloads.h"
#include "studio/document/stage/VQStageAssetDrop.h"
#include "studio/document/theme/VQThemeFile.h"
#include "studio/shell/guitests/gui_studio_fixture.h"

namespace gui_stage_drop {

using namespace gui_studio;

// The first asset of a kind in the library, depth first.
VQCAsset* FirstOfType(VQCAsset* folder, int32_t type) {
    if (!folder) return nullptr;
    if (folder->GetType() == type) return folder;
    for (VQUndoObject* child : *folder->GetChildren())
        if (VQCAsset* found = FirstOfType(static_cast<VQCAsset*>(child), type)) return found;
    return nullptr;
}

// The theme's category of media shown in its Theme Media ("Pictures", "Sounds"...): a
// child of its one top-level plain folder.
VQCAsset* ShownThemeFolder(VQCAsset* theme, const char16_t* name) {
    for (VQUndoObject* child : *theme->GetChildren()) {
        auto* folder = static_cast<VQCAsset*>(child);
        if (folder->GetType() == VQAssetType::kFolder) return folder->FindChildByName(VQString(name));
    }
    return nullptr;
}

class GuiStageDropTest : public StageWindowTest {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(sample_theme::SampleThemeMovie()))
            GTEST_SKIP() << "the sample theme was not built";
        ASSERT_NO_FATAL_FAILURE(StageWindowTest::SetUp());
        // The support shapes give the containers their hit targets.
        StartEngine();
        // The sample theme with its actors analysed, as a theme file: the test's
        // presentation is made on it, and the Studio finds it among its themes.
        {
            sample_theme::Held<VQCAssetTheme> theme;
            sample_theme::ReadSampleTheme(*theme, sample_theme::SampleThemeAssetData());
            // A picture of the theme shown in its Theme Media, as a designer shows one.
            VQCAsset* picture = FirstOfType(theme.get(), VQAssetType::kImage);
            VQCAsset* shown = ShownThemeFolder(theme.get(), u"Pictures");
            ASSERT_TRUE(picture && shown);
            picture->AddRef();
            ASSERT_TRUE(picture->GetParent()->RemoveChild(picture));
            ASSERT_TRUE(shown->AddChild(picture));
            picture->Release();
            VQFileException error;
            ASSERT_TRUE(
                VQThemeFile::Write(VQString::FromUtf8(folder / "Actors.vqct"), *theme, nullptr, nullptr, &error))
                << error.what();
        }
        std::filesystem::create_directories(folder / "program/Themes");
        std::filesystem::copy_file(folder / "Actors.vqct", folder / "program/Themes/Actors.vqct");
        document = std::make_unique<VQAppThemeDoc>(documentHost);
        ASSERT_TRUE(document->LoadThemeFile(VQString::FromUtf8(folder / "Actors.vqct"), false, true));
        // A sound of the author's in the Presentation Media.
        ASSERT_TRUE(WriteTone(folder / "chime.wav"));
        VQCAssetPresentation* media = document->GetTheme()->GetPresentationLibrary();
        VQCAsset* sounds = media ? media->GetDisplayedFolder()->FindChildByName(VQString(u"Sounds")) : nullptr;
        ASSERT_NE(sounds, nullptr);
        document->ImportDroppedFiles({folder / "chime.wav"}, sounds);
        ASSERT_NE(FirstOfType(sounds, VQAssetType::kSound), nullptr);
        // The sound's conversion ends on this thread, as the program's idle time ends it.
        ASSERT_TRUE(gui_test::WaitUntil(
            [&] {
                VQGetConversionHandOver().WaitForTask(std::chrono::milliseconds(100));
                VQGetConversionHandOver().Drain();
                return !document->GetTheme()->IsImporting();
            },
            kWait))
            << "the sound's import never ends";
        VQCPresentation* p = document->GetPresentation();
        {
            VQUndoTransaction step(u"mode");
            ASSERT_TRUE(p->SetOperatingMode(VQCPresentation::kModePresentation));
        }
        // The view is the stage at full size: a view point is a stage point.
        p->GetAspect().GetSizeInPixels(stageWidth, stageHeight);
        document->GetRenderer()->SetViewRect(VQRect(0, 0, stageWidth, stageHeight), true);
        editor = std::make_unique<VQStageEditor>(*document, stageHost);
        // A scene of its own after the act's first entry (which takes no actors).
        p->GoToFirstPoint();
        if (!p->GoToNextPoint()) editor->OnAddScene();
        ASSERT_EQ(p->GetCurrentPointIndex(), 1);
        editor->RefreshStage(false);
        // A picture actor in the middle of the stage: its container's hit target is there.
        VQCAsset* carrier = document->GetTheme()->FindBySymbolName(VQString(u"_VQImageActor"));
        ASSERT_NE(carrier, nullptr);
        ASSERT_EQ(Drop(carrier, StageMiddle()), VQStageAssetDrop::kEffectCopy);
        pictureActor = editor->GetSelectedActorId();
        ASSERT_NE(pictureActor, -1);
        const VQString target = VQString::FromUtf8(folder / "Drops.vqcs");
        ASSERT_TRUE(document->DoSave(&target, true)) << document->GetLastError().ToUtf8();
    }
    VQPoint StageMiddle() const { return VQPoint(stageWidth / 2, stageHeight / 2); }
    // The test's own drop of an asset at a view point: its effect.
    uint32_t Drop(VQCAsset* asset, const VQPoint& at) {
        VQStageAssetDrop drop(*editor);
        const std::unique_ptr<VQDragTokenEntry> payload = VQDragPayloads::OfferThemeAsset(asset);
        const VQDragToken::Bytes bytes = payload->Bytes();
        if (!drop.OnDragEnter(VQDragPayloads::kThemeAssetFormat, bytes.data(), bytes.size(), at)) return 0;
        drop.OnDragOver(at);
        return drop.OnDrop(at);
    }
    // Starts the Studio on the test's presentation at the scene with the picture actor,
    // the panes laid out and the gallery showing a palette (1 the theme's media, 2 the
    // presentation's).
    void Start(int palette) {
        studio = StartOn("Drops.vqcs");
        ASSERT_TRUE(studio->Started());
        window = display->WaitForWindow(" - Drops\\.vqcs$", kWait);
        ASSERT_NE(window, 0u) << studio->Log();
        ASSERT_TRUE(WaitForState("stage-mode", "11")) << studio->Log();
        ASSERT_NO_FATAL_FAILURE(WaitForPanes());
        if (State()["stage-scene"] != "1") {
            ASSERT_TRUE(WaitForState("scenes-item-1", [](const std::string& v) { return Numbers(v).size() >= 4; }));
            Click(Middle(State()["scenes-item-1"]));
            ASSERT_TRUE(WaitForState("stage-scene", "1")) << StateText();
        }
        ASSERT_TRUE(WaitForState("stage-depths", [&](const std::string& v) {
            const std::vector<int> ids = Numbers(v);
            return std::find(ids.begin(), ids.end(), pictureActor) != ids.end();
        })) << StateText();
        Click(Middle(State()["gallery-button-" + std::to_string(palette)]));
        ASSERT_TRUE(WaitForState("gallery-palette", std::to_string(palette))) << StateText();
    }
    // The gallery's cell of the named asset (its place line) on the tab of that name, once
    // the page shows it; empty when it never does.
    std::string CellOf(const std::string& tabName, const std::string& name) {
        int tab = -1;
        WaitForState("gallery-tabs", [&](const std::string& v) {
            auto state = State();
            for (int i = 0; i < std::atoi(v.c_str()); ++i)
                if (NameOf(state["gallery-tab-" + std::to_string(i)]) == tabName) tab = i;
            return tab >= 0;
        });
        if (tab < 0) return {};
        Click(Middle(State()["gallery-tab-" + std::to_string(tab)]));
        std::string cell;
        WaitForState("gallery-cells", [&](const std::string& v) {
            auto state = State();
            for (int i = 0; i < std::atoi(v.c_str()); ++i)
                if (NameOf(state["gallery-cell-" + std::to_string(i)]) == name)
                    cell = state["gallery-cell-" + std::to_string(i)];
            return !cell.empty();
        });
        return cell;
    }
    std::pair<int, int> StageMiddleOnScreen() {
        const std::vector<int> r = Numbers(State()["stage-rect"]);
        return Screen((r.at(0) + r.at(2)) / 2, (r.at(1) + r.at(3)) / 2);
    }
    // Pressed on a gallery cell and moved onto the stage in small steps (past the
    // toolkit's drag threshold), the button held; the caller lets go.
    void DragOnto(std::pair<int, int> from, std::pair<int, int> to) {
        DragMotion motion;
        motion.steps = 16;
        motion.dragAndDrop = true;
        motion.letGo = false;
        Drag(from, to, motion);
    }
    void LetGo() { Xdotool({"mouseup", "1"}); }
    // The stage on the screen (x, y, width, height).
    std::vector<int> StageOnScreen() {
        const std::vector<int> r = Numbers(State()["stage-rect"]);
        const auto [x, y] = Screen(r.at(0), r.at(1));
        return {x, y, r.at(2) - r.at(0), r.at(3) - r.at(1)};
    }

    std::unique_ptr<gui_test::Process> studio;
    unsigned long window = 0;
    int32_t stageWidth = 0, stageHeight = 0;
    int32_t pictureActor = -1;
};

// Pixels of two pictures of the same size that differ by more than the anti-aliasing's
// tolerance, leaving out those within 5 pixels of a rectangle's edges (the selection's
// outline drawn over the stage).
size_t Differing(const gui_test::Picture& a, const gui_test::Picture& b, const std::vector<int>& outline) {
    size_t differing = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (outline.size() == 4) {
                const bool nearX = x >= outline[0] - 5 && x <= outline[2] + 5;
                const bool nearY = y >= outline[1] - 5 && y <= outline[3] + 5;
                const bool onEdge = (nearX && (std::abs(y - outline[1]) <= 5 || std::abs(y - outline[3]) <= 5)) ||
                                    (nearY && (std::abs(x - outline[0]) <= 5 || std::abs(x - outline[2]) <= 5));
                if (onEdge) continue;
            }
            const size_t i = (size_t(y) * size_t(a.width) + size_t(x)) * 3;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])) > 2) {
                    ++differing;
                    break;
                }
        }
    return differing;
}

}  // namespace gui_stage_drop

using namespace gui_stage_drop;

TEST_F(GuiStageDropTest, APictureLetGoOnAnActorsContainerFillsItAsOneStep) {
    VQCAsset* picture = FirstOfType(document->GetTheme(), VQAssetType::kImage);
    ASSERT_NE(picture, nullptr);
    Start(1);
    const std::string cell = CellOf("Pictures", picture->GetName().ToUtf8());
    ASSERT_FALSE(cell.empty()) << "no gallery cell shows " << picture->GetName().ToUtf8() << "\n" << StateText();
    const size_t start = UndoCount();

    // Held over the middle of the stage the container is outlined; let go there it takes
    // the picture: no new actor.
    DragOnto(Middle(cell), StageMiddleOnScreen());
    EXPECT_TRUE(WaitForState("stage-drop-target", [](const std::string& v) {
        const std::vector<int> r = Numbers(v);
        return r.size() == 4 && r[2] > r[0] && r[3] > r[1];
    })) << StateText();
    LetGo();
    EXPECT_EQ(WaitForUndoCount(start + 1), "Replace Content: mImage") << studio->Log();
    EXPECT_EQ(Numbers(State()["stage-depths"]).size(), 1u) << State()["stage-depths"];

    // The same drop here, drawn by the headless renderer at the Studio's stage size.
    const std::vector<int> s = StageOnScreen();
    const gui_test::Picture empty = Headless(s[2], s[3]);
    document->GetRenderer()->SetViewRect(VQRect(0, 0, stageWidth, stageHeight), true);
    ASSERT_EQ(Drop(picture, StageMiddle()), VQStageAssetDrop::kEffectCopy);
    const gui_test::Picture filled = Headless(s[2], s[3]);
    ASSERT_GT(Differing(empty, filled, {}), size_t(s[2]) * size_t(s[3]) / 500) << "the picture changes nothing";

    // The screen shows it (once the stage has settled), but for the selection's outline.
    size_t differing = 0;
    for (int attempt = 0; attempt < kWait / 250; ++attempt) {
        gui_test::Picture screen;
        std::string error;
        ASSERT_TRUE(display->Screenshot(screen, error)) << error;
        const std::vector<int> n = Numbers(State()["stage-overlay"]), r = Numbers(State()["stage-rect"]);
        std::vector<int> outline;
        if (n.size() >= 4 && n[0] != 0) {
            outline = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
            for (size_t i = 2; i + 1 < n.size(); i += 2) {
                outline[0] = std::min(outline[0], n[i] - r[0]), outline[2] = std::max(outline[2], n[i] - r[0]);
                outline[1] = std::min(outline[1], n[i + 1] - r[1]), outline[3] = std::max(outline[3], n[i + 1] - r[1]);
            }
        }
        differing = Differing(screen.Crop(s[0], s[1], s[2], s[3]), filled, outline);
        if (differing * 500 < size_t(s[2]) * size_t(s[3])) break;
        gui_test::Pause(250);
    }
    EXPECT_LT(differing * 500, size_t(s[2]) * size_t(s[3])) << differing << " pixels differ";
    Quit(window, *studio);
}

TEST_F(GuiStageDropTest, ASoundLetGoOnTheStageIsAddedBehindTheRestAsOneStep) {
    VQCAsset* sound = FirstOfType(document->GetTheme()->GetPresentationLibrary(), VQAssetType::kSound);
    ASSERT_NE(sound, nullptr);
    Start(2);
    const std::string cell = CellOf("Sounds", sound->GetName().ToUtf8());
    ASSERT_FALSE(cell.empty()) << "no gallery cell shows " << sound->GetName().ToUtf8() << "\n" << StateText();
    const size_t start = UndoCount();
    const std::vector<int> before = Numbers(State()["stage-depths"]);

    // Let go away from the picture actor's container.
    const std::vector<int> r = Numbers(State()["stage-rect"]);
    DragOnto(Middle(cell), Screen(r.at(0) + (r.at(2) - r.at(0)) / 8, r.at(1) + (r.at(3) - r.at(1)) / 8));
    LetGo();
    EXPECT_EQ(WaitForUndoCount(start + 1), "Add Sound: " + sound->GetName().ToUtf8()) << studio->Log();
    ASSERT_TRUE(WaitForState("stage-depths", [&](const std::string& v) {
        return Numbers(v).size() == before.size() + 1;
    })) << State()["stage-depths"];
    // The new actor is the back one; the others keep their order in front of it.
    const std::vector<int> after = Numbers(State()["stage-depths"]);
    EXPECT_EQ(std::find(before.begin(), before.end(), after.front()), before.end()) << State()["stage-depths"];
    EXPECT_EQ(std::vector<int>(after.begin() + 1, after.end()), before);
    Quit(window, *studio);
}
