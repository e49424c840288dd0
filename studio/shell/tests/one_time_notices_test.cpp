/*
 * Checks how warning words made of bits decide which notices are shown, and how one question
 * remembers its answer. A set bit means the notice is still shown, and suppressing clears it. The
 * first tests work on plain words in memory; the fixture tests send the word through a settings
 * store on disk and read it back with a second store, so they also cover what is saved beside it.
 * The last test drives the ask-once logic with a callback in place of a dialog.
 */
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
    // split tells whether the word was saved with the tutorials bit on its own; autoSave and
    // tutorials are the expected results.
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
        // Without split, the auto-save bit decides both notices: kAllShown & ~kAutoSave still has
        // the tutorials bit set, yet must come back with it cleared. With split, the same word
        // keeps tutorials on.
        const uint32_t flags = AdoptStoredFlags(c.stored, c.split);
        EXPECT_EQ(IsShown(flags, kAutoSave), c.autoSave) << c.what;
        EXPECT_EQ(IsShown(flags, kVideoTutorials), c.tutorials) << c.what;
        // Nothing else changes.
        EXPECT_EQ(flags | kVideoTutorials, c.stored | kVideoTutorials) << c.what;
    }
}

// Without the mend, suppressing the auto-save notice suppressed the tutorials notice too.
TEST(OneTimeNotices, SuppressingOneLeavesTheOther) {
    // If the two constants shared a bit, clearing one would clear the other and the checks below
    // could not hold.
    EXPECT_NE(kAutoSave, kVideoTutorials);
    const uint32_t afterAutoSave = Suppress(kAllShown, kAutoSave);
    EXPECT_TRUE(IsShown(afterAutoSave, kVideoTutorials));
    const uint32_t afterTutorials = Suppress(kAllShown, kVideoTutorials);
    EXPECT_TRUE(IsShown(afterTutorials, kAutoSave));
}

// Both stores in a test open the same StorePath(), so the second sees just what the first one
// saved.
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
        // Written straight to the store, not through VQStudioSettings, so the word stands alone as
        // an old one does, with no marker beside it.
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
        // The reload below tells this word from an old one only if SaveWarningFlags also records
        // the split; otherwise the cleared auto-save bit would turn tutorials off too.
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

// The question of media dropped on the Actors or Theme Media palette: asked while its
// flag is set, its answer kept in the answer word, and once ticked never asked again,
// the last answer standing.
TEST(OneTimeNotices, AQuestionIsAskedUntilTickedAndItsAnswerIsRemembered) {
    const uint32_t bit = kDropOnOtherPalette;
    // The question's bit must lie outside this mask, or the rows could not tell a changed answer
    // from an untouched neighbour.
    const uint32_t others = 0xF0;  // bits of other notices and answers stay as they are
    // Asked rows start from the opposite answer, so a word left unwritten fails. In the unasked
    // rows the callback would contradict the remembered answer, so using it fails as well. A save
    // is expected only with the tick, even where the answer word changes.
    const struct {
        const char* what;
        uint32_t flags, answers;
        bool answerYes, tick;
        bool asked, save, yes;
        uint32_t flagsAfter, answersAfter;
    } cases[] = {
        {"asked, Yes", kAllShown, others, true, false, true, false, true, kAllShown, others | bit},
        {"asked, No", kAllShown, others | bit, false, false, true, false, false, kAllShown, others},
        {"asked, Yes, ticked", kAllShown, others, true, true, true, true, true, kAllShown & ~bit, others | bit},
        {"asked, No, ticked", kAllShown, others | bit, false, true, true, true, false, kAllShown & ~bit, others},
        {"not asked, Yes remembered", others, others | bit, false, false, false, false, true, others, others | bit},
        {"not asked, No remembered", others, others, true, false, false, false, false, others, others},
    };
    for (const auto& c : cases) {
        int asks = 0;
        const QuestionOutcome outcome = AskOnce(c.flags, c.answers, bit, [&](bool& dontAskAgain) {
            ++asks;
            dontAskAgain = c.tick;
            return c.answerYes;
        });
        // Counts real calls of the callback, independently of what the outcome reports in asked.
        EXPECT_EQ(asks, c.asked ? 1 : 0) << c.what;
        EXPECT_EQ(outcome.asked, c.asked) << c.what;
        EXPECT_EQ(outcome.save, c.save) << c.what;
        EXPECT_EQ(outcome.yes, c.yes) << c.what;
        EXPECT_EQ(outcome.flags, c.flagsAfter) << c.what;
        EXPECT_EQ(outcome.answers, c.answersAfter) << c.what;
    }
}
