#pragma once
// VQMediaConversion: one background conversion of a sound or video file. A subclass
// owns the converter and whatever the converter fills (the converter's own
// dictionary); the worker thread runs the converter, and nothing else touches those
// objects until the worker has ended or is parked.
//
// The protocol with the user-interface thread:
//  - Begin starts the worker (at a lower priority) and waits for the converter's first
//    progress report, the end of the conversion, a time-out or the author's cancel.
//  - At the first report the worker parks inside the report: the caller may read the
//    converter's state (the sizes of what it makes) and must then call Resume.
//  - Later reports and the end are posted to the hand-over, which calls the progress
//    and finished handlers on the user-interface thread.
//  - Stop (and the subclass's destructor) tells the converter to stop at its next
//    report and joins the worker.
// The progress and the abort flag are atomics; the rest of the shared state is under
// the conversion's mutex.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "media/import/VQImportProgress.h"

class VQConversionHandOver;

class VQMediaConversion {
public:
    enum class StartResult { reported, ended, timedOut, cancelled };
    // Nice increment of the worker thread: it runs below the user interface.
    static constexpr int kWorkerNice = 4;

    explicit VQMediaConversion(VQConversionHandOver& handOver);
    // Subclasses call Stop in their own destructor, before their converter goes.
    virtual ~VQMediaConversion();
    VQMediaConversion(const VQMediaConversion&) = delete;
    VQMediaConversion& operator=(const VQMediaConversion&) = delete;

    // User-interface thread. After timedOut or cancelled the worker has been told to
    // stop but may still run: the conversion must be kept (Retire) or destroyed.
    StartResult Begin(std::chrono::milliseconds timeout, const std::function<bool()>& cancelled);
    // Lets the worker parked in its first report go on.
    void Resume();
    // Tells the converter to stop at its next report, joins the worker and drops what
    // it posted that has not run.
    void Stop();

    // Handlers run on the user-interface thread through the hand-over. The finished
    // handler may destroy the conversion.
    void SetProgressHandler(std::function<void(int percent)> handler) { m_onProgress = std::move(handler); }
    void SetFinishedHandler(std::function<void(bool succeeded)> handler) { m_onFinished = std::move(handler); }

    int GetProgress() const { return m_progress.load(); }
    bool IsAborted() const { return m_abort.load(); }
    // The converter's reason for a failure (read after the worker ended).
    virtual std::string GetError() const = 0;

protected:
    // Worker thread: runs the converter with the progress callback installed.
    virtual bool RunConverter(VQImportProgressCallback callback, void* context) = 0;

private:
    static int ReportProgress(void* context, int percent);
    // Sets the abort flag and releases a parked worker, without waiting for it.
    void RequestStop();
    int OnReport(int percent);
    void Work();

    VQConversionHandOver& m_handOver;
    std::thread m_worker;
    std::atomic<int> m_progress{0};
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_progressPosted{false};

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_firstReport = false;  // under m_mutex
    bool m_resumed = false;      // under m_mutex
    bool m_ended = false;        // under m_mutex
    // Worker thread only.
    bool m_reported = false;

    // User-interface thread only.
    std::function<void(int)> m_onProgress;
    std::function<void(bool)> m_onFinished;
};
