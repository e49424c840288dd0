/*
 * Carries one share from the caller's thread to a worker and back through callbacks. Start makes
 * the files, packs them with UTF-8 copies of the texts into a Job and hands it to the worker,
 * whose Run drives a ShareExchange through check, upload request, transfer and finish. The steps
 * share one VQShareResult, where a failing step leaves its message. Two atomics link the threads:
 * the worker polls m_cancelled, while m_running admits one upload at a time.
 */
#include "studio/document/publish/sharing/VQSharingUpload.h"

#include <memory>

#include "platform/network/VQSecureTransfer.h"
#include "studio/document/document/VQDocumentStrings.h"
#include "studio/document/publish/sharing/VQSharingStrings.h"

namespace {

// VQString buffers belong to one thread: everything crossing to the worker goes as UTF-8.
struct ShareText {
    std::string sharingId;
    std::string title;
    std::string description;
};

VQString Utf16(const std::string& text) { return VQString::FromUtf8(text); }

// The converted number is a temporary that lives until Replace returns, so the pointer into it
// stays valid for the call.
VQString WithNumber(uint32_t id, int number) {
    VQString text = VQDocumentString(id);
    text.Replace(u"%d", VQString::FromAscii(std::to_string(number).c_str()).View().data());
    return text;
}

VQString WithText(const VQString& format, const VQString& argument) {
    VQString text = format;
    text.Replace(u"%s", argument.View().data());
    return text;
}

}  // namespace

// Owned by the worker's lambda, so texts, files and callbacks last as long as the thread runs,
// whatever becomes of the arguments given to Start.
struct VQSharingUpload::Job {
    ShareText text;
    VQShareUploadFields numbers;  // the numeric fields only; the texts travel in `text`
    VQShareFiles files;
    Callbacks callbacks;
};

namespace {

// Refers to the strings of the VQSharingUpload, which outlive the exchange because its destructor
// joins the worker first.
struct ShareAccounts {
    const std::string& upload;
    const std::string& finish;
    const std::string& cancel;
};

// The steps of one upload, on the worker; each failing step leaves its message in the
// result and says how the upload ends.
class ShareExchange {
public:
    using Outcome = VQShareResult::Outcome;

    // Must be constructed on the worker: the sharing id becomes a VQString here, and its buffer
    // then belongs to this thread. The service and the cancel flag are kept by reference.
    ShareExchange(const VQSharingService& service, ShareAccounts accounts, const std::atomic<bool>& cancelled,
                  const std::string& sharingId)
        : m_service(service),
          m_accounts(accounts),
          m_cancelled(cancelled),
          m_trust{service.caFile},
          m_sharingId(Utf16(sharingId)) {}

    using ProgressCallback = std::function<void(uint64_t, uint64_t, int)>;

    // numbers: the upload request's numeric fields; text: its texts.
    VQShareResult Run(const VQShareUploadFields& numbers, const ShareText& text, const VQShareFiles& files,
                      const ProgressCallback& report) {
        // Set in advance for the failures; VQSharingUpload::Run clears it again when the share
        // succeeded or was cancelled.
        m_result.caption = VQDocumentString(20009);
        m_result.outcome = Check();
        if (m_result.outcome == Outcome::kShared) {
            VQShareUploadFields fields = numbers;
            fields.title = Utf16(text.title);
            fields.description = Utf16(text.description);
            fields.swfBytes = static_cast<uint32_t>(files.swf.size());
            fields.pngBytes = static_cast<uint32_t>(files.png.size());
            VQShareUploadAnswer upload;
            m_result.outcome = RequestUpload(fields, upload);
            if (m_result.outcome == Outcome::kShared) m_result.outcome = Transfer(upload, files, report);
        }
        // Moves the member out, so an exchange serves for a single Run.
        return std::move(m_result);
    }

private:
    bool IsCancelled() const { return m_cancelled.load(); }

    Outcome Fail(VQString message) {
        m_result.message = std::move(message);
        return Outcome::kFailed;
    }

    // kShared here means "go on".
    Outcome Check() {
        if (!m_service.IsUsable()) return Fail(VQSharingNoteText(VQSharingNote::kNotConfigured));
        // The three identifiers are required before the first request goes out; otherwise a
        // missing cancel identifier would show up only when a share has to be withdrawn.
        if (m_accounts.upload.empty() || m_accounts.finish.empty() || m_accounts.cancel.empty())
            return Fail(VQSharingNoteText(VQSharingNote::kNoAccount));
        return Outcome::kShared;
    }

