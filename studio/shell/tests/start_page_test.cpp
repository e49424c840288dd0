// The start page's models without a display: the layout of its buttons, the recent
// documents list, the entries read from documents and the preview's bounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/allocator_interface.h>
#endif

#include "foundation/archive/VQArchive.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/storage/VQStorage.h"
#include "platform/settings/VQSettingsStore.h"
#include "studio/shell/startpage/VQFileDates.h"
#include "studio/shell/startpage/VQRecentFileList.h"
#include "studio/shell/startpage/VQRecentFilePreview.h"
#include "studio/shell/startpage/VQStartPage.h"
#include "studio/shell/startpage/VQStartPageLayout.h"
#include "studio/shell/startpage/VQStartPageView.h"
#include "studio/shell/tests/shell_test_folder.h"

namespace {

// The entry count and page height go in; the grid and button size expected from them follow.
struct LayoutCase {
    int32_t entries, height;
    int32_t rows, columns, width, buttonHeight;
};

// A 1024-pixel wide page.
const LayoutCase kLayoutCases[] = {
    {0, 100, 0, 0, 658, 200},  {1, 100, 1, 1, 658, 48},   {3, 100, 1, 3, 333, 48},   {8, 100, 1, 8, 121, 48},
    {0, 292, 0, 0, 658, 200},  {1, 292, 1, 1, 658, 200},  {3, 292, 1, 3, 333, 200},  {8, 292, 1, 8, 121, 200},
    {0, 700, 0, 0, 658, 200},  {1, 700, 1, 1, 658, 200},  {3, 700, 2, 2, 503, 200},  {8, 700, 2, 4, 248, 200},
    {0, 1200, 0, 0, 658, 200}, {1, 1200, 1, 1, 658, 200}, {3, 1200, 3, 1, 658, 200}, {8, 1200, 5, 2, 503, 200},
};

// The table's widths fit (1024 - 6) / columns - 6, capped at 658: three columns give 339 - 6 = 333
// and eight give 127 - 6 = 121. Columns are the entries divided by the rows, rounded up, so 8
// entries in 5 rows need 2.
TEST(StartPageLayout, RowsColumnsAndButtonSizesFollowThePage) {
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries at height " << c.height);
        const VQStartPageLayout layout(1024, c.height, c.entries);
        EXPECT_EQ(layout.GetRows(), c.rows);
        EXPECT_EQ(layout.GetColumns(), c.columns);
        EXPECT_EQ(layout.GetButtonWidth(), c.width);
        EXPECT_EQ(layout.GetButtonHeight(), c.buttonHeight);
        ASSERT_EQ(layout.GetButtons().size(), size_t(c.entries));
        for (const VQLayoutRect& button : layout.GetButtons()) {
            EXPECT_GE(button.x, 0);
            EXPECT_LE(button.x + button.width, 1024);
            EXPECT_GE(button.y, VQStartPageLayout::kTopMargin);
            // The buttons stay clear of the wide buttons, the page growing when it must.
            EXPECT_LE(button.y + button.height, layout.GetNewButton().y);
        }
        // The content ends at the lower edge of the wide buttons, which are 60 high, so nothing is
        // left to scroll below them.
        EXPECT_EQ(layout.GetNewButton().y + 60, layout.GetContentHeight());
    }
}

// A page lower than one row used to lay out no row at all, and so showed none of the
// recent documents.
TEST(StartPageLayout, APageLowerThanOneRowStillShowsOneRowAndScrolls) {
    // Buttons shrink no further than 48 in the table above. Together with the 60 of the wide
    // buttons that is already 108, more than this page's 100, so the content has to be higher than
    // the page.
    const VQStartPageLayout layout(1024, 100, 2);
    ASSERT_EQ(layout.GetRows(), 1);
    EXPECT_EQ(layout.GetButtons().size(), 2u);
    EXPECT_GT(layout.GetContentHeight(), 100);  // the wide buttons scroll into view
    const VQStartPageLayout roomy(1024, 160, 2);
    // Here the button gets 160 - 86 = 74, between the 48 and 200 it can have, and the page needs
    // no scrolling.
    EXPECT_EQ(roomy.GetButtonHeight(), 160 - 86);  // shrunk to the room there is
    EXPECT_EQ(roomy.GetContentHeight(), 160);
}

