// The start page's entries of presentations the theme document saved: what they show,
// their preview, and every cut of such a file giving an entry with an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/image/VQMemoryDIB.h"
#include "platform/timer/VQFrameTimer.h"
#include "foundation/storage/VQStorage.h"
#include "player/headless/VQEngineSession.h"
#include "presentation/document/VQPresentation.h"
#include "resources/VQBuiltinMovies.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/shell/startpage/VQRecentFileEntry.h"
#include "studio/shell/startpage/VQRecentFileList.h"
#include "studio/shell/startpage/VQRecentFilePreview.h"
#include "studio/shell/startpage/VQStartPage.h"
#include "studio/shell/startpage/VQStartPagePreview.h"
#include "studio/shell/startpage/VQStartPageView.h"
#include "studio/shell/tests/shell_test_folder.h"
#include "studio/shell/themes/VQThemeIndex.h"

namespace {

namespace fs = std::filesystem;

class RecentFileDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        VQBuiltinMovies::Register();
        fs::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder / "sample.vqct");
        ASSERT_TRUE(VQThemeIndex::ReadThemeInfo(folder / "sample.vqct", theme));
        talk = folder / "Talk.vqcs";
        VQDocumentHost host;
        VQAppThemeDoc document(host);
        ASSERT_TRUE(document.LoadThemeFile(VQString::FromUtf8(folder / "sample.vqct"), true, true));
        const VQString target = VQString::FromUtf8(talk);
        ASSERT_TRUE(document.DoSave(&target, true)) << document.GetLastError().ToUtf8();
    }

    VQEngineSession engine{VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId, VQBuiltinMovies::kType,
                           1};
    ShellTestFolder folder;
    ThemeInfoRecord theme;
    std::string talk;
};

TEST_F(RecentFileDocumentTest, ASavedPresentationShowsItsSnapshotThemeAndPreview) {
    const VQRecentFileEntry entry = VQReadRecentFileEntry(talk, "C");
    ASSERT_TRUE(entry.CanOpen()) << entry.problemText;
    EXPECT_EQ(entry.title, "Talk");
    ASSERT_TRUE(entry.snapshot);
    EXPECT_FALSE(entry.snapshotDamaged);
    EXPECT_EQ(entry.snapshot->GetWidth(), VQRecentFileEntry::kSnapshotWidth);
    EXPECT_EQ(entry.snapshot->GetHeight(), VQRecentFileEntry::kSnapshotHeight);
    ASSERT_TRUE(entry.theme);
    EXPECT_EQ(entry.theme->themeId, theme.themeId);
    EXPECT_EQ(entry.theme->name, theme.name);
    EXPECT_EQ(entry.themeVersionText,
              VQThemeVersionText(theme.versionMajor, theme.versionMinor, theme.versionBuild));
    VQViewerFile preview;
    ASSERT_EQ(VQRecentFilePreview::Read(talk, preview), VQRecentFilePreview::Status::ok);
    ASSERT_TRUE(preview.IsLoaded());
    EXPECT_NE(preview.GetDictionary(), nullptr);
}

// Another program holding the file keeps it on the list, and its entry says why.
TEST_F(RecentFileDocumentTest, ALockedPresentationStaysOnTheListAndSaysWhy) {
    // A program writing the file holds it alone; readers share it.
    VQStorage holder;
    ASSERT_TRUE(holder.Open(VQString::FromUtf8(talk), VQStorage::kOpenUpdate));
    const VQRecentFileEntry entry = VQReadRecentFileEntry(talk, "C");
    EXPECT_EQ(entry.problem, VQRecentFileProblem::locked);
    EXPECT_FALSE(entry.problemText.empty());
    VQRecentFileList list;
    list.Add(talk);
    EXPECT_FALSE(list.RemoveGone());
    holder.Abort();
    EXPECT_TRUE(VQReadRecentFileEntry(talk, "C").CanOpen());
}

// Every length the file can be cut to reads as an entry that cannot open, or one that
// lost only its snapshot or theme; the preview of a cut file is refused; nothing crashes.
TEST_F(RecentFileDocumentTest, EveryCutOfASavedPresentationGivesAnEntryWithAnError) {
    std::vector<char> bytes(fs::file_size(talk));
    std::ifstream(talk, std::ios::binary).read(bytes.data(), std::streamsize(bytes.size()));
    const std::string cut = folder / "Cut.vqcs";
    // Every length up to the first blocks, then a stride through the rest.
    std::vector<size_t> lengths;
    for (size_t n = 0; n < std::min<size_t>(bytes.size(), 1100); n += 7) lengths.push_back(n);
    for (size_t n = 1100; n < bytes.size(); n += std::max<size_t>(bytes.size() / 300, 1)) lengths.push_back(n);
    lengths.push_back(bytes.size() - 1);
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        std::ofstream(cut, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(length));
        const VQRecentFileEntry entry = VQReadRecentFileEntry(cut, "C");
        EXPECT_TRUE(!entry.CanOpen() || entry.snapshotDamaged || entry.themeDamaged);
        EXPECT_EQ(entry.CanOpen(), entry.problemText.empty());
        VQViewerFile preview;
        EXPECT_NE(VQRecentFilePreview::Read(cut, preview), VQRecentFilePreview::Status::ok);
    }
}

