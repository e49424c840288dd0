// The whole exchange against a fake sharing service on loopback (an HTTPS server and an
// implicit-TLS FTP server with a certificate made for the test), run by
// fake_sharing_service.py beside this file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <random>
#include <sstream>

#include "platform/network/VQSecureTransfer.h"
#include "studio/document/document/VQDocumentStrings.h"
#include "studio/document/publish/sharing/VQSharingStrings.h"
#include "studio/document/publish/sharing/VQSharingUpload.h"
#include "studio/document/publish/sharing/tests/fake_sharing_service.h"

// Runs VQSharingUpload from Start() to its finished callback and checks both what it reports and
// what a FakeSharingService saw. Share() starts one upload with fixed presentation fields, gathers
// the callbacks' data in a ShareRun under a mutex, and blocks until the upload has finished. The
// tests then compare that ShareRun with the events and stored files of the fake, whose behaviour
// is chosen by the options given to its constructor. A fake must report IsReady() before anything
// is sent to it.
extern char** environ;

namespace {

// Goes into the presentation and into the expected request texts below, so both sides change
// together.
const char kSharingId[] = "0a0b0c0d-0001-0002";

using sharing_test::FakeSharingService;

// The three ids differ so that an event's first field tells which step was sent: up-id opens a
// share, fin-id completes it, can-id withdraws it.
VQSharingAccount TestAccount() {
    VQSharingAccount account;
    account.uploadId = u"up-id";
    account.finishId = u"fin-id";
    account.cancelId = u"can-id";
    return account;
}

// A fixed seed gives the same bytes on every run. The cast keeps the low eight bits of each 32-bit
// output.
std::vector<uint8_t> RandomBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    return bytes;
}

struct Progress {
    uint64_t sent;
    uint64_t total;
    int percent;
};

// One upload from start to its finished callback, with what it reported.
struct ShareRun {
    VQShareResult result;
    std::vector<Progress> progress;
    // A count and not a flag, so that a test can see a second finished call.
    int finishedCalls = 0;
};

// onProgress runs inside the progress callback while the lock is held, which lets a test act on
// the upload in the middle of a transfer.
ShareRun Share(const VQSharingService& service, const VQShareFiles& files,
               const std::function<void(VQSharingUpload&, const Progress&)>& onProgress = {}) {
    ShareRun run;
    VQSharingUpload upload(service, TestAccount());
    std::mutex lock;
    std::promise<void> done;
    VQSharePresentation presentation;
    presentation.sharingId = VQString::FromUtf8(kSharingId);
    presentation.fields.title = u"Sales: Q3";
    presentation.fields.description = u"Our year";
    presentation.fields.widthPixels = 640;
    presentation.fields.heightPixels = 480;
    // Sent in decimal: this is the 255 in UploadRequestFor().
    presentation.fields.backgroundColour = 0xFF;
    VQSharingUpload::Callbacks callbacks;
    callbacks.progress = [&](uint64_t sent, uint64_t total, int percent) {
        std::lock_guard<std::mutex> guard(lock);
        run.progress.push_back({sent, total, percent});
        if (onProgress) onProgress(upload, run.progress.back());
    };
    callbacks.finished = [&](VQShareResult result) {
        std::lock_guard<std::mutex> guard(lock);
        run.result = std::move(result);
        // Only the first call fulfils the promise. A second set_value() would throw, whereas a
        // repeat is to be counted for the test to report.
        if (++run.finishedCalls == 1) done.set_value();
    };
    const auto source = [&files](VQShareFiles& out, VQString&) {
        out = files;
        return true;
    };
    // Not ASSERT_TRUE, which returns without a value and so cannot be used in a function that
    // returns one.
    EXPECT_TRUE(upload.Start(presentation, source, callbacks));
    done.get_future().wait();
    // The callbacks hold references to run, lock and done, so the upload has to be over before
    // these locals go out of scope.
    upload.Wait();
    return run;
}

