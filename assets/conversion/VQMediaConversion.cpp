#include "assets/conversion/VQMediaConversion.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "assets/conversion/VQConversionHandOver.h"
#include "foundation/change/VQChangeObject.h"
#include "foundation/undo/VQUndoManager.h"

namespace {
constexpr std::chrono::milliseconds kCancelPoll{50};

void LowerWorkerPriority(int increment) {
    // On Linux a thread has a nice value of its own, addressed by its thread id.
    const auto thread = id_t(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno == 0) setpriority(PRIO_PROCESS, thread, current + increment);
}
}  // namespace

VQMediaConversion::VQMediaConversion(VQConversionHandOver& handOver) : m_handOver(handOver) {}

VQMediaConversion::~VQMediaConversion() { Stop(); }

VQMediaConversion::StartResult VQMediaConversion::Begin(std::chrono::milliseconds timeout,
                                                        const std::function<bool()>& cancelled) {
    m_worker = std::thread(&VQMediaConversion::Work, this);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    StartResult result = StartResult::reported;
    {
        std::unique_lock lock(m_mutex);
        while (!m_firstReport && !m_ended) {
            const auto now = std::chrono::steady_clock::now();
            if (cancelled && cancelled()) {
                result = StartResult::cancelled;
                break;
            }
            if (now >= deadline) {
                result = StartResult::timedOut;
                break;
            }
            m_changed.wait_for(lock, std::min<std::chrono::steady_clock::duration>(kCancelPoll, deadline - now));
        }
        if (m_firstReport) return StartResult::reported;
        if (m_ended) result = StartResult::ended;
    }
    if (result == StartResult::ended) {
        Stop();
        return result;
    }
    // The worker stops at its next report; it is not waited for here.
    RequestStop();
    return result;
}

void VQMediaConversion::Resume() {
    {
        std::lock_guard lock(m_mutex);
        m_resumed = true;
    }
    m_changed.notify_all();
}

void VQMediaConversion::RequestStop() {
    m_abort.store(true);
    {
        // Under the mutex, so that a worker about to park in its first report sees it.
        std::lock_guard lock(m_mutex);
        m_resumed = true;
    }
    m_changed.notify_all();
}

void VQMediaConversion::Stop() {
    RequestStop();
    if (m_worker.joinable()) m_worker.join();
    m_handOver.Forget(this);
}

int VQMediaConversion::ReportProgress(void* context, int percent) {
    return static_cast<VQMediaConversion*>(context)->OnReport(percent);
}

int VQMediaConversion::OnReport(int percent) {
    m_progress.store(percent);
    if (!m_reported) {
        // The first report: the importing thread reads what the converter has made so
        // far while the worker waits here.
        m_reported = true;
        std::unique_lock lock(m_mutex);
        m_firstReport = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_resumed; });
    }
    if (m_abort.load()) return 0;
    // One progress post at a time; it reads the latest value when it runs.
    if (!m_progressPosted.exchange(true)) {
        m_handOver.Post(this, [this] {
            m_progressPosted.store(false);
            const std::function<void(int)> handler = m_onProgress;
            if (handler) handler(m_progress.load());
        });
    }
    return 1;
}

void VQMediaConversion::Work() {
    LowerWorkerPriority(kWorkerNice);
    bool succeeded = false;
    {
        // What the converter fills is its own: none of it enters the document's history
        // or reaches the user-interface thread's global listeners.
        VQUndoThreadExclusion noHistory;
        VQChangeThreadIsolation noGlobalListeners;
        succeeded = RunConverter(&VQMediaConversion::ReportProgress, this);
    }
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_all();
    // The last thing the worker does; the handler may destroy this conversion.
    m_handOver.Post(this, [this, succeeded] {
        // A copy: the handler may destroy this conversion and its handler with it.
        const std::function<void(bool)> handler = m_onFinished;
        if (handler) handler(succeeded && !m_abort.load());
    });
}