TEST(StartPageLayout, EightEntriesInThreeRowsFillColumnsTopToBottomCentred) {
    const VQStartPageLayout layout(2100, 800, 8);
    ASSERT_EQ(layout.GetRows(), 3);
    ASSERT_EQ(layout.GetColumns(), 3);
    const auto& b = layout.GetButtons();
    // A column step is 664, the 658 of a button plus a gap of 6. Three steps less the last gap are
    // 1986 wide, which leaves 114 of the 2100, or 57 on either side.
    const int32_t x0 = (2100 - 3 * 664 + 6) / 2;
    EXPECT_EQ(b[0], (VQLayoutRect{x0, 6, 658, 200}));
    EXPECT_EQ(b[2], (VQLayoutRect{x0, 6 + 2 * 206, 658, 200}));
    EXPECT_EQ(b[3], (VQLayoutRect{x0 + 664, 6, 658, 200}));
    // Entries run down a column before the next one starts: with three rows, entry 7 is 2 * 3 + 1,
    // the third column's second row.
    EXPECT_EQ(b[7], (VQLayoutRect{x0 + 2 * 664, 6 + 206, 658, 200}));
    // The margins either side are equal.
    EXPECT_EQ(x0, 2100 - (b[7].x + 658));
    // The two wide buttons share the page's width, 1050 each, and sit at its bottom edge: 800 - 60
    // = 740.
    EXPECT_EQ(layout.GetNewButton(), (VQLayoutRect{0, 740, 1050, 60}));
    EXPECT_EQ(layout.GetOpenButton(), (VQLayoutRect{1050, 740, 1050, 60}));
    // This rectangle is relative to its button, with 4 free at the top and bottom: 200 - 8 = 192.
    EXPECT_EQ(VQStartPageLayout::PreviewRect(200), (VQLayoutRect{4, 4, 248, 192}));
}

TEST(StartPageLayout, ALongFolderKeepsItsStartAndItsLastFolder) {
    // The caller decides what fits; counting characters here keeps the results independent of a
    // font.
    const auto fitsIn = [](size_t n) { return [n](const std::string& text) { return text.size() <= n; }; };
    const std::string folder = "/home/ann/work/talks/2012/spring";
    EXPECT_EQ(VQStartPageLayout::ShortenFolder(folder, fitsIn(100)), folder);
    // The full path has 32 characters, one too many. Folders are dropped from just before the last
    // one, so 2012 goes first and the result is exactly 31.
    EXPECT_EQ(VQStartPageLayout::ShortenFolder(folder, fitsIn(31)), "/home/ann/work/talks/.../spring");
    EXPECT_EQ(VQStartPageLayout::ShortenFolder(folder, fitsIn(30)), "/home/ann/work/.../spring");
    EXPECT_EQ(VQStartPageLayout::ShortenFolder(folder, fitsIn(20)), "/home/ann/.../spring");
    EXPECT_EQ(VQStartPageLayout::ShortenFolder(folder, fitsIn(1)), "/.../spring");  // nothing more to cut
    // A single folder has nothing in the middle to drop, so it comes back whole even though it
    // does not fit.
    EXPECT_EQ(VQStartPageLayout::ShortenFolder("/spring", fitsIn(1)), "/spring");
}

