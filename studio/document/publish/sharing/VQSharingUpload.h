#pragma once
// One upload of a presentation to the sharing service, run on a worker thread: the
// upload request (an HTTPS POST), the SWF and its PNG snapshot stored on the FTPS
// server the service names, then the finish request, or, when a store fails, the user
// cancels or the finish is refused, the two remote files deleted and the cancel
// request sent.
//
// The callbacks run on the worker: a window posts what they carry to its own thread
// and never calls back into this object from them. `finished` is called exactly once
// for every Start that returned true, on every path; after it the worker touches
// nothing of the caller's. The texts it hands over belong to the receiver.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/text/VQString.h"
#include "studio/document/publish/sharing/VQShareRequest.h"
#include "studio/document/publish/sharing/VQSharingService.h"

// The two files of a share.
struct VQShareFiles {
    std::vector<uint8_t> swf;
    std::vector<uint8_t> png;
};
// Makes the files from the document, on the caller's thread; false with whyNot filled
// when it cannot (an embedded movie, a failed write).
using VQShareFilesSource = std::function<bool(VQShareFiles& files, VQString& whyNot)>;

// What the upload request says of the presentation (the file sizes are filled in).
struct VQSharePresentation {
    VQString sharingId;  // the presentation's unique id in text form
    VQShareUploadFields fields;
};

struct VQShareResult {
    enum class Outcome { kShared, kCancelled, kFailed };
    Outcome outcome = Outcome::kFailed;
    VQString message;      // what to tell the user, for every outcome
    VQString caption;      // the message's caption ("Error" for a failure)
    VQString requestText;  // the last request sent, encoded (for the account page)
};

class VQSharingUpload {
public:
    struct Callbacks {
        // Bytes sent of both files and their total; called when the whole percentage
        // grows.
        std::function<void(uint64_t sentBytes, uint64_t totalBytes, int percent)> progress;
        std::function<void(VQShareResult result)> finished;
    };

    VQSharingUpload(VQSharingService service, const VQSharingAccount& account);
    ~VQSharingUpload();  // cancels a running upload and waits for its worker
    VQSharingUpload(const VQSharingUpload&) = delete;
    VQSharingUpload& operator=(const VQSharingUpload&) = delete;

    // Makes the files through source and starts the worker. False when an upload is
    // running (nothing else happens then); otherwise true, and finished is called once,
    // also when the source, the service settings or the account fail at once.
    bool Start(const VQSharePresentation& presentation, const VQShareFilesSource& source, Callbacks callbacks);
    // Asks the running upload to stop; the finished callback says when it has.
    void Cancel() { m_cancelled = true; }
    bool IsRunning() const { return m_running; }
    // Waits for the worker of the last Start to end.
    void Wait();

    // The whole percentage of total that sent bytes make (100 for nothing to send), in
    // 64 bits: uploads pass 21 MB, where sent x 100 leaves 32 bits.
    static int Percent(uint64_t sent, uint64_t total);

private:
    struct Job;
    void Run(Job& job);

    const VQSharingService m_service;
    const std::string m_uploadId;
    const std::string m_finishId;
    const std::string m_cancelId;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_running{false};
    std::mutex m_threadLock;
    std::thread m_worker;
};