// Different seeds keep the two files apart, so a mix-up between them would show when the stored
// bytes are compared.
VQShareFiles SomeFiles(size_t swfBytes = 300000, size_t pngBytes = 20000) {
    return {RandomBytes(swfBytes, 1), RandomBytes(pngBytes, 2)};
}

// With the default files this gives "request up-id:0a0b0c0d-0001-0002:Sales: Q3:Our
// year:640:480:255:300000:20000". The colon in the title stands as it is among the separators.
std::string UploadRequestFor(const VQShareFiles& files) {
    return "request up-id:" + std::string(kSharingId) +
           ":Sales: Q3:Our year:640:480:255:" + std::to_string(files.swf.size()) + ":" +
           std::to_string(files.png.size());
}
// Finish and cancel carry only the two ids: title and description are empty and the five numbers
// are 0. The leading "request " is the event's prefix, eight characters, which substr(8) drops
// where the bare request text is compared.
const std::string kFinishRequest = "request fin-id:" + std::string(kSharingId) + ":::0:0:0:0:0";
const std::string kCancelRequest = "request can-id:" + std::string(kSharingId) + ":::0:0:0:0:0";

// A withdrawal has three parts: both files deleted on the FTP server and the share cancelled at
// the web service. The order is not checked.
bool Withdrawn(const FakeSharingService& fake) {
    return fake.HasEvent("dele share-0001.swf") && fake.HasEvent("dele share-0001.png") &&
           fake.HasEvent(kCancelRequest);
}

TEST(SharingExchangeTest, FullUploadStoresBothFilesWithProgressAndFinishes) {
    FakeSharingService fake({});
    ASSERT_TRUE(fake.IsReady());
    const VQShareFiles files = SomeFiles();
    const ShareRun run = Share(fake.Service(), files);
    EXPECT_EQ(run.finishedCalls, 1);
    EXPECT_EQ(run.result.outcome, VQShareResult::Outcome::kShared) << run.result.message.ToUtf8();
    EXPECT_EQ(run.result.message, VQSharingNoteText(VQSharingNote::kShared));
    // The request goes in the POST body; the address carries no query.
    EXPECT_TRUE(fake.HasEvent("POST /Customer/ProcessUpload.aspx"));
    EXPECT_FALSE(fake.HasEventStarting("GET"));
    EXPECT_TRUE(fake.HasEvent(UploadRequestFor(files)));
    EXPECT_TRUE(fake.HasEvent(kFinishRequest));
    EXPECT_FALSE(fake.HasEvent(kCancelRequest));
    EXPECT_TRUE(fake.HasEvent("stor share-0001.swf 300000 complete"));
    EXPECT_TRUE(fake.Stored("share-0001.swf") == files.swf);
    EXPECT_TRUE(fake.Stored("share-0001.png") == files.png);
    EXPECT_FALSE(fake.HasEventStarting("dele"));
    EXPECT_FALSE(fake.HasEvent("auth tls"));  // TLS from the first byte
    // The last request sent is the finish request, for the account page.
    EXPECT_EQ(DecodeShareRequest(run.result.requestText).ToUtf8(), kFinishRequest.substr(8));

    ASSERT_FALSE(run.progress.empty());
    const uint64_t total = files.swf.size() + files.png.size();
    for (size_t i = 0; i < run.progress.size(); ++i) {
        EXPECT_EQ(run.progress[i].total, total);
        // Integer division rounds down. With 320000 bytes in all, 6399 sent is 1 percent and 6400
        // is 2.
        EXPECT_EQ(run.progress[i].percent, static_cast<int>(run.progress[i].sent * 100 / total));
        if (i > 0) {
            // Strictly greater: a percentage is reported once at most, and the count runs on from
            // the movie to the snapshot without starting again.
            EXPECT_GT(run.progress[i].percent, run.progress[i - 1].percent);
        }
    }
    EXPECT_EQ(run.progress.back().percent, 100);
    EXPECT_EQ(run.progress.back().sent, total);
}