TEST(RecentFileList, KeepsEightMostRecentFirstAndComesBackFromTheSettings) {
    ShellTestFolder folder;
    VQRecentFileList list;
    // Ten entries go into a list of eight, so 0 and 1 fall off the end. Adding 5 again then moves
    // it to the front instead of listing it twice.
    for (int i = 0; i < 10; ++i) list.Add("/docs/" + std::to_string(i) + ".vqcs");
    list.Add("/docs/5.vqcs");
    const std::vector<std::string> expected = {"/docs/5.vqcs", "/docs/9.vqcs", "/docs/8.vqcs", "/docs/7.vqcs",
                                               "/docs/6.vqcs", "/docs/4.vqcs", "/docs/3.vqcs", "/docs/2.vqcs"};
    EXPECT_EQ(list.GetPaths(), expected);
    const VQString key(u"Software\\Velquar\\Corvantide\\2011\\Studio\\Recent File List");
    {
        // This store lives only in the block. The list writes into the store and the store then
        // writes its file, so the second store below has to read everything back from disk.
        VQSettingsStore store(folder / "settings");
        ASSERT_TRUE(list.Save(store, key));
        ASSERT_TRUE(store.Save());
    }
    VQSettingsStore store(folder / "settings");
    store.Load();
    VQRecentFileList loaded;
    loaded.Load(store, key);
    EXPECT_EQ(loaded.GetPaths(), expected);
    EXPECT_TRUE(loaded.Remove("/docs/9.vqcs"));
    // Remove reports whether it found the path, so a second call for the same one is false.
    EXPECT_FALSE(loaded.Remove("/docs/9.vqcs"));
}

// A document named relative to the folder the program runs in, or with "." and ".."
// steps, is one entry under its absolute path: it was listed twice, and taken for gone
// when the program ran from another folder.
TEST(RecentFileList, EachSpellingOfADocumentIsOneEntryUnderItsAbsolutePath) {
    ShellTestFolder folder;
    std::filesystem::create_directories(folder / "docs/sub");
    std::ofstream(folder / "docs/Talk.vqcs") << "x";
    // The current folder belongs to the whole process, so it is remembered here and put back at
    // the end.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder / "docs");
    // The expected path is built from the current folder itself, since that is what the relative
    // spellings are resolved against.
    const std::string talk = std::filesystem::current_path().string() + "/Talk.vqcs";
    VQRecentFileList list;
    for (const char* spelling : {"Talk.vqcs", "./Talk.vqcs", "sub/../Talk.vqcs"}) list.Add(spelling);
    list.Add(talk);
    list.Add(std::filesystem::current_path().string() + "/./Talk.vqcs");
    EXPECT_EQ(list.GetPaths(), std::vector<std::string>{talk});
    // From another folder the entry still names the file.
    std::filesystem::current_path(folder / "docs/sub");
    // The process now stands in docs/sub, where there is no Talk.vqcs. An entry kept in its
    // relative form would be looked up there and dropped as gone.
    EXPECT_FALSE(list.RemoveGone());
    // A list written with two spellings of one absolute path loads as one entry.
    const VQString key(u"Software\\Velquar\\Corvantide\\2011\\Studio\\Recent File List");
    {
        VQSettingsStore store(folder / "settings");
        // Writes the paths straight into the settings, past the list's Add, so that loading has to
        // join the two spellings by itself.
        ASSERT_TRUE(store.SetRecentFiles(
            key, {VQString::FromUtf8(talk), VQString::FromUtf8(folder / "docs/sub/../Talk.vqcs")}, 8));
        ASSERT_TRUE(store.Save());
    }
    VQSettingsStore store(folder / "settings");
    store.Load();
    VQRecentFileList loaded;
    loaded.Load(store, key);
    EXPECT_EQ(loaded.GetPaths(), std::vector<std::string>{talk});
    // Must happen before the test folder is removed, or the process would be left standing in a
    // folder that no longer exists.
    std::filesystem::current_path(before);
}

// Only a file missing from a folder that is there is gone: a folder that cannot be
// reached may be a disk that is not mounted now.
TEST(RecentFileList, OnlyFilesThatAreGoneLeaveTheList) {
    ShellTestFolder folder;
    std::ofstream(folder / "kept.vqcs") << "x";
    VQRecentFileList list;
    // The folder of this entry exists and the file does not, so it is gone. The next entry's
    // folder is missing too, so nothing can be said about its file and it stays.
    list.Add(folder / "deleted.vqcs");
    list.Add(folder / "unmounted/talk.vqcs");
    list.Add(folder / "kept.vqcs");
    EXPECT_TRUE(list.RemoveGone());
    EXPECT_EQ(list.GetPaths(), (std::vector<std::string>{folder / "kept.vqcs", folder / "unmounted/talk.vqcs"}));
    // A second pass finds nothing more to remove and reports no change.
    EXPECT_FALSE(list.RemoveGone());
}

