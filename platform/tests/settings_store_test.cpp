#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/settings/VQSettingsStore.h"

namespace {

namespace fs = std::filesystem;

class SettingsFolder {
public:
    SettingsFolder() {
        char pattern[] = "/tmp/vq-settings-XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~SettingsFolder() { fs::remove_all(m_path); }
    std::string File(const char* name = "settings") const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

void WriteSettingsFileText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

const VQString kViewerSettings(u"Software\\Velquar\\Corvantide\\2011\\Viewer\\Settings");

TEST(SettingsStoreTest, ValuesOfEveryKindComeBackFromTheFile) {
    SettingsFolder folder;
    const std::u16string awkward = u"tab\there\nline \\ back \u00e9\u4e2d \U0001F600 \xD800 lone";
    std::vector<uint8_t> placement(44);
    for (size_t i = 0; i < placement.size(); ++i) placement[i] = uint8_t(i * 37);
    placement[0] = 0;
    placement[43] = 0xFF;
    {
        VQSettingsStore store(folder.File());
        EXPECT_EQ(store.Load(), VQSettingsStore::LoadResult::missing);
        ASSERT_TRUE(store.SetNumber(kViewerSettings, u"ApplicationLook", 218));
        ASSERT_TRUE(store.SetNumber(kViewerSettings, u"Max", 0xFFFFFFFFu));
        ASSERT_TRUE(store.SetText(kViewerSettings, u"Odd = name [with] \\ backslash", VQString(awkward)));
        ASSERT_TRUE(store.SetText(kViewerSettings, u"Empty", VQString()));
        ASSERT_TRUE(store.SetBinary(kViewerSettings, u"Window Placement", placement.data(), placement.size()));
        ASSERT_TRUE(store.SetBinary(kViewerSettings, u"None", nullptr, 0));
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.HasUnsavedChanges());
    }
    VQSettingsStore store(folder.File());
    ASSERT_EQ(store.Load(), VQSettingsStore::LoadResult::loaded);
    // Keys and names are found whatever their case.
    const VQString upper(u"SOFTWARE\\VELQUAR\\CORVANTIDE\\2011\\VIEWER\\SETTINGS\\");
    EXPECT_EQ(store.GetNumber(upper, u"applicationlook", 0), 218u);
    EXPECT_EQ(store.GetNumber(kViewerSettings, u"Max", 0), 0xFFFFFFFFu);
    EXPECT_EQ(store.GetText(kViewerSettings, u"ODD = NAME [WITH] \\ BACKSLASH").View(), awkward);
    VQSettingsStore::Value empty;
    ASSERT_TRUE(store.GetValue(kViewerSettings, u"Empty", empty));
    EXPECT_EQ(empty.kind, VQSettingsStore::Kind::text);
    std::vector<uint8_t> back;
    ASSERT_TRUE(store.GetBinary(kViewerSettings, u"window placement", back));
    EXPECT_EQ(back, placement);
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
    VQSettingsStore store("/nonexistent/settings");
    ASSERT_TRUE(store.SetNumber(u"Software\\Velquar\\X", u"Look", 1));
    ASSERT_TRUE(store.SetNumber(u"software\\VELQUAR\\x", u"LOOK", 2));
    EXPECT_EQ(store.GetValueNames(u"Software\\Velquar\\X").size(), 1u);
    EXPECT_EQ(store.GetNumber(u"Software\\Velquar\\X", u"look", 0), 2u);
    ASSERT_TRUE(store.SetText(u"Software\\Velquar\\X", u"Look", u"218"));
    // A value of another kind reads as the default.
    EXPECT_EQ(store.GetNumber(u"Software\\Velquar\\X", u"Look", 7), 7u);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(store.GetBinary(u"Software\\Velquar\\X", u"Look", bytes));
}

TEST(SettingsStoreTest, UnacceptableKeysAndNamesChangeNothing) {
    VQSettingsStore store("/nonexistent/settings");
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
    EXPECT_TRUE(store.SetNumber(u"Software", VQString(std::u16string(255, u'n')), 1));
    std::vector<uint8_t> huge(VQSettingsStore::kMaxBinaryBytes + 1);
    EXPECT_FALSE(store.SetBinary(u"Software", u"Huge", huge.data(), huge.size()));
    EXPECT_EQ(store.GetValueNames(u"Software").size(), 1u);
}

TEST(SettingsStoreTest, DeletingAKeyTakesItsSubkeysButNotItsNamesakes) {
    SettingsFolder folder;
    VQSettingsStore store(folder.File());
    store.SetNumber(u"A\\Settings", u"v", 1);
    store.SetNumber(u"A\\Settings\\Inner", u"v", 2);
    store.SetNumber(u"A\\Settings2", u"v", 3);
    store.SetNumber(u"A\\Settings!", u"v", 4);  // sorts between the key and its subkeys
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(store.DeleteKey(u"a\\SETTINGS"));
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
    VQSettingsStore viewer(folder.File()), projector(folder.File());
    viewer.Load();
    projector.Load();
    viewer.SetNumber(u"Viewer", u"Look", 215);
    projector.SetNumber(u"Projector", u"Look", 9);
    projector.DeleteKey(u"Viewer");  // before the viewer saved: must not undo its later save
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
    ASSERT_EQ(projector.Load(), VQSettingsStore::LoadResult::loaded);
    EXPECT_EQ(projector.GetNumber(u"Viewer", u"Look", 0), 0u);
}

TEST(SettingsStoreTest, WritersSavingAtOnceLoseNothingAndLeaveNoStrayFiles) {
    SettingsFolder folder;
    constexpr int kWriters = 4, kSaves = 10;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            VQSettingsStore store(folder.File());
            store.Load();
            for (int i = 0; i < kSaves; ++i) {
                store.SetNumber(u"Software\\Velquar", VQString::Formatted(u"Writer%d", w), uint32_t(i));
                store.SetNumber(u"Software\\Velquar", VQString::Formatted(u"W%dS%d", w, i), 1);
                ASSERT_TRUE(store.Save());
            }
        });
    }
    for (auto& t : writers) t.join();
    VQSettingsStore store(folder.File());
    ASSERT_EQ(store.Load(), VQSettingsStore::LoadResult::loaded);
    EXPECT_EQ(store.GetValueNames(u"Software\\Velquar").size(), size_t(kWriters + kWriters * kSaves));
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(store.GetNumber(u"Software\\Velquar", VQString::Formatted(u"Writer%d", w), 99), uint32_t(kSaves - 1));
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder.Path())) files.push_back(e.path().filename());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"settings", "settings.lock"}));
}

