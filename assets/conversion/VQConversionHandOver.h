#pragma once
// VQConversionHandOver: how background conversions reach the user-interface thread.
// A worker never touches the library: it posts what it has to say (progress, its
// finished results, a message) to this queue, and the program drains the queue on its
// user-interface thread, where the posted work swaps the results into the library.
// The asset model has no toolkit, so the program installs a wake-up (it schedules a
// Drain on its event loop), the author's cancel request and a message box; tests drain
// the queue themselves.
//
// It also keeps conversions that were given up while their worker still runs (an
// import whose first report did not come in time): such a worker has been told to
// stop, and its conversion is destroyed here once the worker has ended.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/messages/VQMessageKinds.h"
#include "foundation/text/VQString.h"

class VQMediaConversion;

class VQConversionHandOver {
public:
    using Task = std::function<void()>;
    using WakeUp = std::function<void()>;
    using CancelQuery = std::function<bool()>;
    using MessageBox = std::function<void(const VQString& text, VQMessageIcon icon)>;

    // How long an import waits for its converter's first report by default.
    static constexpr std::chrono::milliseconds kFirstReportTimeout{120000};

    VQConversionHandOver() = default;
    ~VQConversionHandOver();
    VQConversionHandOver(const VQConversionHandOver&) = delete;
    VQConversionHandOver& operator=(const VQConversionHandOver&) = delete;

    // Any thread: queues task for the user-interface thread under owner, then calls
    // the wake-up.
    void Post(const void* owner, Task task);
    // User-interface thread: runs the queued tasks in order, including those they
    // queue; returns how many ran.
    size_t Drain();
    // User-interface thread: drops what owner queued that has not run yet.
    void Forget(const void* owner);
    // User-interface thread: waits until a task is queued or the time has passed;
    // true when one is queued.
    bool WaitForTask(std::chrono::milliseconds timeout);

    // User-interface thread: keeps a conversion whose worker was told to stop until
    // that worker has ended (its last post destroys it here).
    void Retire(std::unique_ptr<VQMediaConversion> conversion);
    size_t GetRetiredCount() const { return m_retired.size(); }

    void SetWakeUp(WakeUp wakeUp);
    void SetCancelQuery(CancelQuery query) { m_cancelQuery = std::move(query); }
    void SetMessageBox(MessageBox box) { m_messageBox = std::move(box); }
    void SetFirstReportTimeout(std::chrono::milliseconds timeout) { m_firstReportTimeout = timeout; }

    // User-interface thread.
    bool IsCancelRequested() const { return m_cancelQuery && m_cancelQuery(); }
    const CancelQuery& GetCancelQuery() const { return m_cancelQuery; }
    std::chrono::milliseconds GetFirstReportTimeout() const { return m_firstReportTimeout; }
    // Shows text in the program's message box (dropped when none is installed).
    void ShowMessage(const VQString& text, VQMessageIcon icon) const;

private:
    struct Entry {
        const void* owner;
        Task task;
    };
    void Bury(VQMediaConversion* conversion);

    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<Entry> m_queue;
    WakeUp m_wakeUp;
    // User-interface thread only.
    CancelQuery m_cancelQuery;
    MessageBox m_messageBox;
    std::chrono::milliseconds m_firstReportTimeout = kFirstReportTimeout;
    std::vector<std::unique_ptr<VQMediaConversion>> m_retired;
};

// The hand-over of the process.
VQConversionHandOver& VQGetConversionHandOver();