// Writes a storage with the streams a test gives.
void WriteStorage(const std::string& path, const std::function<void(VQArchive&)>& write) {
    VQStorage storage;
    // An ASSERT leaves only the function it stands in, which therefore has to return void; a test
    // that calls this helper runs on after such a failure.
    ASSERT_TRUE(storage.Open(VQString::FromUtf8(path), VQStorage::kOpenCreate));
    {
        // The block ends the archive's life before the storage it writes to is closed.
        VQArchive archive(&storage, VQArchive::store);
        write(archive);
    }
    storage.Close();
}

// Only the first byte differs between seeds, which is enough to give the theme and its designer
// different ids.
VQUniqueID SomeId(uint8_t seed) {
    VQUniqueID id;
    uint8_t bytes[VQUniqueID::kSize] = {};
    bytes[0] = seed;
    id.SetBytes(bytes, sizeof bytes);
    return id;
}

// Writes the picture first and the background colour after it, the order the reader relies on. The
// picture is plain green, so that its pixels can be told from the background in the tests.
void WriteSnapshot(VQArchive& archive, int32_t width, int32_t height, uint32_t colour) {
    archive.OpenStream(VQString(u"VQPreviewSnapshot"), VQStorage::kStreamWrite);
    VQMemoryDIB picture;
    ASSERT_TRUE(picture.Create(width, height, 32));
    picture.Fill(0xFF00FF00);
    picture.Serialize(archive);
    archive.WriteU32(colour);
    archive.CloseStream();
}

// Writes the version and the theme's id, then two groups whose order depends on the version: texts
// before numbers in version 1, numbers before texts in any other. A cut record ends right after
// the id, so both groups are missing.
void WriteThemeRecord(VQArchive& archive, uint32_t version, bool cut) {
    archive.OpenStream(VQString(u"VQPresentationTheme"), VQStorage::kStreamWrite);
    archive.WriteU32(version);
    VQUniqueID theme = SomeId(7), designer = SomeId(8);
    theme.Serialize(archive);
    if (cut) {
        archive.CloseStream();
        return;
    }
    const auto texts = [&] {
        // The designer's id belongs to the text group and moves with it. The first three texts
        // come back as the theme's name, the designer's name and the company.
        designer.Serialize(archive);
        for (const char16_t* text : {u"Slate", u"Dana", u"Velquar", u"", u"Notes"}) archive.WriteString(VQString(text));
    };
    const auto numbers = [&] {
        // Read back, these three become the version text 1.002.0034, padded to three and four
        // digits.
        archive.WriteU32(1);
        archive.WriteU32(2);
        archive.WriteU32(34);
    };
    if (version == 1) {
        texts();
        numbers();
    } else {
        numbers();
        texts();
    }
    archive.CloseStream();
}