// The start page plays a document's preview in place of its snapshot, one at a time: a
// second one, a refresh or a preview that cannot be read stops the one that played.
TEST_F(RecentFileDocumentTest, OnePreviewPlaysInPlaceOfItsSnapshotAtATime) {
    const std::string other = folder / "Other.vqcs";
    fs::copy_file(talk, other);
    VQRecentFileList list;
    list.Add(talk);
    list.Add(other);
    VQStartPage page(list, "C");
    page.Refresh();
    ASSERT_EQ(page.GetEntries().size(), 2u);

    VQManualTimerClock clock;
    clock.Set(int64_t(1000) * 1000000);
    int timerRunning = 0, repaints = 0;
    VQStartPagePreview::Timer timer;
    timer.start = [&](uint32_t) { timerRunning = 1; };
    timer.stop = [&] { timerRunning = 0; };
    timer.setNextTick = [](int64_t) {};
    VQStartPagePreview preview(page, clock, timer, [&] { ++repaints; });
    EXPECT_EQ(preview.GetPlayingEntry(), -1);

    ASSERT_TRUE(preview.Play(1));
    EXPECT_EQ(preview.GetPlayingEntry(), 1);
    EXPECT_EQ(page.GetPlayingPreview(), 1);
    EXPECT_EQ(timerRunning, 1);
    for (int i = 0; i < 5; ++i) {
        clock.AdvanceMilliseconds(40);
        preview.OnTick();
    }
    EXPECT_GT(repaints, 0);

    // The page draws the show's picture where the snapshot was.
    constexpr size_t kStride = 3 * VQStartPagePreview::kWidth;
    std::vector<uint8_t> rgb(kStride * VQStartPagePreview::kHeight);
    ASSERT_TRUE(preview.CopyPixels(rgb.data(), kStride));
    VQStartPageView view(page);
    view.SetPreview(&preview);
    VQLookSurface surface(1024, 700, 0);
    const VQRect client(0, 0, 1024, 700);
    view.Draw(surface, client);
    const VQLayoutRect button = VQStartPageLayout(1024, 700, 2).GetButtons()[1];
    const VQLayoutRect place = VQStartPageView::SnapshotRect(button);
    for (const auto& [fx, fy] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 2}, std::pair{3, 3}}) {
        const int32_t x = place.x + place.width * fx / 4, y = place.y + place.height * fy / 4;
        const int32_t px = (x - place.x) * VQStartPagePreview::kWidth / place.width;
        const int32_t py = (y - place.y) * VQStartPagePreview::kHeight / place.height;
        const uint8_t* p = rgb.data() + kStride * size_t(py) + 3 * size_t(px);
        EXPECT_EQ(surface.Rgb(x, y), VQLookRgb(p[0], p[1], p[2])) << fx << "," << fy;
    }
    EXPECT_EQ(view.HitTest(client, place.x + 5, place.y + 5).kind, VQStartPageView::Hit::Kind::preview);
    EXPECT_EQ(view.HitTest(client, button.x + button.width - 5, button.y + 5).kind, VQStartPageView::Hit::Kind::entry);

    // Another preview: the first stops.
    ASSERT_TRUE(preview.Play(0));
    EXPECT_EQ(preview.GetPlayingEntry(), 0);
    EXPECT_EQ(timerRunning, 1);
    // A refresh of the page stops the show.
    page.Refresh();
    EXPECT_EQ(preview.GetPlayingEntry(), -1);
    EXPECT_FALSE(preview.IsPlaying());
    EXPECT_EQ(timerRunning, 0);
    EXPECT_FALSE(preview.CopyPixels(rgb.data(), kStride));

    // A preview that cannot be read stops the one playing and leaves the snapshot.
    ASSERT_TRUE(preview.Play(1));
    {
        VQStorage storage;
        ASSERT_TRUE(storage.Open(VQString::FromUtf8(other), VQStorage::kOpenUpdate));
        // Held by another program: the entry stays but cannot be read now.
        EXPECT_FALSE(preview.Play(0));
        storage.Abort();
    }
    EXPECT_EQ(preview.GetPlayingEntry(), -1);
    EXPECT_EQ(page.GetPlayingPreview(), -1);
    EXPECT_EQ(timerRunning, 0);
    EXPECT_FALSE(preview.Play(7));
}

}  // namespace