TEST(SettingsStoreTest, ADamagedFileGivesTheDefaultsAndIsReplacedOnSave) {
    const std::string good = "VQSETTINGS 1\n[Software\\\\Velquar]\nn\tLook\t218\nVQSETTINGS END\n";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"foreign header", "REGEDIT4\n[Software\\Velquar]\nn\tLook\t218\nVQSETTINGS END\n"},
        {"empty file", ""},
        {"value before any key", "VQSETTINGS 1\nn\tLook\t218\nVQSETTINGS END\n"},
        {"number with letters", "VQSETTINGS 1\n[K]\nn\tLook\t21a\nVQSETTINGS END\n"},
        {"number beyond 32 bits", "VQSETTINGS 1\n[K]\nn\tLook\t4294967296\nVQSETTINGS END\n"},
        {"odd hex", "VQSETTINGS 1\n[K]\nb\tWP\tabc\nVQSETTINGS END\n"},
        {"unknown escape", "VQSETTINGS 1\n[K]\nt\tName\ta\\qb\nVQSETTINGS END\n"},
        {"cut escape", "VQSETTINGS 1\n[K]\nt\tName\tab\\u00\nVQSETTINGS END\n"},
        {"bad UTF-8", "VQSETTINGS 1\n[K]\nt\tName\t\xC3\x28\nVQSETTINGS END\n"},
        {"overlong UTF-8", "VQSETTINGS 1\n[K]\nt\tName\t\xC0\xAF\nVQSETTINGS END\n"},
        {"unknown kind", "VQSETTINGS 1\n[K]\nq\tName\t1\nVQSETTINGS END\n"},
        {"missing value field", "VQSETTINGS 1\n[K]\nn\tLook\nVQSETTINGS END\n"},
        {"empty key step", "VQSETTINGS 1\n[A\\\\\\\\B]\nn\tLook\t1\nVQSETTINGS END\n"},
        {"no end line", "VQSETTINGS 1\n[K]\nn\tLook\t1\n"},
        {"lines after the end", "VQSETTINGS 1\n[K]\nVQSETTINGS END\nn\tLook\t1\n"},
        {"unterminated key", "VQSETTINGS 1\n[K\nn\tLook\t1\nVQSETTINGS END\n"},
        {"NUL in a line", std::string("VQSETTINGS 1\n[K]\nt\tName\ta") + '\0' + "b\nVQSETTINGS END\n"},
        {"cut in the middle", good.substr(0, good.find("18\n"))},  // its last line would pass alone
    };
    SettingsFolder folder;
    WriteSettingsFileText(folder.File(), good);
    VQSettingsStore control(folder.File());
    ASSERT_EQ(control.Load(), VQSettingsStore::LoadResult::loaded);
    ASSERT_EQ(control.GetNumber(u"Software\\Velquar", u"Look", 7), 218u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettingsFileText(folder.File(), c.text);
        VQSettingsStore store(folder.File());
        auto result = store.Load();
        EXPECT_EQ(result, VQSettingsStore::LoadResult::damaged);
        EXPECT_EQ(store.GetNumber(u"Software\\Velquar", u"Look", 7), 7u);
        EXPECT_EQ(store.GetNumber(u"K", u"Look", 7), 7u);
        store.SetNumber(u"K", u"Fresh", 1);
        ASSERT_TRUE(store.Save());
        VQSettingsStore again(folder.File());
        ASSERT_EQ(again.Load(), VQSettingsStore::LoadResult::loaded);
        EXPECT_EQ(again.GetNumber(u"K", u"Fresh", 0), 1u);
    }
    // Too large to be ours, and a folder where the file should be.
    {
        std::ofstream(folder.File()).close();
        fs::resize_file(folder.File(), VQSettingsStore::kMaxFileBytes + 1);
        VQSettingsStore store(folder.File());
        EXPECT_EQ(store.Load(), VQSettingsStore::LoadResult::damaged);
    }
    {
        fs::create_directory(folder.File("dir"));
        VQSettingsStore store(folder.File("dir"));
        EXPECT_EQ(store.Load(), VQSettingsStore::LoadResult::damaged);
        store.SetNumber(u"K", u"Fresh", 1);
        EXPECT_FALSE(store.Save());
    }
}

