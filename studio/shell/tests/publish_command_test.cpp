/*
 * Runs the publish command between a recording document and a recording host, so the exchange can
 * be checked without a dialog or a written file. The host is offered the folder joined with the
 * document's proposed name, and the path it returns goes to the document. Progress is shown and
 * hidden again, and a failure's reason reaches the user. The outcome tells success, failure,
 * cancel and no open document apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/publish/VQPublishCommand.h"
#include "studio/shell/tests/stub_document_slot.h"

namespace {

// A document that records what it was asked to publish.
class PublishRecordingDocument : public StubDocumentSlot {
public:
    bool succeed = true;
    std::vector<std::pair<VQPublishTarget, std::string>> published;

    PublishRecordingDocument() { title = "My.Talk.vqcs"; }
    // Cuts at the last dot: "My.Talk.vqcs" with ".vqcv" gives "My.Talk.vqcv". A title without a
    // dot is kept whole, as substr then runs to its end.
    std::string ProposedPublishName(const std::string& suffixAndExtension) const override {
        return title.substr(0, title.rfind('.')) + suffixAndExtension;
    }
    bool Publish(VQPublishTarget target, const std::string& path, std::string& reason) override {
        published.emplace_back(target, path);
        if (!succeed) reason = "The file " + path + " was not written: access to it is denied.";
        return succeed;
    }
};

class PublishRecordingHost : public VQPublishCommandHost {
public:
    std::string typed;  // what the user types into the dialog; empty: cancel
    std::string offered;
    std::vector<bool> progress;
    std::vector<std::string> messages;

    // path carries the proposal in and the choice out. The proposal is recorded before the cancel
    // is decided, so offered is filled even when typed is empty.
    bool ChoosePublishPath(const VQPublishTargetInfo&, std::string& path) override {
        offered = path;
        if (typed.empty()) return false;
        path = typed;
        return true;
    }
    void ShowPublishProgress(bool show) override { progress.push_back(show); }
    void ShowPublishFailure(const std::string& text) override { messages.push_back(text); }
};

}  // namespace

TEST(PublishCommand, EveryTargetOffersTheTitlesNameInTheDocumentsFolderAndPublishesThere) {
    struct Case {
        uint32_t command;
        VQPublishTarget target;
        const char* offered;
    };
    // Two targets end in .exe, so the " - Take Away" suffix is what keeps the second from being
    // offered the first one's name.
    const Case cases[] = {
        {VQPublishCommands::kViewer, VQPublishTarget::viewer, "/home/u/Documents/My.Talk.vqcv"},
        {VQPublishCommands::kProjector, VQPublishTarget::projector, "/home/u/Documents/My.Talk.exe"},
        {VQPublishCommands::kWayfoldPublish, VQPublishTarget::takeAway, "/home/u/Documents/My.Talk - Take Away.exe"},
        {VQPublishCommands::kFlash, VQPublishTarget::flash, "/home/u/Documents/My.Talk.swf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const VQPublishTargetInfo* target = VQPublishTargets::FindByCommand(c.command);
        ASSERT_NE(target, nullptr);
        PublishRecordingDocument document;
        PublishRecordingHost host;
        // Another folder and no extension: the chosen path must reach the document as typed,
        // neither completed nor joined with the offered folder.
        host.typed = "/tmp/out/chosen";
        EXPECT_EQ(VQRunPublishCommand(*target, document, host, "/home/u/Documents"), VQPublishOutcome::published);
        EXPECT_EQ(host.offered, c.offered);
        ASSERT_EQ(document.published.size(), 1u);
        EXPECT_EQ(document.published[0].first, c.target);
        EXPECT_EQ(document.published[0].second, "/tmp/out/chosen");
        EXPECT_EQ(host.progress, (std::vector<bool>{true, false}));
        EXPECT_TRUE(host.messages.empty());
    }
    EXPECT_EQ(VQPublishTargets::FindByCommand(VQPublishCommands::kPrintOptions), nullptr);
}

TEST(PublishCommand, AFailureIsToldWithItsReasonAndTheProgressGoes) {
    PublishRecordingDocument document;
    document.succeed = false;
    PublishRecordingHost host;
    host.typed = "/ro/show.vqcv";
    EXPECT_EQ(VQRunPublishCommand(VQPublishTargets::Get(VQPublishTarget::viewer), document, host, "/d"),
              VQPublishOutcome::failed);
    EXPECT_EQ(host.progress, (std::vector<bool>{true, false}));
    ASSERT_EQ(host.messages.size(), 1u);
    // The message is a sentence naming the target, a blank line, and the document's reason word
    // for word.
    EXPECT_EQ(host.messages[0],
              "Corvantide Studio could not publish the viewer file.\n\n"
              "The file /ro/show.vqcv was not written: access to it is denied.");
}

TEST(PublishCommand, ACancelledDialogOrNoDocumentPublishesNothing) {
    PublishRecordingDocument document;
    // typed starts empty, which makes the dialog cancel.
    PublishRecordingHost host;
    const VQPublishTargetInfo& flash = VQPublishTargets::Get(VQPublishTarget::flash);
    EXPECT_EQ(VQRunPublishCommand(flash, document, host, "/d"), VQPublishOutcome::cancelled);
    EXPECT_TRUE(document.published.empty());
    EXPECT_TRUE(host.progress.empty());
    document.open = false;
    // With a path typed the dialog would no longer cancel, so nothingOpen comes from the closed
    // document.
    host.typed = "/d/x.swf";
    EXPECT_EQ(VQRunPublishCommand(flash, document, host, "/d"), VQPublishOutcome::nothingOpen);
    EXPECT_TRUE(document.published.empty());
    EXPECT_TRUE(host.messages.empty());
}
