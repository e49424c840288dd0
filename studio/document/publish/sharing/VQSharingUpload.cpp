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

struct VQSharingUpload::Job {
    ShareText text;
    VQShareUploadFields numbers;  // the numeric fields only; the texts travel in `text`
    VQShareFiles files;
    Callbacks callbacks;
};

VQSharingUpload::VQSharingUpload(VQSharingService service, VQSharingAccount account)
    : m_service(std::move(service)),
      m_uploadId(account.uploadId.ToUtf8()),
      m_finishId(account.finishId.ToUtf8()),
      m_cancelId(account.cancelId.ToUtf8()) {}

VQSharingUpload::~VQSharingUpload() {
    Cancel();
    Wait();
}

int VQSharingUpload::Percent(uint64_t sent, uint64_t total) {
    if (total == 0) return 100;
    return static_cast<int>(std::min(sent, total) * 100 / total);
}

void VQSharingUpload::Wait() {
    std::lock_guard<std::mutex> lock(m_threadLock);
    if (m_worker.joinable()) m_worker.join();
}

bool VQSharingUpload::Start(const VQSharePresentation& presentation, const VQShareFilesSource& source,
                            Callbacks callbacks) {
    if (m_running.exchange(true)) return false;
    Wait();  // the previous worker has called its finished callback and is ending
    m_cancelled = false;
    auto job = std::make_unique<Job>();
    job->text = {presentation.sharingId.ToUtf8(), presentation.fields.title.ToUtf8(),
                 presentation.fields.description.ToUtf8()};
    job->numbers = presentation.fields;
    job->numbers.title = VQString();
    job->numbers.description = VQString();
    job->callbacks = std::move(callbacks);
    VQString whyNot;
    if (!source || !source(job->files, whyNot)) {
        // Failures found before the worker starts still reach the caller through finished.
        VQShareResult result;
        result.caption = VQDocumentString(20009);
        result.message = WithText(VQSharingNoteText(VQSharingNote::filesUnavailable), whyNot);
        m_running = false;
        if (job->callbacks.finished) job->callbacks.finished(std::move(result));
        return true;
    }
    std::lock_guard<std::mutex> lock(m_threadLock);
    m_worker = std::thread([this, job = std::move(job)] { Run(*job); });
    return true;
}