TEST(RecentFileEntry, ReadsTheSnapshotFittedAndTheThemeOfEitherVersion) {
    ShellTestFolder folder;
    // Both versions must give the same entry, although their fields are stored in a different
    // order.
    for (uint32_t version : {1u, 2u}) {
        SCOPED_TRACE(version);
        const std::string path = folder / ("Talk " + std::to_string(version) + ".vqcs");
        WriteStorage(path, [&](VQArchive& archive) {
            WriteSnapshot(archive, 800, 600, 0xFF102030);
            WriteThemeRecord(archive, version, false);
        });
        const VQRecentFileEntry entry = VQReadRecentFileEntry(path, "C");
        EXPECT_TRUE(entry.CanOpen());
        EXPECT_EQ(entry.title, "Talk " + std::to_string(version));
        EXPECT_EQ(entry.folder, folder.Path());
        EXPECT_EQ(entry.backgroundColor, 0xFF102030u);
        ASSERT_TRUE(entry.snapshot);
        EXPECT_EQ(entry.snapshot->GetWidth(), 354);
        EXPECT_EQ(entry.snapshot->GetHeight(), 200);
        // 4:3 in 354 x 200 is letterboxed left and right on the background colour.
        EXPECT_EQ(*reinterpret_cast<const uint32_t*>(entry.snapshot->GetRow(100)), 0xFF102030u);
        // Scaled to a height of 200, the 800 x 600 picture is about 266 wide, which leaves bars of
        // about 44 on either side. Column 0 is therefore background and column 177, the middle one
        // at 4 bytes a pixel, is picture.
        EXPECT_EQ(*reinterpret_cast<const uint32_t*>(entry.snapshot->GetRow(100) + 4 * 177), 0xFF00FF00u);
        ASSERT_TRUE(entry.theme);
        EXPECT_EQ(entry.theme->name.ToUtf8(), "Slate");
        EXPECT_EQ(entry.theme->designerName.ToUtf8(), "Dana");
        EXPECT_EQ(entry.theme->company.ToUtf8(), "Velquar");
        EXPECT_EQ(entry.themeVersionText, "1.002.0034");
        EXPECT_FALSE(entry.modifiedText.empty());
    }
}

// A damaged part of a document costs only that part of its entry.
TEST(RecentFileEntry, ADamagedSnapshotOrThemeRecordDropsOnlyThatPart) {
    ShellTestFolder folder;
    WriteStorage(folder / "cut-theme.vqcs", [&](VQArchive& archive) {
        WriteSnapshot(archive, 40, 30, 0xFF000000);
        WriteThemeRecord(archive, 2, true);
    });
    WriteStorage(folder / "cut-snapshot.vqcs", [&](VQArchive& archive) {
        archive.OpenStream(VQString(u"VQPreviewSnapshot"), VQStorage::kStreamWrite);
        archive.WriteU32(1);
        archive.WriteU32(5000);  // declares more than the stream holds
        archive.CloseStream();
        WriteThemeRecord(archive, 1, false);
    });
    WriteStorage(folder / "later-theme.vqcs", [&](VQArchive& archive) {
        WriteSnapshot(archive, 40, 30, 0xFF000000);
        // Apart from its number this record is laid out like version 2, so only the version can
        // keep it from being read.
        WriteThemeRecord(archive, 3, false);
    });
    const VQRecentFileEntry cutTheme = VQReadRecentFileEntry(folder / "cut-theme.vqcs");
    EXPECT_TRUE(cutTheme.CanOpen());
    EXPECT_TRUE(cutTheme.snapshot);
    EXPECT_TRUE(cutTheme.themeDamaged);
    EXPECT_FALSE(cutTheme.theme);
    const VQRecentFileEntry cutSnapshot = VQReadRecentFileEntry(folder / "cut-snapshot.vqcs");
    EXPECT_TRUE(cutSnapshot.CanOpen());
    EXPECT_TRUE(cutSnapshot.snapshotDamaged);
    EXPECT_FALSE(cutSnapshot.snapshot);
    ASSERT_TRUE(cutSnapshot.theme);
    EXPECT_EQ(cutSnapshot.theme->name.ToUtf8(), "Slate");
    const VQRecentFileEntry later = VQReadRecentFileEntry(folder / "later-theme.vqcs");
    EXPECT_FALSE(later.theme);  // an unknown version reads nothing, and is no damage
    EXPECT_FALSE(later.themeDamaged);
}

