/*
 * Runs a VQSharingMode between two test doubles: a document that scripts the sharing service and
 * its worker, and a host that records what would be shown. Commands enter through OnCommand, and
 * the tests read the effects back from the doubles' flags, counters and lists. StartSharingUpload
 * keeps the worker's callbacks for the test to call, and tasks passed to RunOnInterfaceThread wait
 * in the host until RunQueued. A test therefore starts an upload, reports through progress or
 * finished, then calls RunQueued before it expects the report to show.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/publish/VQSharingMode.h"
#include "studio/shell/tests/stub_document_slot.h"

namespace {

using namespace VQPublishCommands;

// A document whose sharing the test drives: the worker's reports are called by the test.
class SharingDocument : public StubDocumentSlot {
public:
    // Set by a test before the command: configured decides whether the service check passes,
    // starts whether an upload gets going.
    bool configured = true;
    bool starts = true;
    std::string title, description;
    // Empty until an upload has started; calling an empty std::function throws
    // std::bad_function_call, so a test starts one first.
    std::function<void(int)> progress;
    std::function<void(VQSharingOutcome)> finished;
    int uploads = 0, cancels = 0;

    bool IsSharingConfigured(std::string& whyNot) const override {
        if (!configured) whyNot = "No sharing service is set.";
        return configured;
    }
    std::string GetSharingPageAddress(bool application) const override {
        return application ? "https://social.example/app" : "https://share.example/Customer/Manager.aspx";
    }
    std::pair<std::string, std::string> GetSharingTexts() const override { return {title, description}; }
    // The conditional yields a reference to one of the two members, so the assignment writes into
    // the chosen one.
    void SetSharingText(bool isDescription, const std::string& text) override {
        (isDescription ? description : title) = text;
    }
    bool StartSharingUpload(std::function<void(int)> onProgress, std::function<void(VQSharingOutcome)> onFinished,
                            std::string& whyNot) override {
        // Counted before the starts check, so a refused start raises the number too, and zero
        // means no attempt was made.
        ++uploads;
        if (!starts) {
            whyNot = "The presentation could not be written as a SWF movie.";
            // Leaves before the callbacks are stored, so those of an earlier upload stay in place.
            return false;
        }
        progress = std::move(onProgress);
        finished = std::move(onFinished);
        return true;
    }
    // Only counts the request. The test calls finished itself, which lets it look at the mode
    // between the cancel and the worker's end.
    void CancelSharingUpload() override { ++cancels; }
};

// Records what the Studio would show; tasks for the interface thread wait in a queue.
class SharingHost : public VQSharingModeHost {
public:
    bool ribbonShown = false, ribbonEnabled = true, pageShown = false, progressShown = false, accept = true;
    std::vector<std::string> addresses, messages;
    std::vector<int> percents;
    std::vector<std::function<void()>> queued;

    void ShowSharingRibbon(bool show) override { ribbonShown = show; }
    void EnableRibbon(bool enable) override { ribbonEnabled = enable; }
    void ShowSharingPage(bool show) override { pageShown = show; }
    void OpenSharingPage(const std::string& address) override { addresses.push_back(address); }
    // The second string is dropped, so the tests can check only the message's text.
    void ShowSharingMessage(const std::string& text, const std::string&) override { messages.push_back(text); }
    void ShowSharingProgress(bool show) override { progressShown = show; }
    void SetSharingProgress(int percent) override { percents.push_back(percent); }
    bool AcceptSharingTerms() override { return accept; }
    void RunOnInterfaceThread(std::function<void()> task) override { queued.push_back(std::move(task)); }
    void RunQueued() {
        std::vector<std::function<void()>> tasks;
        // Emptied by the swap before anything runs: a task that queues another would otherwise
        // grow the vector being walked. The new task waits for the next RunQueued.
        tasks.swap(queued);
        for (auto& task : tasks) task();
    }
};

class SharingModeTest : public ::testing::Test {
protected:
    // Fills both texts before entering, so the upload command is ready at once. A failed ASSERT
    // here returns from this helper only, and the calling test goes on.
    void EnterWithTexts() {
        document.title = "Q3";
        document.description = "Results";
        ASSERT_TRUE(mode.OnCommand(kSocialMedia));
        ASSERT_TRUE(mode.IsActive());
    }
    // The state is dereferenced without a check, so ask only about commands that the mode has a
    // state for.
    bool Enabled(uint32_t command) { return mode.GetState(command)->first; }

    SharingDocument document;
    SharingHost host;
    // Declared last because members are built in order: the host and document exist before the
    // mode takes them, and outlive it on destruction.
    VQSharingMode mode{host, document};
};

}  // namespace

TEST_F(SharingModeTest, WithoutAServiceEveryEntrySaysSoAndNothingChanges) {
    document.configured = false;
    EXPECT_TRUE(mode.OnCommand(kSocialMedia));
    EXPECT_FALSE(mode.IsActive());
    EXPECT_FALSE(host.ribbonShown);
    EXPECT_FALSE(host.pageShown);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "No sharing service is set.");
    mode.OnCommand(kSharingUpload);
    EXPECT_EQ(document.uploads, 0);
}

TEST_F(SharingModeTest, TheStepShowsTheAccountPageAndDoneGoesBack) {
    EnterWithTexts();
    EXPECT_TRUE(host.ribbonShown);
    EXPECT_TRUE(host.pageShown);
    ASSERT_EQ(host.addresses.size(), 1u);
    EXPECT_EQ(host.addresses[0], "https://share.example/Customer/Manager.aspx");
    // The second part of the state marks the page being shown; it moves from one command to the
    // other below.
    EXPECT_TRUE(mode.GetState(kSharingManage)->second);
    mode.OnCommand(kSharingApp);
    EXPECT_EQ(host.addresses.back(), "https://social.example/app");
    EXPECT_TRUE(mode.GetState(kSharingApp)->second);
    EXPECT_FALSE(mode.GetState(kSharingManage)->second);
    mode.OnCommand(kSharingDone);
    EXPECT_FALSE(mode.IsActive());
    EXPECT_FALSE(host.ribbonShown);
    EXPECT_FALSE(host.pageShown);
}

TEST_F(SharingModeTest, UploadNeedsBothTextsAndTheTerms) {
    ASSERT_TRUE(mode.OnCommand(kSocialMedia));
    EXPECT_FALSE(Enabled(kSharingUpload));
    mode.SetTitle("Q3");
    EXPECT_FALSE(Enabled(kSharingUpload));
    mode.SetDescription("Results");
    EXPECT_TRUE(Enabled(kSharingUpload));
    // Both texts are present by now, so only the refused terms can hold the upload back.
    host.accept = false;
    mode.OnCommand(kSharingUpload);
    EXPECT_EQ(document.uploads, 0);
    EXPECT_FALSE(mode.IsUploading());
}

// Progress comes from the worker through the interface thread, only as it grows; the end
// puts the ribbon back, tells the outcome and shows the account page again.
TEST_F(SharingModeTest, AnUploadShowsItsProgressAndEndsWithTheRibbonBack) {
    EnterWithTexts();
    mode.OnCommand(kSharingUpload);
    ASSERT_TRUE(mode.IsUploading());
    EXPECT_FALSE(host.ribbonEnabled);
    EXPECT_TRUE(host.progressShown);
    for (uint32_t command : {kSharingDone, kSharingManage, kSharingApp, kSharingUpload})
        EXPECT_FALSE(Enabled(command)) << command;
    // Of 10, 10, 5 and 60, the repeat and the step back are dropped, which leaves 10 and 60.
    document.progress(10);
    document.progress(10);
    document.progress(5);
    document.progress(60);
    EXPECT_TRUE(host.percents.empty());  // nothing before the interface thread runs it
    host.RunQueued();
    EXPECT_EQ(host.percents, (std::vector<int>{10, 60}));
    // Taken before the end is reported, so the check below counts just the one page opened by it.
    const size_t pagesBefore = host.addresses.size();
    document.finished({true, "Your presentation was shared.", "Corvantide Studio"});
    host.RunQueued();
    EXPECT_FALSE(mode.IsUploading());
    EXPECT_TRUE(host.ribbonEnabled);
    EXPECT_FALSE(host.progressShown);
    EXPECT_EQ(host.messages.back(), "Your presentation was shared.");
    EXPECT_EQ(host.addresses.size(), pagesBefore + 1);
    EXPECT_TRUE(Enabled(kSharingDone));
}

TEST_F(SharingModeTest, CancelReachesTheWorkerAndAFailureEndsTheSameWay) {
    EnterWithTexts();
    mode.OnCommand(kSharingUpload);
    EXPECT_TRUE(mode.OnCommand(VQFrameCommands::kCancelOperation));
    EXPECT_EQ(document.cancels, 1);
    EXPECT_TRUE(mode.IsUploading());  // until the worker says it has stopped
    document.finished({false, "The upload was cancelled.", "Error"});
    host.RunQueued();
    EXPECT_FALSE(mode.IsUploading());
    EXPECT_TRUE(host.ribbonEnabled);
    // A cancel with no upload running is not the sharing's.
    EXPECT_FALSE(mode.OnCommand(VQFrameCommands::kCancelOperation));
    // An upload that cannot start ends at once, with the reason.
    document.starts = false;
    // The texts from the start of the test are still set, so the command gets as far as the
    // document, which now refuses.
    mode.OnCommand(kSharingUpload);
    EXPECT_FALSE(mode.IsUploading());
    EXPECT_TRUE(host.ribbonEnabled);
    EXPECT_FALSE(host.progressShown);
    EXPECT_EQ(host.messages.back(), "The presentation could not be written as a SWF movie.");
}

// Regression: closing the document left the sharing step on, and an upload running then
// kept the ribbon off and the progress shown for good.
TEST_F(SharingModeTest, ClosingTheDocumentEndsTheStepAndItsUpload) {
    EnterWithTexts();
    mode.OnDocumentClosed();
    EXPECT_FALSE(mode.IsActive());
    EXPECT_FALSE(host.ribbonShown);
    EXPECT_FALSE(host.pageShown);

    EnterWithTexts();
    mode.OnCommand(kSharingUpload);
    ASSERT_TRUE(mode.IsUploading());
    // No finished report and no RunQueued come before the checks: closing must itself put
    // everything back, without waiting for the worker.
    mode.OnDocumentClosed();
    EXPECT_FALSE(mode.IsActive());
    EXPECT_FALSE(mode.IsUploading());
    EXPECT_TRUE(host.ribbonEnabled);
    EXPECT_FALSE(host.progressShown);
    EXPECT_FALSE(host.ribbonShown);
    EXPECT_FALSE(host.pageShown);
    EXPECT_TRUE(Enabled(kSharingDone));
    // What the stopped worker reports afterwards changes nothing.
    const size_t messages = host.messages.size(), pages = host.addresses.size();
    // The document still holds the callbacks of the closed upload, so the test can play a worker
    // that reports late.
    document.progress(80);
    document.finished({false, "The upload was cancelled.", "Error"});
    host.RunQueued();
    EXPECT_TRUE(host.percents.empty());
    EXPECT_EQ(host.messages.size(), messages);
    EXPECT_EQ(host.addresses.size(), pages);
    EXPECT_FALSE(host.ribbonShown);
    // The next document shares from the start again.
    EnterWithTexts();
    mode.OnCommand(kSharingUpload);
    // The counter runs through the whole test: one upload before the closing and one now.
    EXPECT_EQ(document.uploads, 2);
    EXPECT_TRUE(mode.IsUploading());
}
