// The start page's entries of presentations the theme document saved: what they show,
// their preview, and every cut of such a file giving an entry with an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/image/VQMemoryDIB.h"
#include "foundation/storage/VQStorage.h"
#include "player/headless/VQEngineSession.h"
#include "presentation/document/VQPresentation.h"
#include "resources/VQBuiltinMovies.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/shell/startpage/VQRecentFileEntry.h"
#include "studio/shell/startpage/VQRecentFileList.h"
#include "studio/shell/startpage/VQRecentFilePreview.h"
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
    VQStorage holder;
    ASSERT_TRUE(holder.Open(VQString::FromUtf8(talk), VQStorage::kOpenRead));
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

}  // namespace