TEST(RecentFileEntry, AFileThatCannotOpenSaysWhy) {
    ShellTestFolder folder;
    std::ofstream(folder / "text.vqcs") << "no storage here";
    const VQRecentFileEntry text = VQReadRecentFileEntry(folder / "text.vqcs");
    EXPECT_EQ(text.problem, VQRecentFileProblem::notDocument);
    EXPECT_FALSE(text.problemText.empty());
    // The folder is there and the file is not, so it is gone. In the next check the folder is
    // missing as well, which counts as unreachable: the same distinction the recent list makes
    // before it drops an entry.
    EXPECT_EQ(VQReadRecentFileEntry(folder / "none.vqcs").problem, VQRecentFileProblem::gone);
    EXPECT_EQ(VQReadRecentFileEntry(folder / "away/none.vqcs").problem, VQRecentFileProblem::unreachable);
    // A folder exists but is no document, so it is reported like the text file and not as gone.
    EXPECT_EQ(VQReadRecentFileEntry(folder.Path()).problem, VQRecentFileProblem::notDocument);
}

TEST(StartPage, RequestsCarryTheirOwnPathAndOnePreviewPlays) {
    ShellTestFolder folder;
    for (const char* name : {"a.vqcs", "b.vqcs"})
        WriteStorage(folder / name, [&](VQArchive& archive) { WriteSnapshot(archive, 40, 30, 0xFF000000); });
    VQRecentFileList list;
    list.Add(folder / "a.vqcs");
    // Added last, b.vqcs is the first entry, the one that index 0 asks for below.
    list.Add(folder / "b.vqcs");
    VQStartPage page(list, "C");
    page.Refresh();
    ASSERT_EQ(page.GetEntries().size(), 2u);
    std::optional<VQOpenRequest> request = page.RequestOpen(0);
    ASSERT_TRUE(request);
    // A refresh replaces the entries the request was made from.
    std::filesystem::remove(folder / "b.vqcs");
    page.Refresh();
    // Index 0 now means a.vqcs, so the request is right only because it carries the path and not
    // an index.
    EXPECT_EQ(request->path, folder / "b.vqcs");
    // One entry is left, so index 1 is past the end and gives no request instead of reading beyond
    // the list.
    EXPECT_FALSE(page.RequestOpen(1));

    list.Add(folder / "b.vqcs");  // gone again at the next refresh
    page.Refresh();
    ASSERT_EQ(page.GetEntries().size(), 1u);
    page.Opened(folder / "text.vqcs");
    ASSERT_EQ(page.GetEntries().size(), 1u);  // no such file: gone
    std::ofstream(folder / "text.vqcs") << "no storage";
    // The file exists this time, so it stays as the first entry and a.vqcs moves to index 1,
    // although its content is no document.
    page.Opened(folder / "text.vqcs");
    ASSERT_EQ(page.GetEntries().size(), 2u);
    EXPECT_FALSE(page.StartPreview(0));  // it cannot open
    // Being able to open is enough here: a.vqcs holds a snapshot but no preview stream.
    ASSERT_TRUE(page.StartPreview(1));
    EXPECT_EQ(page.GetPlayingPreview(), 1);
    page.OpenFailed(folder / "text.vqcs");  // damaged, not gone: it stays
    EXPECT_EQ(page.GetEntries().size(), 2u);
    // A failed open stops the preview that was playing, even though both entries stay.
    EXPECT_EQ(page.GetPlayingPreview(), -1);
}

