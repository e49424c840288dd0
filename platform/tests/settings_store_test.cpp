/*
 * Checks a store of numbers, texts and binary values kept under backslash-separated keys in one
 * text file that several programs share. Values are changed in memory and reach the file on Save,
 * which merges them with what others saved meanwhile; Load reads the file, drops lines it cannot
 * read, keeps a copy of the damaged file and records a report to be taken once. Most tests write
 * with one store and read with a second one on the same path, so that the file and not the memory
 * is tested. Others plant exact file text or use a path that is never saved to.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "platform/settings/VQSettingsStore.h"

namespace {

namespace fs = std::filesystem;

// Must be declared before the stores that use it, so that it is destroyed after them; its
// destructor removes the file, the lock file and any damaged copy together.
class SettingsFolder {
public:
    SettingsFolder() {
        // mkdtemp writes the unique name into its argument, so the pattern has to be a writable
        // array and not a literal.
        char pattern[] = "/tmp/vq-settings-XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~SettingsFolder() { fs::remove_all(m_path); }
    std::string File(const char* name = "settings") const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Replaces any earlier contents. The string's length decides how much is written, so a planted NUL
// byte reaches the file.
void WriteSettingsFileText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

const VQString kViewerSettings(u"Software\\Velquar\\Corvantide\\2011\\Viewer\\Settings");

TEST(SettingsStoreTest, ValuesOfEveryKindComeBackFromTheFile) {
    SettingsFolder folder;
    // Tab and newline separate fields and lines in the file and backslash starts its escapes, so
    // all three must be escaped. The emoji is a surrogate pair, while the single D800 has no valid
    // UTF-8 form and cannot be stored by plain conversion.
    const std::u16string awkward = u"tab\there\nline \\ back \u00e9\u4e2d \U0001F600 \xD800 lone";
    std::vector<uint8_t> placement(44);
    // The multiplication wraps at 256 and scatters the values: index 7 gives 259, stored as 3. The
    // last byte, 55 by this rule, is then set to 0xFF.
    for (size_t i = 0; i < placement.size(); ++i) placement[i] = uint8_t(i * 37);
    placement[0] = 0;
    placement[43] = 0xFF;
    {
        VQSettingsStore store(folder.File());
        EXPECT_EQ(store.Load(), VQSettingsStore::LoadResult::missing);
        ASSERT_TRUE(store.SetNumber(kViewerSettings, u"ApplicationLook", 218));
        // The largest 32-bit value does not fit a signed int, so it catches a signed conversion on
        // the way out or back.
        ASSERT_TRUE(store.SetNumber(kViewerSettings, u"Max", 0xFFFFFFFFu));
        ASSERT_TRUE(store.SetText(kViewerSettings, u"Odd = name [with] \\ backslash", VQString(awkward)));
        ASSERT_TRUE(store.SetText(kViewerSettings, u"Empty", VQString()));
        ASSERT_TRUE(store.SetBinary(kViewerSettings, u"Window Placement", placement.data(), placement.size()));
        // A null pointer is accepted together with length 0 and stores a value that exists but
        // holds no bytes.
        ASSERT_TRUE(store.SetBinary(kViewerSettings, u"None", nullptr, 0));
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.HasUnsavedChanges());
    }
    VQSettingsStore store(folder.File());
    ASSERT_EQ(store.Load(), VQSettingsStore::LoadResult::loaded);
    // Keys and names are found whatever their case.
    const VQString upper(u"SOFTWARE\\VELQUAR\\CORVANTIDE\\2011\\VIEWER\\SETTINGS\\");
    // The key used here also ends in a backslash, which is tolerated, although an empty step
    // inside a key is refused.
    EXPECT_EQ(store.GetNumber(upper, u"applicationlook", 0), 218u);
    EXPECT_EQ(store.GetNumber(kViewerSettings, u"Max", 0), 0xFFFFFFFFu);
    EXPECT_EQ(store.GetText(kViewerSettings, u"ODD = NAME [WITH] \\ BACKSLASH").View(), awkward);
    // GetValue is used because its result tells a stored empty text from a value that does not
    // exist.
    VQSettingsStore::Value empty;
    ASSERT_TRUE(store.GetValue(kViewerSettings, u"Empty", empty));
    EXPECT_EQ(empty.kind, VQSettingsStore::Kind::text);
    std::vector<uint8_t> back;
    ASSERT_TRUE(store.GetBinary(kViewerSettings, u"window placement", back));
    EXPECT_EQ(back, placement);
    // The vector still holds the 44 bytes of the previous read, so the call has to clear it.
    ASSERT_TRUE(store.GetBinary(kViewerSettings, u"None", back));
    EXPECT_TRUE(back.empty());
    // Names keep the spelling they were written with.
    auto names = store.GetValueNames(upper);
    EXPECT_NE(std::find(names.begin(), names.end(), VQString(u"Window Placement")), names.end());
    // The file is the user's own.
    struct stat st {};
    ASSERT_EQ(::stat(folder.File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SettingsStoreTest, NamesDifferingInCaseAreOneValueAndKindsDoNotMix) {
    // This store is neither loaded nor saved; its values live in memory, so the path need not
    // exist.
    VQSettingsStore store("/nonexistent/settings");
    ASSERT_TRUE(store.SetNumber(u"Software\\Velquar\\X", u"Look", 1));
    ASSERT_TRUE(store.SetNumber(u"software\\VELQUAR\\x", u"LOOK", 2));
    EXPECT_EQ(store.GetValueNames(u"Software\\Velquar\\X").size(), 1u);
    EXPECT_EQ(store.GetNumber(u"Software\\Velquar\\X", u"look", 0), 2u);
    // Setting a text under the same name takes the number's place, so one name has one kind at a
    // time.
    ASSERT_TRUE(store.SetText(u"Software\\Velquar\\X", u"Look", u"218"));
    // A value of another kind reads as the default.
    EXPECT_EQ(store.GetNumber(u"Software\\Velquar\\X", u"Look", 7), 7u);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(store.GetBinary(u"Software\\Velquar\\X", u"Look", bytes));
}

TEST(SettingsStoreTest, UnacceptableKeysAndNamesChangeNothing) {
    VQSettingsStore store("/nonexistent/settings");
    // The name is a string and not a pointer, so that the table can build one of 256 characters,
    // one more than the limit.
    struct Case {
        const char16_t* key;
        std::u16string name;
    } cases[] = {
        {u"", u"Name"},
        {u"\\", u"Name"},
        {u"Software\\\\Velquar", u"Name"},  // an empty step
        {u"Software\\Vel\nquar", u"Name"},  // a control character in the key
        {u"Software", u""},
        {u"Software", u"Na\x01me"},
        {u"Software", std::u16string(256, u'n')},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(store.SetNumber(c.key, VQString(c.name), 1)) << VQString(c.key).ToUtf8();
    }
    // Exactly 255 characters are accepted, which fixes the limit from the other side.
    EXPECT_TRUE(store.SetNumber(u"Software", VQString(std::u16string(255, u'n')), 1));
    // One byte over the limit for binary values.
    std::vector<uint8_t> huge(VQSettingsStore::kMaxBinaryBytes + 1);
    EXPECT_FALSE(store.SetBinary(u"Software", u"Huge", huge.data(), huge.size()));
    // The count covers the refused calls as well: only the name of 255 characters was stored under
    // this key.
    EXPECT_EQ(store.GetValueNames(u"Software").size(), 1u);
}

TEST(SettingsStoreTest, DeletingAKeyTakesItsSubkeysButNotItsNamesakes) {
    SettingsFolder folder;
    VQSettingsStore store(folder.File());
    // In plain character order '!' (0x21) and '2' (0x32) both come before the backslash (0x5C), so
    // Settings! and Settings2 stand between Settings and Settings\Inner. A deletion that stopped
    // at the first name that is not a subkey would miss Inner.
    store.SetNumber(u"A\\Settings", u"v", 1);
    store.SetNumber(u"A\\Settings\\Inner", u"v", 2);
    store.SetNumber(u"A\\Settings2", u"v", 3);
    store.SetNumber(u"A\\Settings!", u"v", 4);  // sorts between the key and its subkeys
    // Saving first puts the values into the file, so the later Save has to carry the deletion
    // there and not merely forget the values in memory.
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(store.DeleteKey(u"a\\SETTINGS"));
    // The result says whether anything was deleted; the key is already gone.
    EXPECT_FALSE(store.DeleteKey(u"A\\Settings"));
    ASSERT_TRUE(store.Save());
    ASSERT_EQ(store.Load(), VQSettingsStore::LoadResult::loaded);
    EXPECT_EQ(store.GetNumber(u"A\\Settings", u"v", 0), 0u);
    EXPECT_EQ(store.GetNumber(u"A\\Settings\\Inner", u"v", 0), 0u);
    EXPECT_EQ(store.GetNumber(u"A\\Settings2", u"v", 0), 3u);
    EXPECT_EQ(store.GetNumber(u"A\\Settings!", u"v", 0), 4u);
    EXPECT_TRUE(store.DeleteValue(u"A\\Settings2", u"V"));
    EXPECT_FALSE(store.DeleteValue(u"A\\Settings2", u"V"));
}

// Two programs with the store open: each one's save keeps what the other saved, and
// deletions reach values saved by the other one after this store was loaded.
TEST(SettingsStoreTest, SavesOfTwoStoresMergeInsteadOfOverwriting) {
    SettingsFolder folder;
    // Both stores load before the file exists, so neither knows of the other's values until a save
    // merges them.
    VQSettingsStore viewer(folder.File()), projector(folder.File());
    viewer.Load();
    projector.Load();
    viewer.SetNumber(u"Viewer", u"Look", 215);
    projector.SetNumber(u"Projector", u"Look", 9);
    projector.DeleteKey(u"Viewer");  // before the viewer saved: must not undo its later save
    // The projector saves first, and its deletion of Viewer applies to a file without that key.
    // The viewer saves afterwards and adds its 215 to the 9 already there.
    ASSERT_TRUE(projector.Save());
    ASSERT_TRUE(viewer.Save());
    EXPECT_EQ(viewer.GetNumber(u"Projector", u"Look", 0), 9u);  // the merged state is what it now sees

    VQSettingsStore check(folder.File());
    ASSERT_EQ(check.Load(), VQSettingsStore::LoadResult::loaded);
    EXPECT_EQ(check.GetNumber(u"Viewer", u"Look", 0), 215u);
    EXPECT_EQ(check.GetNumber(u"Projector", u"Look", 0), 9u);

    projector.DeleteValue(u"Viewer", u"Look");  // not known to it yet: nothing to delete
    check.DeleteValue(u"Viewer", u"Look");
    ASSERT_TRUE(check.Save());
    // Loading again makes the projector see the file as the other store left it.
    ASSERT_EQ(projector.Load(), VQSettingsStore::LoadResult::loaded);
    EXPECT_EQ(projector.GetNumber(u"Viewer", u"Look", 0), 0u);
}

TEST(SettingsStoreTest, WritersSavingAtOnceLoseNothingAndLeaveNoStrayFiles) {
    SettingsFolder folder;
    constexpr int kWriters = 4, kSaves = 10;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // Each thread has its own store, so the writers meet only in the file. The number w is
        // captured by value because the loop goes on changing it.
        writers.emplace_back([&, w] {
            VQSettingsStore store(folder.File());
            store.Load();
            for (int i = 0; i < kSaves; ++i) {
                // One value per writer is overwritten each round and one is new each round: a lost
                // update would show in the first, a lost merge in the second.
                store.SetNumber(u"Software\\Velquar", VQString::Formatted(u"Writer%d", w), uint32_t(i));
                store.SetNumber(u"Software\\Velquar", VQString::Formatted(u"W%dS%d", w, i), 1);
                ASSERT_TRUE(store.Save());
            }
        });
    }
    for (auto& t : writers) t.join();
    VQSettingsStore store(folder.File());
    ASSERT_EQ(store.Load(), VQSettingsStore::LoadResult::loaded);
    // Four writers leave 4 overwritten values and 4 times 10 new ones, 44 names in all.
    EXPECT_EQ(store.GetValueNames(u"Software\\Velquar").size(), size_t(kWriters + kWriters * kSaves));
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(store.GetNumber(u"Software\\Velquar", VQString::Formatted(u"Writer%d", w), 99), uint32_t(kSaves - 1));
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder.Path())) files.push_back(e.path().filename());
    std::sort(files.begin(), files.end());
    // The lock file stays in the folder after the last save; a leftover temporary file would be a
    // third name.
    EXPECT_EQ(files, (std::vector<std::string>{"settings", "settings.lock"}));
}

// Returns the exact bytes, NUL included, so a damaged copy can be compared with the text that was
// planted.
std::string ReadSettingsFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The Studio, the Viewer and the Projector share the file: one line that cannot be read
// cost every program every value (the next save wrote only the saver's own changes).
TEST(SettingsStoreTest, OneBadLineCostsNoOtherProgramItsSettings) {
    SettingsFolder folder;
    const std::string shared =
        "VQSETTINGS 1\n"
        "[Software\\\\Velquar\\\\Corvantide\\\\2011\\\\Studio\\\\Settings]\n"
        "n\tApplicationLook\t9113\n"
        "n\tWarning Flags\t4294950911\n"
        "n\tAutoSaveInterval\t3000x0\n"  // the one bad line
        "[Software\\\\Velquar\\\\Corvantide\\\\2011\\\\Viewer\\\\Recent File List]\n"
        "t\tFile1\t/home/u/show.vqcv\n"
        "VQSETTINGS END\n";
    WriteSettingsFileText(folder.File(), shared);
    const VQString studioKey(u"Software\\Velquar\\Corvantide\\2011\\Studio\\Settings");
    const VQString recentKey(u"Software\\Velquar\\Corvantide\\2011\\Viewer\\Recent File List");

    VQSettingsStore studio(folder.File());
    EXPECT_EQ(studio.Load(), VQSettingsStore::LoadResult::damaged);
    // Damage does not empty the store: the values on the other lines are available straight away.
    EXPECT_EQ(studio.GetNumber(studioKey, u"Warning Flags", 0), 4294950911u);
    studio.SetNumber(studioKey, u"ApplicationLook", 9114);
    ASSERT_TRUE(studio.Save());

    VQSettingsStore viewer(folder.File());
    // The second program finds a sound file, and the values of both programs are in it.
    EXPECT_EQ(viewer.Load(), VQSettingsStore::LoadResult::loaded);
    EXPECT_EQ(viewer.GetRecentFiles(recentKey, 8), std::vector<VQString>{VQString(u"/home/u/show.vqcv")});
    EXPECT_EQ(viewer.GetNumber(studioKey, u"Warning Flags", 0), 4294950911u);
    EXPECT_EQ(viewer.GetNumber(studioKey, u"ApplicationLook", 0), 9114u);
    // The bad line is kept where the user can find it, and said once, by the program
    // that found it.
    EXPECT_EQ(ReadSettingsFileText(folder.File() + ".damaged"), shared);
    const std::string report = studio.TakeProblemReport();
    EXPECT_NE(report.find("line 5"), std::string::npos) << report;
    EXPECT_NE(report.find(folder.File() + ".damaged"), std::string::npos) << report;
    // Taking the report clears it, so a second call gives an empty text.
    EXPECT_EQ(studio.TakeProblemReport(), "");
    EXPECT_EQ(viewer.TakeProblemReport(), "");
}

TEST(SettingsStoreTest, EveryKindOfBadLineIsLeftOutAloneAndTheFileMended) {
    // Line 4 is the bad one; "Two" on line 5 and the key "B" after it must survive it.
    const auto around = [](const std::string& bad) {
        return "VQSETTINGS 1\n[A]\nn\tOne\t1\n" + bad + "\nn\tTwo\t2\n[B]\nt\tThree\tthree\nVQSETTINGS END\n";
    };
    struct Case {
        const char* what;
        std::string text;
        std::vector<size_t> dropped;
        bool twoSurvives = true;
    } cases[] = {
        {"number with letters", around("n\tLook\t21a"), {4}},
        {"number beyond 32 bits", around("n\tLook\t4294967296"), {4}},
        {"odd hex", around("b\tWP\tabc"), {4}},
        {"unknown escape", around("t\tName\ta\\qb"), {4}},
        {"cut escape", around("t\tName\tab\\u00"), {4}},
        {"bad UTF-8", around("t\tName\t\xC3\x28"), {4}},
        {"overlong UTF-8", around("t\tName\t\xC0\xAF"), {4}},
        {"unknown kind", around("q\tName\t1"), {4}},
        {"missing value field", around("n\tLook"), {4}},
        {"NUL in a line", around(std::string("t\tName\ta") + '\0' + "b"), {4}},
        {"foreign line", around("REGEDIT4"), {4}},
        // Values under a key that cannot be read have no place to go.
        {"empty key step", around("[A\\\\\\\\B]"), {4, 5}, false},
        {"unterminated key", around("[K"), {4, 5}, false},
        {"lines after the end", around("n\tOK\t1") + "n\tLate\t1\n", {9}},
    };
    SettingsFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the copy left by the previous case, so the comparison below can only be met by a
        // copy made in this one.
        std::filesystem::remove(folder.File() + ".damaged");
        WriteSettingsFileText(folder.File(), c.text);
        VQSettingsStore store(folder.File());
        EXPECT_EQ(store.Load(), VQSettingsStore::LoadResult::damaged);
        // The list holds the numbers of the dropped lines in order, so dropping a line too many
        // fails as surely as missing one.
        EXPECT_EQ(store.GetDamage().firstDropped, c.dropped);
        EXPECT_FALSE(store.GetDamage().cutShort);
        EXPECT_EQ(store.GetNumber(u"A", u"One", 0), 1u);
        // Looking under A also shows that values after an unreadable key are not filed under the
        // key before it.
        EXPECT_EQ(store.GetNumber(u"A", u"Two", 0), c.twoSurvives ? 2u : 0u);
        EXPECT_EQ(store.GetText(u"B", u"Three"), VQString(u"three"));
        EXPECT_EQ(ReadSettingsFileText(folder.File() + ".damaged"), c.text);
        // Mended at once: the next reader finds a sound file with the same values.
        VQSettingsStore next(folder.File());
        // No Save is called in this loop, so the mended file must have been written by Load
        // itself.
        EXPECT_EQ(next.Load(), VQSettingsStore::LoadResult::loaded);
        EXPECT_EQ(next.GetNumber(u"A", u"One", 0), 1u);
        EXPECT_EQ(next.GetText(u"B", u"Three"), VQString(u"three"));
    }
}

TEST(SettingsStoreTest, AFileCutShortKeepsWhatItHoldsUpToItsLastWholeLine) {
    SettingsFolder folder;
    // Without the end mark the file counts as cut short, and a last line without its newline
    // cannot be relied on.
    const std::string good = "VQSETTINGS 1\n[K]\nn\tOne\t1\nn\tLook\t218\nVQSETTINGS END\n";
    // Its last line would pass alone ("n\tLook\t2"), but may have been cut.
    WriteSettingsFileText(folder.File(), good.substr(0, good.find("18\n")));
    VQSettingsStore store(folder.File());
    EXPECT_EQ(store.Load(), VQSettingsStore::LoadResult::damaged);
    EXPECT_TRUE(store.GetDamage().cutShort);
    EXPECT_EQ(store.GetDamage().firstDropped, std::vector<size_t>{4});
    EXPECT_EQ(store.GetNumber(u"K", u"One", 0), 1u);
    // The default comes back, not the 2 that the remaining text would give.
    EXPECT_EQ(store.GetNumber(u"K", u"Look", 7), 7u);
    EXPECT_NE(store.TakeProblemReport().find("ends early"), std::string::npos);

    WriteSettingsFileText(folder.File(), "");
    // A file of no bytes counts as damaged, whereas a file that does not exist is reported as
    // missing.
    EXPECT_EQ(store.Load(), VQSettingsStore::LoadResult::damaged);
    EXPECT_NE(store.TakeProblemReport().find("is empty"), std::string::npos);
}

TEST(SettingsStoreTest, AFileThatCannotBeReadGivesTheDefaultsWithoutWaiting) {
    SettingsFolder folder;
    {
        // Too large to be ours: kept aside before a save replaces it.
        std::ofstream(folder.File()).close();
        // Growing the file this way leaves a hole on most file systems, so passing the size limit
        // by one byte costs little disk space.
        fs::resize_file(folder.File(), VQSettingsStore::kMaxFileBytes + 1);
        VQSettingsStore store(folder.File());
        EXPECT_EQ(store.Load(), VQSettingsStore::LoadResult::damaged);
        EXPECT_EQ(store.GetDamage().unreadableErrno, EFBIG);
        // The copy has the full size, so a file too large to read is still kept whole.
        EXPECT_EQ(fs::file_size(folder.File() + ".damaged"), VQSettingsStore::kMaxFileBytes + 1);
        EXPECT_NE(store.TakeProblemReport().find("larger than"), std::string::npos);
    }
    {
        // A FIFO where the file should be must not block the programs' start.
        ASSERT_EQ(::mkfifo(folder.File("fifo").c_str(), 0600), 0);
        VQSettingsStore store(folder.File("fifo"));
        // Opening a FIFO for reading normally waits until some writer opens it, and none does
        // here, so a plain open would hang the test.
        EXPECT_EQ(store.Load(), VQSettingsStore::LoadResult::damaged);
        store.SetNumber(u"K", u"Fresh", 1);
        // Saving must not replace something that is not a regular file, even though there is a
        // change to write.
        EXPECT_FALSE(store.Save());
        EXPECT_FALSE(fs::exists(folder.File("fifo.damaged")));
        // One report carries both problems, the one met on loading and the one met on saving.
        const std::string report = store.TakeProblemReport();
        EXPECT_NE(report.find("not a regular file"), std::string::npos) << report;
        EXPECT_NE(report.find("could not be saved"), std::string::npos) << report;
    }
    {
        fs::create_directory(folder.File("dir"));
        VQSettingsStore store(folder.File("dir"));
        EXPECT_EQ(store.Load(), VQSettingsStore::LoadResult::damaged);
        store.SetNumber(u"K", u"Fresh", 1);
        // A folder in the file's place is treated like the FIFO: damaged on Load, refused on Save.
        EXPECT_FALSE(store.Save());
    }
}

TEST(SettingsStoreTest, AMissingFolderIsMadeOnSaveAndAFailedSaveKeepsTheChanges) {
    SettingsFolder folder;
    // Neither config nor velquar exists, so Save has to create both levels.
    const std::string nested = folder.Path() + "/config/velquar/corvantide-settings";
    VQSettingsStore store(nested);
    EXPECT_EQ(store.Load(), VQSettingsStore::LoadResult::missing);
    store.SetNumber(u"K", u"V", 5);
    ASSERT_TRUE(store.Save());
    VQSettingsStore again(nested);
    ASSERT_EQ(again.Load(), VQSettingsStore::LoadResult::loaded);
    EXPECT_EQ(again.GetNumber(u"K", u"V", 0), 5u);

    // A file where the folder should be: the save fails, the change stays pending.
    WriteSettingsFileText(folder.File("blocker"), "x");
    // The path leads through a regular file, so the folder can be neither opened nor created.
    VQSettingsStore blocked(folder.File("blocker") + "/settings");
    blocked.SetNumber(u"K", u"V", 5);
    VQFileException error;
    EXPECT_FALSE(blocked.Save(&error));
    EXPECT_NE(error.m_cause, VQFileException::none);
    EXPECT_TRUE(blocked.HasUnsavedChanges());
    EXPECT_EQ(blocked.GetNumber(u"K", u"V", 0), 5u);
    // Said once, not at every try; said again after a save that worked.
    const std::string report = blocked.TakeProblemReport();
    EXPECT_NE(report.find("could not be saved to " + folder.File("blocker") + "/settings"), std::string::npos)
        << report;
    EXPECT_FALSE(blocked.Save());
    EXPECT_EQ(blocked.TakeProblemReport(), "");
    fs::remove(folder.File("blocker"));
    // With the obstacle gone the same pending change is saved without being set again, and the
    // save creates blocker as a folder.
    ASSERT_TRUE(blocked.Save());
    // blocker is now a folder with files in it, so a plain remove would not do.
    fs::remove_all(folder.File("blocker"));
    WriteSettingsFileText(folder.File("blocker"), "x");
    blocked.SetNumber(u"K", u"V", 6);
    EXPECT_FALSE(blocked.Save());
    // The successful save in between makes the next failure news again, so there is a report
    // although the wording may match the earlier one.
    EXPECT_NE(blocked.TakeProblemReport(), "");
}

TEST(SettingsStoreTest, RecentFileListsKeepTheirOrderWithoutGaps) {
    VQSettingsStore store("/nonexistent/settings");
    const VQString key(u"Software\\Velquar\\Corvantide\\2011\\Viewer\\Recent File List");
    std::vector<VQString> ten;
    for (int i = 0; i < 10; ++i) ten.push_back(VQString::Formatted(u"/home/u/show %d.vqcv", i));
    // Ten names with a limit of 8: the first eight are kept in order and the last two are ignored.
    ASSERT_TRUE(store.SetRecentFiles(key, ten, 8));
    auto read = store.GetRecentFiles(key, 8);
    ASSERT_EQ(read.size(), 8u);
    EXPECT_EQ(read[0], ten[0]);
    EXPECT_EQ(read[7], ten[7]);
    // A shorter list with an empty entry: later entries move up, old ones go.
    ASSERT_TRUE(store.SetRecentFiles(key, {ten[3], VQString(), ten[1]}, 8));
    read = store.GetRecentFiles(key, 8);
    EXPECT_EQ(read, (std::vector<VQString>{ten[3], ten[1]}));
    // Two names remain out of eight, so a shorter list also deletes the entries it no longer
    // fills.
    EXPECT_EQ(store.GetValueNames(key).size(), 2u);
}

TEST(SettingsStoreTest, TheFileLivesUnderTheUsersConfigFolder) {
    // The values are copied at once, because the text getenv points to may change when setenv
    // runs.
    std::string savedXdg = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "/tmp/xdg-config", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(VQSettingsStore::DefaultFilePath(), "/tmp/xdg-config/velquar/corvantide-settings");
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);  // only absolute paths count
    EXPECT_EQ(VQSettingsStore::DefaultFilePath(), "/home/someone/.config/velquar/corvantide-settings");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(VQSettingsStore::DefaultFilePath(), "/home/someone/.config/velquar/corvantide-settings");
    if (savedXdg.empty()) unsetenv("XDG_CONFIG_HOME");
    else setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
}

// Texts of random UTF-16 units (controls, backslashes, surrogates paired and not, the
// characters the file format uses) come back unit for unit.
TEST(SettingsStoreTest, RandomTextsComeBackUnitForUnit) {
    SettingsFolder folder;
    // The fixed seed gives the same sequence on each run, so a failing text can be reproduced.
    std::mt19937 random(1215);
    const char16_t interesting[] = {u'\\', u'\t', u'\n', u'\r', u'[', u']', u'#', u'u', 0, 0x7F, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFF, 0xE9};
    std::vector<std::u16string> texts;
    VQSettingsStore store(folder.File());
    for (int i = 0; i < 200; ++i) {
        std::u16string text;
        // Lengths run from 0 to 23, so empty texts are included.
        const size_t length = random() % 24;
        for (size_t k = 0; k < length; ++k) {
            // About half of the characters come from the list, since a uniform choice among 65536
            // would seldom hit the ones that need escaping.
            text += random() % 2 ? interesting[random() % std::size(interesting)] : char16_t(random() % 0x10000);
        }
        texts.push_back(text);
        // The length is passed explicitly because the text may contain NUL characters and would
        // otherwise end at the first one.
        ASSERT_TRUE(store.SetText(u"Random", VQString::Formatted(u"T%d", i), VQString(text.data(), int(text.size()))));
    }
    ASSERT_TRUE(store.Save());
    VQSettingsStore again(folder.File());
    ASSERT_EQ(again.Load(), VQSettingsStore::LoadResult::loaded);
    for (int i = 0; i < 200; ++i) {
        VQSettingsStore::Value value;
        ASSERT_TRUE(again.GetValue(u"Random", VQString::Formatted(u"T%d", i), value));
        // Compares UTF-16 units directly; a detour through UTF-8 could alter the unpaired
        // surrogates.
        EXPECT_EQ(std::u16string(value.text.View()), texts[size_t(i)]) << i;
    }
}

}  // namespace
