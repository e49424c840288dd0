#include "studio/shell/app/VQOneTimeNotices.h"

#include <gtest/gtest.h>

#include "studio/shell/app/VQStudioSettings.h"
#include "studio/shell/app/VQStudioVersion.h"
#include "studio/shell/tests/shell_test_folder.h"

namespace {

using namespace VQOneTimeNotices;

// Which of the two notices a stored word shows, read with or without the marker of words
// saved since the tutorials notice has its own bit.
TEST(OneTimeNotices, AutoSaveAndTutorialsBitsAsStored) {
    struct Case {
        const char* what;
        uint32_t stored;
        bool split;
        bool autoSave, tutorials;
    };
    const Case cases[] = {
        {"fresh", kAllShown, false, true, true},
        {"old word, both on", kAllShown, false, true, true},
        {"old word, the shared bit off: both were off", kAllShown & ~kAutoSave, false, false, false},
        {"new word, only auto-save off", kAllShown & ~kAutoSave, true, false, true},
        {"new word, only tutorials off", kAllShown & ~kVideoTutorials, true, true, false},
        {"new word, both off", kAllShown & ~(kAutoSave | kVideoTutorials), true, false, false},
        {"old word, other bits kept", kAllShown & ~(kAutoSave | kTermsOfUse), false, false, false},
    };
    for (const Case& c : cases) {
        const uint32_t flags = AdoptStoredFlags(c.stored, c.split);
        EXPECT_EQ(IsShown(flags, kAutoSave), c.autoSave) << c.what;
        EXPECT_EQ(IsShown(flags, kVideoTutorials), c.tutorials) << c.what;
        // Nothing else changes.
        EXPECT_EQ(flags | kVideoTutorials, c.stored | kVideoTutorials) << c.what;
    }
}

// Without the mend, suppressing the auto-save notice suppressed the tutorials notice too.
TEST(OneTimeNotices, SuppressingOneLeavesTheOther) {
    EXPECT_NE(kAutoSave, kVideoTutorials);
    const uint32_t afterAutoSave = Suppress(kAllShown, kAutoSave);
    EXPECT_TRUE(IsShown(afterAutoSave, kVideoTutorials));
    const uint32_t afterTutorials = Suppress(kAllShown, kVideoTutorials);
    EXPECT_TRUE(IsShown(afterTutorials, kAutoSave));
}

class OneTimeNoticeSettings : public ::testing::Test {
protected:
    ShellTestFolder folder;
    const VQStudioVersion version{"2011.00.272", "2011.00.272"};
    std::string StorePath() const { return folder / "settings"; }
    const VQString settingsKey = u"Software\\Velquar\\Corvantide\\2011\\Studio\\Settings";
};

TEST_F(OneTimeNoticeSettings, OldWordWithTheSharedBitOffKeepsBothOff) {
    {
        VQSettingsStore store(StorePath());
        store.Load();
        store.SetNumber(settingsKey, u"Warning Flags", kAllShown & ~kAutoSave);
        ASSERT_TRUE(store.Save());
    }
    VQSettingsStore store(StorePath());
    store.Load();
    VQStudioSettings settings(store, version);
    settings.Load();
    EXPECT_FALSE(IsShown(uint32_t(settings.GetWarningFlags()), kAutoSave));
    EXPECT_FALSE(IsShown(uint32_t(settings.GetWarningFlags()), kVideoTutorials));
}

TEST_F(OneTimeNoticeSettings, AutoSaveSuppressedAndSavedLeavesTheTutorialsNotice) {
    {
        VQSettingsStore store(StorePath());
        store.Load();
        VQStudioSettings settings(store, version);
        settings.Load();
        settings.SetWarningFlags(int32_t(Suppress(uint32_t(settings.GetWarningFlags()), kAutoSave)), 0);
        ASSERT_TRUE(settings.SaveWarningFlags());
    }
    VQSettingsStore store(StorePath());
    store.Load();
    VQStudioSettings settings(store, version);
    settings.Load();
    EXPECT_FALSE(IsShown(uint32_t(settings.GetWarningFlags()), kAutoSave));
    EXPECT_TRUE(IsShown(uint32_t(settings.GetWarningFlags()), kVideoTutorials));
}

}  // namespace