TEST(SharingExchangeTest, UploadPortOtherThanTheImplicitOneAsksForTlsFirst) {
    FakeSharingService fake({"--explicit"});
    ASSERT_TRUE(fake.IsReady());
    const VQShareFiles files = SomeFiles(50000, 1000);
    const ShareRun run = Share(fake.Service(), files);
    EXPECT_EQ(run.result.outcome, VQShareResult::Outcome::kShared) << run.result.message.ToUtf8();
    // Explicit FTPS opens in the clear and is upgraded by AUTH TLS, so the event must appear here,
    // while the full upload above must show none.
    EXPECT_TRUE(fake.HasEvent("auth tls"));
    EXPECT_FALSE(fake.HasEventStarting("clear text"));
    EXPECT_EQ(fake.Stored("share-0001.swf"), files.swf);
}

TEST(SharingExchangeTest, CancelDuringTheTransferDeletesBothFilesAndCancelsTheShare) {
    // The delay and the 4000000-byte movie keep the transfer going long enough for the cancel to
    // arrive before it ends.
    FakeSharingService fake({"--data-delay", "0.02"});
    ASSERT_TRUE(fake.IsReady());
    const VQShareFiles files = SomeFiles(4000000, 20000);
    // Cancel() is called with Share()'s lock held, and perhaps more than once. It must neither
    // wait for the upload's end nor call finished itself, since finished needs the same lock.
    const ShareRun run =
        Share(fake.Service(), files, [](VQSharingUpload& upload, const Progress&) { upload.Cancel(); });
    EXPECT_EQ(run.finishedCalls, 1);
    EXPECT_EQ(run.result.outcome, VQShareResult::Outcome::kCancelled) << run.result.message.ToUtf8();
    EXPECT_EQ(run.result.message, VQSharingNoteText(VQSharingNote::kCancelled));
    ASSERT_FALSE(run.progress.empty());
    // The whole movie is 4000000 of 4020000 bytes, which is 99 percent, so 100 would mean that
    // snapshot bytes had gone out too.
    EXPECT_LT(run.progress.back().percent, 100);
    EXPECT_FALSE(fake.HasEventStarting("stor share-0001.png"));  // the snapshot was never sent
    // The snapshot's deletion is expected even though it was never sent.
    EXPECT_TRUE(Withdrawn(fake));
    EXPECT_FALSE(fake.HasEvent(kFinishRequest));
    EXPECT_EQ(DecodeShareRequest(run.result.requestText).ToUtf8(), kCancelRequest.substr(8));
}

TEST(SharingExchangeTest, RefusedFinishWithdrawsTheShareAndSaysSo) {
    FakeSharingService fake({"--finish-answer", "false"});
    ASSERT_TRUE(fake.IsReady());
    const ShareRun run = Share(fake.Service(), SomeFiles());
    EXPECT_EQ(run.finishedCalls, 1);
    EXPECT_EQ(run.result.outcome, VQShareResult::Outcome::kFailed);
    EXPECT_EQ(run.result.message, VQSharingNoteText(VQSharingNote::kFinishRefused));
    // The refusal comes after both files are stored, so the upload has to undo a transfer that
    // itself succeeded.
    EXPECT_TRUE(fake.HasEvent(kFinishRequest));
    EXPECT_TRUE(Withdrawn(fake));
}

TEST(SharingExchangeTest, UploadHostOffTheAllowListIsRefused) {
    // The address form of the machine the fake runs on: the refusal has to come from the name, not
    // from a failed connection.
    FakeSharingService fake({"--upload-host", "127.0.0.1"});
    ASSERT_TRUE(fake.IsReady());
    const ShareRun run = Share(fake.Service(), SomeFiles());
    EXPECT_EQ(run.finishedCalls, 1);
    EXPECT_EQ(run.result.outcome, VQShareResult::Outcome::kFailed);
    EXPECT_NE(run.result.message.ToUtf8().find("(127.0.0.1)"), std::string::npos) << run.result.message.ToUtf8();
    EXPECT_FALSE(fake.HasEventStarting("login"));  // no credential went to that host
}