TEST(StartPageView, DrawsEachSnapshotInItsButtonAndFindsWhatAPointHits) {
    ShellTestFolder folder;
    // The picture already has the 354 x 200 that snapshots are fitted to, so no bars appear and
    // the middle of the drawn snapshot is green.
    WriteStorage(folder / "a.vqcs", [&](VQArchive& archive) { WriteSnapshot(archive, 354, 200, 0xFF000000); });
    std::ofstream(folder / "b.vqcs") << "no storage";
    VQRecentFileList list;
    list.Add(folder / "b.vqcs");
    list.Add(folder / "a.vqcs");
    VQStartPage page(list, "C");
    page.Refresh();
    const VQStartPageView view(page);
    VQLookSurface surface(1100, 760, 0x123456);
    // The client does not start at the surface's corner, so a drawing or hit test that forgets the
    // offset of 50 and 40 misses its place.
    const VQRect client(50, 40, 1074, 740);  // 1024 x 700
    view.Draw(surface, client);
    // Built apart from the view to say where things must be; it holds only while its size and
    // entry count match the client and the page.
    const VQStartPageLayout layout(1024, 700, 2);
    const VQLayoutRect first = layout.GetButtons()[0], second = layout.GetButtons()[1];
    const VQLayoutRect snapshot = VQStartPageView::SnapshotRect(first);
    // The snapshot's green, inside the first button; the second cannot open.
    EXPECT_EQ(surface.Rgb(50 + snapshot.x + snapshot.width / 2, 40 + snapshot.y + snapshot.height / 2), 0x00FF00u);
    // A point 10 inside the upper right corner is away from the snapshot and shows the button's
    // own face.
    EXPECT_EQ(surface.Rgb(50 + first.x + first.width - 10, 40 + first.y + 10), VQStartPageView::kButtonFaceRgb);
    EXPECT_EQ(surface.Rgb(50 + second.x + second.width - 10, 40 + second.y + 10), VQStartPageView::kProblemFaceRgb);
    EXPECT_EQ(surface.Rgb(10, 10), 0x123456u);  // nothing outside the client
    using Kind = VQStartPageView::Hit::Kind;
    const auto hit = [&](int32_t x, int32_t y) { return view.HitTest(client, 50 + x, 40 + y); };
    EXPECT_EQ(hit(first.x + 5, first.y + 5).kind, Kind::entry);
    EXPECT_EQ(hit(second.x + 5, second.y + 5).entry, 1u);
    // The wide buttons fill the lowest 60 of the 700, so y = 670 lies inside them. They meet at x
    // = 512, with 10 in the left one and 1000 in the right.
    EXPECT_EQ(hit(10, 700 - 30).kind, Kind::newPresentation);
    EXPECT_EQ(hit(1000, 700 - 30).kind, Kind::openPresentation);
    // Three pixels left of the button is margin, which belongs to no entry.
    EXPECT_EQ(hit(first.x - 3, first.y).kind, Kind::none);
    EXPECT_EQ(view.HitTest(client, 10, 10).kind, Kind::none);
}