void VQSharingUpload::Run(Job& job) {
    VQShareResult result;
    result.caption = VQDocumentString(20009);
    const VQTlsTrust trust{m_service.caFile};
    // The upload request stops at a cancel; the finish and cancel requests must go out
    // whatever the user pressed (the connection's time limits bound them).
    const std::function<bool()> untilCancelled = [this] { return !m_cancelled.load(); };
    const std::function<bool()> always = [] { return true; };
    const VQString sharingId = Utf16(job.text.sharingId);

    // One request of the exchange; false with the result's message set when it failed.
    auto send = [&](const VQString& request, VQShareReply& reply, const std::function<bool()>& keepGoing) {
        result.requestText = EncodeShareRequest(request);
        const VQHttpsReply answer = VQHttpsPostForm(m_service.RequestUrl(), {{"req", result.requestText.ToUtf8()}},
                                                    trust, keepGoing);
        if (answer.error != 0) {
            result.message = WithNumber(20053, answer.error);
            return false;
        }
        reply = ParseShareReply(answer.body);
        if (!reply.hasLines) {
            result.message = VQDocumentString(20054);
            return false;
        }
        if (!reply.errorText.IsEmpty()) {
            result.message = WithText(VQDocumentString(20050), reply.errorText);
            return false;
        }
        return true;
    };
    // The finish (true) or cancel (false) request; true when the service confirmed it.
    auto finishSharing = [&](bool finished) {
        const std::string& account = finished ? m_finishId : m_cancelId;
        VQShareReply reply;
        if (!send(FormatShareStatusRequest(Utf16(account), sharingId), reply, always)) return false;
        return reply.hasAnswer && reply.answer == VQString(u"true");
    };
    auto end = [&](VQShareResult::Outcome outcome) {
        result.outcome = outcome;
        if (outcome == VQShareResult::Outcome::cancelled) {
            result.message = VQSharingNoteText(VQSharingNote::cancelled);
            result.caption = VQString();
        } else if (outcome == VQShareResult::Outcome::shared) {
            result.message = VQSharingNoteText(VQSharingNote::shared);
            result.caption = VQString();
        }
        m_running = false;
        if (job.callbacks.finished) job.callbacks.finished(std::move(result));
    };

    if (!m_service.IsUsable()) {
        result.message = VQSharingNoteText(VQSharingNote::notConfigured);
        return end(VQShareResult::Outcome::failed);
    }
    if (m_uploadId.empty() || m_finishId.empty() || m_cancelId.empty()) {
        result.message = VQSharingNoteText(VQSharingNote::noAccount);
        return end(VQShareResult::Outcome::failed);
    }

    VQShareUploadFields fields = job.numbers;
    fields.title = Utf16(job.text.title);
    fields.description = Utf16(job.text.description);
    fields.swfBytes = static_cast<uint32_t>(job.files.swf.size());
    fields.pngBytes = static_cast<uint32_t>(job.files.png.size());
    VQShareReply reply;
    if (!send(FormatShareUploadRequest(Utf16(m_uploadId), sharingId, fields), reply, untilCancelled))
        return end(m_cancelled ? VQShareResult::Outcome::cancelled : VQShareResult::Outcome::failed);
    VQShareUploadAnswer upload;
    if (!reply.hasAnswer || ParseShareUploadAnswer(reply.answer, upload) != VQShareAnswerParse::complete ||
        !VQFtpsSession::IsUsableName(upload.name + ".swf")) {
        result.message = VQSharingNoteText(VQSharingNote::unreadableAnswer);
        return end(VQShareResult::Outcome::failed);
    }
    if (!m_service.IsAllowedUploadHost(upload.host)) {
        result.message = WithText(VQSharingNoteText(VQSharingNote::uploadHostRefused), Utf16(upload.host));
        return end(VQShareResult::Outcome::failed);
    }

    const VQFtpsSession::Tls tls = upload.port == m_service.implicitTlsPort ? VQFtpsSession::Tls::implicit
                                                                            : VQFtpsSession::Tls::explicitRequired;
    VQFtpsSession session(upload.host, upload.port, tls, upload.user, upload.password, trust);
    if (session.Login() != 0) {
        if (m_cancelled) return end(VQShareResult::Outcome::cancelled);
        result.message = VQDocumentString(20056);
        return end(VQShareResult::Outcome::failed);
    }
    const uint64_t total = uint64_t{job.files.swf.size()} + job.files.png.size();
    uint64_t done = 0;
    int lastPercent = 0;
    const VQTransferProgress progress = [&](uint64_t sent) {
        const uint64_t sentBytes = std::min(total, done + sent);
        const int percent = Percent(sentBytes, total);
        if (percent > lastPercent) {
            lastPercent = percent;
            if (job.callbacks.progress) job.callbacks.progress(sentBytes, total, percent);
        }
        return !m_cancelled.load();
    };
    const std::string swfName = upload.name + ".swf";
    const std::string pngName = upload.name + ".png";
    int error = session.Store(swfName, job.files.swf, progress);
    if (error == 0 && !m_cancelled) {
        done = job.files.swf.size();
        error = session.Store(pngName, job.files.png, progress);
    }
    const bool cancelled = m_cancelled;
    if (error != 0 && !cancelled) result.message = WithNumber(20051, error);
    bool confirmed = false;
    if (error == 0 && !cancelled) {
        confirmed = finishSharing(true);
        if (confirmed) return end(VQShareResult::Outcome::shared);
        if (result.message.IsEmpty()) result.message = VQSharingNoteText(VQSharingNote::finishRefused);
    }
    // Withdraw the share: the files go even when only one was sent, then the cancel.
    const VQString firstMessage = result.message;
    session.Delete(swfName);
    session.Delete(pngName);
    session.Quit();
    finishSharing(false);
    result.message = firstMessage;
    return end(cancelled ? VQShareResult::Outcome::cancelled : VQShareResult::Outcome::failed);
}