    // One request of the exchange; false with the result's message set when it failed.
    // The upload request stops at a cancel; the finish and cancel requests must go out
    // whatever the user pressed (the connection's time limits bound them).
    bool Send(const VQString& request, VQShareReply& reply, bool stoppable) {
        // Overwritten by each request, so after a withdrawn share the result holds the cancel
        // request and not the upload request.
        m_result.requestText = EncodeShareRequest(request);
        const std::function<bool()> keepGoing = [this, stoppable] { return !stoppable || !IsCancelled(); };
        const VQHttpsReply answer =
            VQHttpsPostForm(m_service.RequestUrl(), {{"req", m_result.requestText.ToUtf8()}}, m_trust, keepGoing);
        if (answer.error != 0) {
            m_result.message = WithNumber(20053, answer.error);
            return false;
        }
        reply = ParseShareReply(answer.body);
        if (!reply.hasLines) {
            m_result.message = VQDocumentString(20054);
            return false;
        }
        // Error lines outweigh an answer in the same reply: a body with both counts as a failed
        // request, and the caller does not get to use the answer.
        if (!reply.errorText.IsEmpty()) {
            m_result.message = WithText(VQDocumentString(20050), reply.errorText);
            return false;
        }
        return true;
    }

    // The finish (true) or cancel (false) request; true when the service confirmed it.
    bool FinishSharing(bool finished) {
        VQShareReply reply;
        const std::string& account = finished ? m_accounts.finish : m_accounts.cancel;
        if (!Send(FormatShareStatusRequest(Utf16(account), m_sharingId), reply, false)) return false;
        // An answer other than "true" returns false without setting a message. Transfer relies on
        // that to tell a refusal, which gets its own text, from a request that failed in Send with
        // a message already set.
        return reply.hasAnswer && reply.answer == VQString(u"true");
    }

    Outcome RequestUpload(const VQShareUploadFields& fields, VQShareUploadAnswer& upload) {
        VQShareReply reply;
        if (!Send(FormatShareUploadRequest(Utf16(m_accounts.upload), m_sharingId, fields), reply, true))
            return IsCancelled() ? Outcome::kCancelled : Outcome::kFailed;
        // The name is tested with its extension, in the form in which it will be stored; the PNG's
        // name is built from the same stem.
        if (!reply.hasAnswer || ParseShareUploadAnswer(reply.answer, upload) != VQShareAnswerParse::kComplete ||
            !VQFtpsSession::IsUsableName(upload.name + ".swf"))
            return Fail(VQSharingNoteText(VQSharingNote::kUnreadableAnswer));
        // The FTPS address is made of the checked name alone.
        std::string host = m_service.CheckUploadHost(upload.host);
        if (host.empty())
            return Fail(WithText(VQSharingNoteText(VQSharingNote::kUploadHostRefused), Utf16(upload.host)));
        // CheckUploadHost returns the host in normal form ("LocalHost" gives "localhost"), and
        // Transfer connects to that form instead of the text in the answer.
        upload.host = std::move(host);
        return Outcome::kShared;
    }

    Outcome Transfer(const VQShareUploadAnswer& upload, const VQShareFiles& files, const ProgressCallback& report) {
        // The answer does not name a TLS mode, so the port decides: the service's implicit TLS
        // port gets TLS from the start, and other ports must switch to it explicitly.
        const VQFtpsSession::Tls tls = upload.port == m_service.implicitTlsPort ? VQFtpsSession::Tls::kImplicit
                                                                                : VQFtpsSession::Tls::kExplicitRequired;
        VQFtpsSession session(upload.host, upload.port, tls, upload.user, upload.password, m_trust);
        if (session.Login() != 0) return IsCancelled() ? Outcome::kCancelled : Fail(VQDocumentString(20056));
        const uint64_t total = uint64_t{files.swf.size()} + files.png.size();
        // Bytes of the files already stored, while the callback's sent counts within the current
        // file. With a 3000 byte SWF and a 1000 byte PNG, 500 bytes into the PNG make 3500 of
        // 4000, reported as 87 percent.
        uint64_t done = 0;
        int lastPercent = 0;
        const VQTransferProgress progress = [&](uint64_t sent) {
            const uint64_t sentBytes = std::min(total, done + sent);
            const int percent = VQSharingUpload::Percent(sentBytes, total);
            // Limits the reports to at most one for each percent, however often the transfer calls
            // back; 0 percent is not reported.
            if (percent > lastPercent) {
                lastPercent = percent;
                if (report) report(sentBytes, total, percent);
            }
            // A false return asks the running store to stop, which lets a cancel take effect in
            // the middle of a file.
            return !IsCancelled();
        };
        const std::string swfName = upload.name + ".swf";
        const std::string pngName = upload.name + ".png";
        int error = session.Store(swfName, files.swf, progress);
        // The flag is tested again because a cancel may come after the last progress call, when
        // the SWF has been stored without an error.
        if (error == 0 && !IsCancelled()) {
            done = files.swf.size();
            error = session.Store(pngName, files.png, progress);
        }
        // Read once, so that the steps below and the outcome agree. A cancel that comes later no
        // longer holds back the finish request, and a confirmed share is then reported as shared.
        const bool cancelled = IsCancelled();
        if (error != 0 && !cancelled) m_result.message = WithNumber(20051, error);
        if (error == 0 && !cancelled) {
            if (FinishSharing(true)) return Outcome::kShared;
            if (m_result.message.IsEmpty()) m_result.message = VQSharingNoteText(VQSharingNote::kFinishRefused);
        }
        // Withdraw the share: both files go even when only one was sent, then the cancel.
        const VQString firstMessage = m_result.message;
        session.Delete(swfName);
        session.Delete(pngName);
        session.Quit();
        FinishSharing(false);
        // The cancel request also goes through Send, which may have replaced the message with its
        // own error; the user is to see why the upload failed in the first place.
        m_result.message = firstMessage;
        return cancelled ? Outcome::kCancelled : Outcome::kFailed;
    }