TEST(SettingsStoreTest, AMissingFolderIsMadeOnSaveAndAFailedSaveKeepsTheChanges) {
    SettingsFolder folder;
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
    VQSettingsStore blocked(folder.File("blocker") + "/settings");
    blocked.SetNumber(u"K", u"V", 5);
    VQFileException error;
    EXPECT_FALSE(blocked.Save(&error));
    EXPECT_NE(error.m_cause, VQFileException::none);
    EXPECT_TRUE(blocked.HasUnsavedChanges());
    EXPECT_EQ(blocked.GetNumber(u"K", u"V", 0), 5u);
}

TEST(SettingsStoreTest, RecentFileListsKeepTheirOrderWithoutGaps) {
    VQSettingsStore store("/nonexistent/settings");
    const VQString key(u"Software\\Velquar\\Corvantide\\2011\\Viewer\\Recent File List");
    std::vector<VQString> ten;
    for (int i = 0; i < 10; ++i) ten.push_back(VQString::Formatted(u"/home/u/show %d.vqcv", i));
    ASSERT_TRUE(store.SetRecentFiles(key, ten, 8));
    auto read = store.GetRecentFiles(key, 8);
    ASSERT_EQ(read.size(), 8u);
    EXPECT_EQ(read[0], ten[0]);
    EXPECT_EQ(read[7], ten[7]);
    // A shorter list with an empty entry: later entries move up, old ones go.
    ASSERT_TRUE(store.SetRecentFiles(key, {ten[3], VQString(), ten[1]}, 8));
    read = store.GetRecentFiles(key, 8);
    EXPECT_EQ(read, (std::vector<VQString>{ten[3], ten[1]}));
    EXPECT_EQ(store.GetValueNames(key).size(), 2u);
}

TEST(SettingsStoreTest, TheFileLivesUnderTheUsersConfigFolder) {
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
    std::mt19937 random(1215);
    const char16_t interesting[] = {u'\\', u'\t', u'\n', u'\r', u'[', u']', u'#', u'u', 0, 0x7F, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFF, 0xE9};
    std::vector<std::u16string> texts;
    VQSettingsStore store(folder.File());
    for (int i = 0; i < 200; ++i) {
        std::u16string text;
        const size_t length = random() % 24;
        for (size_t k = 0; k < length; ++k) {
            text += random() % 2 ? interesting[random() % std::size(interesting)] : char16_t(random() % 0x10000);
        }
        texts.push_back(text);
        ASSERT_TRUE(store.SetText(u"Random", VQString::Formatted(u"T%d", i), VQString(text.data(), int(text.size()))));
    }
    ASSERT_TRUE(store.Save());
    VQSettingsStore again(folder.File());
    ASSERT_EQ(again.Load(), VQSettingsStore::LoadResult::loaded);
    for (int i = 0; i < 200; ++i) {
        VQSettingsStore::Value value;
        ASSERT_TRUE(again.GetValue(u"Random", VQString::Formatted(u"T%d", i), value));
        EXPECT_EQ(std::u16string(value.text.View()), texts[size_t(i)]) << i;
    }
}

}  // namespace