// A host that would put a user, a path or a fragment into the FTPS address (and so
// send the login to another host or as another user) is refused before any connection.
TEST(SharingExchangeTest, UploadHostWithMoreThanAHostNameIsRefused) {
    for (const char* host : {"user@x.localhost", "127.0.0.1/x.localhost", "127.0.0.1#.localhost"}) {
        FakeSharingService fake({"--upload-host", host});
        ASSERT_TRUE(fake.IsReady());
        const ShareRun run = Share(fake.Service(), SomeFiles(1000, 100));
        EXPECT_EQ(run.finishedCalls, 1);
        EXPECT_EQ(run.result.outcome, VQShareResult::Outcome::kFailed) << host;
        EXPECT_NE(run.result.message.ToUtf8().find(std::string("(") + host + ")"), std::string::npos)
            << host << ": " << run.result.message.ToUtf8();
        EXPECT_FALSE(fake.HasEventStarting("login")) << host;
        EXPECT_FALSE(fake.HasEventStarting("stor")) << host;
    }
    // The session puts nothing but a host name into its address: a user part before the
    // fake's own name used to log in there.
    FakeSharingService fake({});
    ASSERT_TRUE(fake.IsReady());
    const VQSharingService service = fake.Service();
    // Made directly, without the upload's own host check, and with the fake's real port and
    // certificate. If the user part reached the address, the login would arrive at the fake.
    VQFtpsSession session("other@localhost", service.implicitTlsPort, VQFtpsSession::Tls::kImplicit, "sharer",
                          "p4ss-word", VQTlsTrust{service.caFile});
    EXPECT_EQ(session.Login(), 3);  // CURLE_URL_MALFORMAT
    EXPECT_FALSE(fake.HasEventStarting("login"));
}

TEST(SharingExchangeTest, RepliesThatNameNoUploadEndWithAMessage) {
    struct Case {
        std::vector<std::string> options;
        VQString message;
    };
    // The first answer stops after its third field, the second leaves that field empty, and the
    // third ends in a name that climbs out of its folder. The last two cases are an empty reply
    // and a list of errors.
    const std::vector<Case> cases = {
        {{"--upload-answer", "localhost:{port}:sharer"}, VQSharingNoteText(VQSharingNote::kUnreadableAnswer)},
        {{"--upload-answer", "localhost:{port}::p:share"}, VQSharingNoteText(VQSharingNote::kUnreadableAnswer)},
        {{"--upload-answer", "localhost:{port}:sharer:p:../x"}, VQSharingNoteText(VQSharingNote::kUnreadableAnswer)},
        {{"--empty-reply"}, VQDocumentString(20054)},
        {{"--errors", "Title too long|Try later"},
         [] {
             // The errors, parted by a bar in the option, are shown one to a line, each ended by a
             // newline, in place of the %s.
             VQString text = VQDocumentString(20050);
             text.Replace(u"%s", u"Title too long\nTry later\n");
             return text;
         }()},
    };
    for (const Case& c : cases) {
        FakeSharingService fake(c.options);
        ASSERT_TRUE(fake.IsReady());
        const ShareRun run = Share(fake.Service(), SomeFiles(1000, 100));
        EXPECT_EQ(run.finishedCalls, 1);
        EXPECT_EQ(run.result.outcome, VQShareResult::Outcome::kFailed);
        EXPECT_EQ(run.result.message, c.message) << c.options[0];
        EXPECT_EQ(run.result.caption, VQString(u"Error"));
        // These replies all fail the upload before the FTP server is contacted.
        EXPECT_FALSE(fake.HasEventStarting("login")) << c.options[0];
    }
}

TEST(SharingExchangeTest, RefusedLoginIsReportedAndNothingIsStored) {
    // The fake's answer still names an upload, so the exchange gets as far as the login and fails
    // there.
    FakeSharingService fake({"--accept-password", "other"});
    ASSERT_TRUE(fake.IsReady());
    const ShareRun run = Share(fake.Service(), SomeFiles(1000, 100));
    EXPECT_EQ(run.finishedCalls, 1);
    EXPECT_EQ(run.result.message, VQDocumentString(20056));
    EXPECT_FALSE(fake.HasEventStarting("stor"));
}

