/*
 * Writes small theme files to disk and checks what the theme index makes of them: which files it
 * takes, in what order, and which one it returns for a wanted id and version. WriteTheme turns a
 * ThemeFixture into a storage file with one stream, so a test names just what differs from a good
 * theme. VQThemeIndex::Load then reads the folder tree into records, and FindThemeFile picks among
 * those. The last test takes the recursive file search by itself.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "foundation/archive/VQArchive.h"
#include "foundation/storage/VQStorage.h"
#include "foundation/tests/fifo_wait_guard.h"
#include "studio/shell/tests/shell_test_folder.h"
#include "studio/shell/themes/VQThemeIndex.h"

namespace {

// Equal seeds give equal ids and different seeds different ones. The seed is written at byte 0 and
// again at byte 20, so kSize must be more than 20.
VQUniqueID IdOf(uint8_t seed) {
    VQUniqueID id;
    uint8_t bytes[VQUniqueID::kSize] = {};
    bytes[0] = seed;
    bytes[20] = seed;
    id.SetBytes(bytes, sizeof bytes);
    return id;
}

// The defaults describe a good theme of record version 2. Tests fill it with designated
// initializers, which must name the fields in the order they are declared here.
struct ThemeFixture {
    uint32_t thinVersion = 2;
    uint8_t id = 1;
    uint32_t major = 1, minor = 0, build = 0;
    std::u16string name = u"Theme";
    bool withThin = true;
    bool truncated = false;   // the record stops after the theme id
    uint32_t padding = 0;     // bytes of filler after the record (a record over the bound)
};

// Must return void because of the ASSERT macros, and a failed one leaves this function alone: the
// calling test goes on without the file.
void WriteTheme(const std::string& path, const ThemeFixture& fixture) {
    // The first theme written also creates the Themes folder, which the plain files, links and
    // FIFO made later in the tests need.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    VQStorage storage;
    ASSERT_TRUE(storage.Open(VQString::FromUtf8(path), VQStorage::kOpenCreate));
    VQArchive archive(&storage, VQArchive::store);
    // Without THIN the same record goes into a stream of another name, so the file is still a
    // valid storage but has no theme record to find.
    ASSERT_TRUE(archive.OpenStream(VQString(fixture.withThin ? u"THIN" : u"Other"), VQStorage::kStreamWrite));
    archive.WriteU32(fixture.thinVersion);
    VQUniqueID themeId = IdOf(fixture.id), designerId = IdOf(200);
    themeId.Serialize(archive);
    if (!fixture.truncated) {
        const VQString name(fixture.name.c_str());
        // Version 1 puts the designer id and the texts before the three version numbers, and
        // version 2 puts the numbers first. Any other version is written in the second layout, so
        // a theme of version 3 differs from a good one by its number alone.
        if (fixture.thinVersion == 1) {
            designerId.Serialize(archive);
            for (const VQString& text : {name, VQString(u"D"), VQString(u"C"), VQString(u"K"), VQString(u"N")})
                archive << text;
            archive.WriteU32(fixture.major);
            archive.WriteU32(fixture.minor);
            archive.WriteU32(fixture.build);
        } else {
            archive.WriteU32(fixture.major);
            archive.WriteU32(fixture.minor);
            archive.WriteU32(fixture.build);
            designerId.Serialize(archive);
            // The order of the texts is part of the record: the first is read back as the name and
            // the last, "N", as the notes.
            for (const VQString& text : {name, VQString(u"D"), VQString(u"C"), VQString(u"K"), VQString(u"N")})
                archive << text;
        }
        // A padding of kMaxThinBytes takes the stream over the bound, because the record already
        // stands before it.
        for (uint32_t i = 0; i < fixture.padding; ++i) archive.WriteU8(0);
    }
    // The stream lies inside the storage, so it is closed first.
    archive.CloseStream();
    storage.Close();
}

}  // namespace

class ThemeIndexTest : public ::testing::Test {
protected:
    ShellTestFolder folder;
    std::string Themes() const { return folder / "Themes"; }
};

// Eight files are written and two are good. The others fail for one reason each: an unknown record
// version, a record cut short, no THIN stream, too many bytes, no extension, or no storage at all.
TEST_F(ThemeIndexTest, IndexesEveryGoodThemeOfAFixtureTreeAndLeavesTheRestOut) {
    WriteTheme(Themes() + "/a.vqct", {.thinVersion = 2, .id = 1, .major = 1, .name = u"Flat"});
    WriteTheme(Themes() + "/nested/deeper/b.VQCT", {.thinVersion = 1, .id = 2, .major = 2, .minor = 7, .build = 9,
                                                    .name = u"Old record"});
    WriteTheme(Themes() + "/nested/unknown.vqct", {.thinVersion = 3, .id = 3});
    WriteTheme(Themes() + "/nested/damaged.vqct", {.thinVersion = 2, .id = 4, .truncated = true});
    WriteTheme(Themes() + "/nostream.vqct", {.id = 5, .withThin = false});
    WriteTheme(Themes() + "/huge.vqct", {.id = 6, .padding = uint32_t(VQThemeIndex::kMaxThinBytes)});
    WriteTheme(Themes() + "/vqct", {.id = 7});  // no "." in the name
    std::ofstream(Themes() + "/garbage.vqct") << "not a storage file at all";
    // A link back up the tree: the walk must not loop.
    ASSERT_EQ(symlink("..", (Themes() + "/nested/loop").c_str()), 0);
    ASSERT_EQ(symlink(".", (Themes() + "/self").c_str()), 0);

    VQThemeIndex index;
    // True says that the index changed, not that themes were found: the same call on an unchanged
    // tree gives false further down.
    ASSERT_TRUE(index.Load(Themes()));
    // Stops the test here if a record is missing, before the two are read by position. Their order
    // is that of the paths, "a.vqct" before "nested/...".
    ASSERT_EQ(index.GetRecords().size(), 2u);
    const ThemeInfoRecord& flat = index.GetRecords()[0];
    EXPECT_EQ(flat.filePath, Themes() + "/a.vqct");
    EXPECT_EQ(flat.thinVersion, 2);
    EXPECT_EQ(flat.themeId, IdOf(1));
    EXPECT_EQ(flat.name, u"Flat");
    EXPECT_EQ(flat.designerId, IdOf(200));
    const ThemeInfoRecord& old = index.GetRecords()[1];
    EXPECT_EQ(old.filePath, Themes() + "/nested/deeper/b.VQCT");
    EXPECT_EQ(old.thinVersion, 1);
    EXPECT_EQ(old.versionMajor, 2u);
    EXPECT_EQ(old.versionMinor, 7u);
    EXPECT_EQ(old.versionBuild, 9u);
    EXPECT_EQ(old.name, u"Old record");
    EXPECT_EQ(old.notes, u"N");

    // A second load changes nothing.
    EXPECT_FALSE(index.Load(Themes()));
    EXPECT_EQ(index.GetRecords().size(), 2u);
}

// A FIFO named like a theme kept the start-up from ever showing the frame.
TEST_F(ThemeIndexTest, AFifoNamedLikeAThemeIsLeftOutAtOnce) {
    // The FIFO's name sorts between the two themes, so finding z.vqct as the second record shows
    // that loading went on past it.
    WriteTheme(Themes() + "/a.vqct", {.id = 1});
    ASSERT_EQ(::mkfifo((Themes() + "/x.vqct").c_str(), 0600), 0);
    WriteTheme(Themes() + "/z.vqct", {.id = 2});
    VQThemeIndex index;
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here does.
    EXPECT_TRUE(ReturnsWithoutWaitingOn(Themes() + "/x.vqct", [&] { index.Load(Themes()); }));
    ASSERT_EQ(index.GetRecords().size(), 2u);
    EXPECT_EQ(index.GetRecords()[1].filePath, Themes() + "/z.vqct");
}

TEST_F(ThemeIndexTest, AMissingThemesFolderGivesAnEmptyIndex) {
    VQThemeIndex index;
    // A first load counts as a change even when it finds nothing, so a missing folder isn't
    // reported as a failure.
    EXPECT_TRUE(index.Load(folder / "none"));
    EXPECT_TRUE(index.GetRecords().empty());
}

TEST_F(ThemeIndexTest, FindThemeFileComparesVersionsAsPairsAndBreaksTiesInNameOrder) {
    WriteTheme(Themes() + "/v2_7.vqct", {.id = 1, .major = 2, .minor = 7});
    WriteTheme(Themes() + "/v3_0.vqct", {.id = 1, .major = 3, .minor = 0});
    WriteTheme(Themes() + "/v2_4.vqct", {.id = 1, .major = 2, .minor = 4});
    // Written in the reverse of name order, so that a search going by creation order would return
    // the wrong one.
    WriteTheme(Themes() + "/b/same.vqct", {.id = 9, .major = 1, .minor = 1});
    WriteTheme(Themes() + "/a/same.vqct", {.id = 9, .major = 1, .minor = 1});
    VQThemeIndex index;
    ASSERT_TRUE(index.Load(Themes()));
    struct Case {
        uint8_t id;
        uint32_t major, minor;
        std::string expected;
    };
    // The highest version that is at least the wanted one wins: for 2.5 both 2.7 and 3.0 will do,
    // and 3.0 is returned. An empty text means that no theme fits, as for 3.1 or for the unknown
    // id 2.
    const Case cases[] = {
        // 3.0 satisfies 2.5 (without the pair comparison 3.0 was refused and 2.7 won).
        {1, 2, 5, "v3_0.vqct"},
        {1, 3, 0, "v3_0.vqct"},
        {1, 2, 8, "v3_0.vqct"},
        {1, 3, 1, ""},
        {1, 0, 0, "v3_0.vqct"},
        {2, 0, 0, ""},
        // Equal ids and versions: the first in name order, whatever order the disk lists.
        {9, 1, 0, "a/same.vqct"},
        {9, 1, 2, ""},
    };
    for (const Case& c : cases) {
        const std::string found = index.FindThemeFile(IdOf(c.id), c.major, c.minor);
        // An empty expectation stays empty here; with the folder put before it, it would never
        // match the "not found" result.
        EXPECT_EQ(found, c.expected.empty() ? std::string() : Themes() + "/" + c.expected)
            << int(c.id) << " " << c.major << "." << c.minor;
    }
}

TEST_F(ThemeIndexTest, FindFilesMatchesTheExtensionAfterTheLastDotIgnoringCase) {
    // What follows the last dot decides: "w.tar.vqct" matches and "z.vqct.bak" doesn't, while
    // "vqct" has no dot and so no extension.
    for (const char* name : {"x.vqct", "y.VqCt", "z.vqct.bak", "w.tar.vqct", "vqct", "sub/q.vqct"}) {
        std::filesystem::create_directories(std::filesystem::path(folder / name).parent_path());
        std::ofstream(folder / name) << "x";
    }
    std::vector<std::string> found;
    FindFilesRecursive(folder.Path(), "VQCT", found);
    // Compared as a whole list, so the order counts too: sorted by path, with the subfolder's file
    // in its place among the others.
    const std::vector<std::string> expected = {folder / "sub/q.vqct", folder / "w.tar.vqct", folder / "x.vqct",
                                               folder / "y.VqCt"};
    EXPECT_EQ(found, expected);
    std::vector<std::string> all;
    FindFilesRecursive(folder.Path(), "*", all);
    EXPECT_EQ(all.size(), 5u);  // every name with a dot
}