TEST(FileDates, AreFormattedInTheGivenLocale) {
    const char* savedZone = std::getenv("TZ");
    // Copied because the text getenv points to may change once setenv runs.
    const std::string saved = savedZone ? savedZone : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the changed TZ before any time is formatted.
    tzset();
    // The time is 5 days, 9 hours, 7 minutes and 3 seconds after the start of March 2012 in UTC;
    // in another zone the hour, and perhaps the day, would differ.
    EXPECT_EQ(VQFormatFileTime({1331024823, 0}, kVQRecentFileTimeFormat, "C"),
              "Tuesday, March 06, 2012 - 09:07:03 AM");
    EXPECT_EQ(VQFormatFileTime({1331024823, 0}, kVQThemeTileTimeFormat, "C"), "March 06, 2012 - 09:07:03 AM");
    // A variable that was not set is removed again, not left empty, so later tests find the
    // environment as it was.
    if (savedZone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// A preview stream's header, stored size and the first stored bytes.
void WritePreview(const std::string& path, uint32_t rawSize, uint32_t storedSize, const std::vector<uint8_t>& bytes) {
    // Both sizes are written as given and not taken from the bytes, so a test can declare more
    // than the stream holds.
    WriteStorage(path, [&](VQArchive& archive) {
        archive.OpenStream(VQString(VQRecentFilePreview::kStreamName), VQStorage::kStreamWrite);
        archive.WriteU32(1);
        archive.WriteU32(rawSize);
        archive.WriteU32(storedSize);
        if (!bytes.empty()) archive.Write(bytes.data(), uint32_t(bytes.size()));
        archive.CloseStream();
    });
}

#if defined(__SANITIZE_ADDRESS__)
// The largest single block asked for while the hook is in place, in bytes.
size_t g_largestAllocation = 0;
// Runs inside the allocator, so it only compares and stores; allocating here would call the hook
// again.
void NoteAllocation(const volatile void*, size_t size) {
    if (size > g_largestAllocation) g_largestAllocation = size;
}
// The sanitizer takes its two hooks together, so one that does nothing goes along with
// NoteAllocation.
void NoteFree(const volatile void*) {}
#endif

TEST(RecentFilePreview, AStreamDeclaringFourGibibytesIsRefusedWithoutAllocating) {
    ShellTestFolder folder;
    // A few kilobytes that claim 4 GiB.
    const std::vector<uint8_t> bytes(4096, 0x78);
    // 4 GiB out of 4096 bytes would be over a million to one, while deflate reaches only about a
    // thousand to one.
    WritePreview(folder / "huge.vqcs", 0xFFFFFFFFu, uint32_t(bytes.size()), bytes);
    // Within zlib's ratio of its stored bytes, but over the cap.
    WritePreview(folder / "cap.vqcs", uint32_t(VQRecentFilePreview::kMaxRawSize + 1), 0x10000,
                 std::vector<uint8_t>(0x10000, 0x78));
    // 4 GiB of raw bytes stored as they are, in a stream of a few bytes.
    WritePreview(folder / "raw.vqcs", 0xFFFFFFF0u, 0xFFFFFFF0u, {1, 2, 3});
    // More stored bytes than the stream holds.
    WritePreview(folder / "short.vqcs", 0x100000, 0x10000, bytes);
#if defined(__SANITIZE_ADDRESS__)
    // Measuring starts once the files are written, so the buffers used to make them do not count.
    g_largestAllocation = 0;
    __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree);
#endif
    VQViewerFile preview;
    // The four results are kept and compared later, so the measured stretch holds little besides
    // the reads.
    const auto huge = VQRecentFilePreview::Read(folder / "huge.vqcs", preview);
    const auto cap = VQRecentFilePreview::Read(folder / "cap.vqcs", preview);
    // Its ratio is a modest 16 to 1, so what gives it away is the stored size: 65536 bytes
    // declared, 4096 present.
    const auto cut = VQRecentFilePreview::Read(folder / "short.vqcs", preview);
    const auto raw = VQRecentFilePreview::Read(folder / "raw.vqcs", preview);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
    // The limit is 1 MiB, exactly the raw size that short.vqcs declares, so even reserving room
    // for that smallest claim would fail.
    EXPECT_LT(g_largestAllocation, size_t(1) << 20);
#endif
    EXPECT_EQ(huge, VQRecentFilePreview::Status::badSizes);
    EXPECT_EQ(cap, VQRecentFilePreview::Status::badSizes);
    EXPECT_EQ(cut, VQRecentFilePreview::Status::badSizes);
    EXPECT_EQ(raw, VQRecentFilePreview::Status::badSizes);
    EXPECT_FALSE(preview.IsLoaded());
}

TEST(RecentFilePreview, APayloadThatDoesNotInflateToItsRawSizeIsRefused) {
    ShellTestFolder folder;
    const std::vector<uint8_t> garbage(64, 0x55);
    // 1000 bytes out of 64 is a believable ratio and all 64 are present, so the size checks pass
    // and the refusal comes from inflating. That is why the result is badImage and not badSizes.
    WritePreview(folder / "bad.vqcs", 1000, 64, garbage);
    WritePreview(folder / "none.vqcs", 0, 0, {});
    WriteStorage(folder / "missing.vqcs", [&](VQArchive& archive) { WriteSnapshot(archive, 4, 4, 0); });
    VQViewerFile preview;
    EXPECT_EQ(VQRecentFilePreview::Read(folder / "bad.vqcs", preview), VQRecentFilePreview::Status::badImage);
    // Sizes of zero mean that there is no preview, the same answer as for a document without the
    // stream. Only a file that cannot be opened at all is unreadable.
    EXPECT_EQ(VQRecentFilePreview::Read(folder / "none.vqcs", preview), VQRecentFilePreview::Status::none);
    EXPECT_EQ(VQRecentFilePreview::Read(folder / "missing.vqcs", preview), VQRecentFilePreview::Status::none);
    EXPECT_EQ(VQRecentFilePreview::Read(folder / "gone.vqcs", preview), VQRecentFilePreview::Status::unreadable);
}

}  // namespace