TEST(SharingExchangeTest, ServiceWithAnUntrustedCertificateIsNotTalkedTo) {
    FakeSharingService fake({});
    ASSERT_TRUE(fake.IsReady());
    VQSharingService service = fake.Service();
    service.caFile.clear();  // the system's authorities do not know the test certificate
    const ShareRun run = Share(service, SomeFiles(1000, 100));
    EXPECT_EQ(run.finishedCalls, 1);
    EXPECT_EQ(run.result.outcome, VQShareResult::Outcome::kFailed);
    // 60 is curl's CURLE_PEER_FAILED_VERIFICATION. The handshake fails before any request is sent,
    // which is why the fake has no events.
    EXPECT_NE(run.result.message.ToUtf8().find("Error Number: 60"), std::string::npos) << run.result.message.ToUtf8();
    EXPECT_TRUE(fake.Events().empty());
}

TEST(SharingExchangeTest, FailuresBeforeAnyTransferStillEndOnce) {
    VQSharingService unset;
    // Share() returns only after finished has run, so getting a message at all shows that these
    // early failures are reported through the callback.
    EXPECT_EQ(Share(unset, SomeFiles(10, 10)).result.message, VQSharingNoteText(VQSharingNote::kNotConfigured));
    VQSharingService clearText;
    clearText.serviceUrl = "http://localhost:1";
    EXPECT_EQ(Share(clearText, SomeFiles(10, 10)).result.message, VQSharingNoteText(VQSharingNote::kNotConfigured));

    // A source that cannot make the files.
    VQSharingUpload upload(unset, TestAccount());
    int finishedCalls = 0;
    VQShareResult result;
    VQSharingUpload::Callbacks callbacks;
    callbacks.finished = [&](VQShareResult r) {
        ++finishedCalls;
        result = std::move(r);
    };
    const auto failingSource = [](VQShareFiles&, VQString& whyNot) {
        whyNot = u"disk full";
        return false;
    };
    // Start() succeeds even though the source fails; the failure arrives through finished. The
    // service is unset as well, yet the source's own reason must be the one reported.
    EXPECT_TRUE(upload.Start({}, failingSource, callbacks));
    upload.Wait();
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_FALSE(upload.IsRunning());
    EXPECT_NE(result.message.ToUtf8().find("disk full"), std::string::npos);
}

TEST(SharingExchangeTest, SecondStartWhileRunningIsRefused) {
    FakeSharingService fake({"--data-delay", "0.02"});
    ASSERT_TRUE(fake.IsReady());
    VQSharingUpload upload(fake.Service(), TestAccount());
    std::promise<void> done;
    std::promise<void> started;
    // Progress is reported many times, but a promise can be fulfilled only once.
    std::once_flag startedOnce;
    VQSharingUpload::Callbacks callbacks;
    callbacks.progress = [&](uint64_t, uint64_t, int) { std::call_once(startedOnce, [&] { started.set_value(); }); };
    callbacks.finished = [&](const VQShareResult&) { done.set_value(); };
    const VQShareFiles files = SomeFiles(2000000, 10);
    const auto source = [&files](VQShareFiles& out, VQString&) {
        out = files;
        return true;
    };
    VQSharePresentation presentation;
    presentation.sharingId = u"id";
    ASSERT_TRUE(upload.Start(presentation, source, callbacks));
    // After the first progress report the transfer is known to be under way, so the second Start()
    // meets a running upload.
    started.get_future().wait();
    EXPECT_TRUE(upload.IsRunning());
    // The refused call passes empty callbacks. They must not replace those of the running upload,
    // or done would never be fulfilled below.
    EXPECT_FALSE(upload.Start(presentation, source, {}));
    upload.Cancel();
    done.get_future().wait();
    // finished may run while the upload is still winding up, so IsRunning() is checked only after
    // Wait().
    upload.Wait();
    EXPECT_FALSE(upload.IsRunning());
}

}  // namespace