    const VQSharingService& m_service;
    ShareAccounts m_accounts;
    const std::atomic<bool>& m_cancelled;
    const VQTlsTrust m_trust;
    const VQString m_sharingId;
    VQShareResult m_result;
};

}  // namespace

// The identifiers are converted on the constructing thread and stay const, so the worker can read
// them without a lock.
VQSharingUpload::VQSharingUpload(VQSharingService service, const VQSharingAccount& account)
    : m_service(std::move(service)),
      m_uploadId(account.uploadId.ToUtf8()),
      m_finishId(account.finishId.ToUtf8()),
      m_cancelId(account.cancelId.ToUtf8()) {}

// The worker uses this object's members, so it has to end first. Without the cancel, the wait
// could last for the rest of the upload. The finished callback may still arrive while the
// destructor waits.
VQSharingUpload::~VQSharingUpload() {
    Cancel();
    Wait();
}

// Multiplies before dividing and rounds down: 999 of 1000 gives 99, so 100 appears only when
// everything has been sent. A sent count above total is cut to total.
int VQSharingUpload::Percent(uint64_t sent, uint64_t total) {
    if (total == 0) return 100;
    return static_cast<int>(std::min(sent, total) * 100 / total);
}

// Returns at once before the first Start and after an earlier join. It must not be called from a
// callback on the worker, as a thread cannot join itself.
void VQSharingUpload::Wait() {
    std::lock_guard<std::mutex> lock(m_threadLock);
    if (m_worker.joinable()) m_worker.join();
}

bool VQSharingUpload::Start(const VQSharePresentation& presentation, const VQShareFilesSource& source,
                            Callbacks callbacks) {
    // Tests and sets the flag in one step, so of two simultaneous calls just one goes on.
    if (m_running.exchange(true)) return false;
    Wait();  // the previous worker has called its finished callback and is ending
    // Reset before the source runs, so a cancel that arrives while the files are being made still
    // stops this upload.
    m_cancelled = false;
    auto job = std::make_unique<Job>();
    job->text = {presentation.sharingId.ToUtf8(), presentation.fields.title.ToUtf8(),
                 presentation.fields.description.ToUtf8()};
    job->numbers = presentation.fields;
    // The copy above shares or holds text of this thread; emptying both strings leaves the numbers
    // alone to cross to the worker.
    job->numbers.title = VQString();
    job->numbers.description = VQString();
    job->callbacks = std::move(callbacks);
    VQString whyNot;
    // An empty source counts as a failure too, with whyNot left empty.
    if (!source || !source(job->files, whyNot)) {
        // Failures found before the worker starts still reach the caller through finished.
        VQShareResult result;
        result.caption = VQDocumentString(20009);
        result.message = WithText(VQSharingNoteText(VQSharingNote::kFilesUnavailable), whyNot);
        // On this path finished runs inside Start, on the caller's thread, and IsRunning is
        // already false by then.
        m_running = false;
        if (job->callbacks.finished) job->callbacks.finished(std::move(result));
        return true;
    }
    // The lock keeps a Wait on another thread away from m_worker during the assignment. The
    // earlier Wait has joined the previous thread; assigning over a joinable std::thread would end
    // the program.
    std::lock_guard<std::mutex> lock(m_threadLock);
    m_worker = std::thread([this, job = std::move(job)] { Run(*job); });
    return true;
}

void VQSharingUpload::Run(Job& job) {
    ShareExchange exchange(m_service, {m_uploadId, m_finishId, m_cancelId}, m_cancelled, job.text.sharingId);
    VQShareResult result = exchange.Run(job.numbers, job.text, job.files, job.callbacks.progress);
    if (result.outcome == VQShareResult::Outcome::kCancelled) {
        result.message = VQSharingNoteText(VQSharingNote::kCancelled);
        result.caption = VQString();
    } else if (result.outcome == VQShareResult::Outcome::kShared) {
        result.message = VQSharingNoteText(VQSharingNote::kShared);
        result.caption = VQString();
    }
    // Cleared before the callback, so a receiver that answers by starting another upload from its
    // own thread is not refused; that Start then waits for this thread to end.
    m_running = false;
    if (job.callbacks.finished) job.callbacks.finished(std::move(result));
}
