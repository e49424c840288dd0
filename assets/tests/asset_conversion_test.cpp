// The background conversion protocol with a converter the test drives: the first
// report parks the worker until the importing thread resumes it, later reports and the
// end reach the handlers only on the draining thread, the wait for the first report
// times out or is cancelled without blocking, a stopped worker's next report is
// answered 0, and edits on the worker never reach the document's history.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "assets/conversion/VQConversionHandOver.h"
#include "assets/conversion/VQMediaConversion.h"
#include "assets/tests/asset_test_support.h"
#include "foundation/change/VQChangeObject.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"

using namespace asset_test;
using namespace std::chrono_literals;

namespace {

// A converter whose reports the test releases one by one: each Allow lets it report
// the next percent; it ends after its last report or when a report is answered 0.
class ScriptedConversion : public VQMediaConversion {
public:
    explicit ScriptedConversion(VQConversionHandOver& handOver, std::vector<int> percents)
        : VQMediaConversion(handOver), m_percents(std::move(percents)) {}
    ~ScriptedConversion() override {
        Allow(1000);
        Stop();
    }
    void Allow(int reports) {
        {
            std::lock_guard lock(m_mutex);
            m_allowed += reports;
        }
        m_changed.notify_all();
    }
    std::string GetError() const override { return "scripted"; }
    std::vector<int> answers;  // worker thread; read after it ended
    std::atomic<int> answered{0};  // how many reports the worker has had answered
    std::function<void()> onWorker;

protected:
    bool RunConverter(VQImportProgressCallback callback, void* context) override {
        if (onWorker) onWorker();
        for (size_t i = 0; i < m_percents.size(); ++i) {
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_allowed > int(i); });
            }
            answers.push_back(callback(context, m_percents[i]));
            answered.fetch_add(1);
            if (answers.back() == 0) return false;
        }
        return true;
    }

private:
    std::vector<int> m_percents;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_allowed = 0;
};

struct Recorder {
    std::vector<int> progress;
    std::vector<bool> finished;
    std::vector<std::thread::id> threads;
    void Attach(VQMediaConversion& conversion) {
        conversion.SetProgressHandler([this](int percent) {
            progress.push_back(percent);
            threads.push_back(std::this_thread::get_id());
        });
        conversion.SetFinishedHandler([this](bool succeeded) {
            finished.push_back(succeeded);
            threads.push_back(std::this_thread::get_id());
        });
    }
};

void DrainUntil(VQConversionHandOver& handOver, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        handOver.WaitForTask(20ms);
        handOver.Drain();
    }
}

}  // namespace

TEST(MediaConversion, TheFirstReportParksTheWorkerAndTheRestReachTheDrainingThread) {
    VQConversionHandOver handOver;
    ScriptedConversion conversion(handOver, {0, 40, 80, 100});
    Recorder recorder;
    recorder.Attach(conversion);
    conversion.Allow(4);
    ASSERT_EQ(conversion.Begin(5s, nullptr), VQMediaConversion::StartResult::reported);
    // Parked: nothing further happens until Resume.
    EXPECT_FALSE(handOver.WaitForTask(100ms));
    EXPECT_EQ(conversion.GetProgress(), 0);
    conversion.Resume();
    DrainUntil(handOver, [&] { return !recorder.finished.empty(); });
    ASSERT_EQ(recorder.finished, std::vector<bool>{true});
    EXPECT_EQ(recorder.progress.back(), 100);
    for (std::thread::id thread : recorder.threads) EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_EQ(conversion.answers, (std::vector<int>{1, 1, 1, 1}));
}

TEST(MediaConversion, AConverterThatFailsBeforeReportingEndsTheWait) {
    VQConversionHandOver handOver;
    ScriptedConversion conversion(handOver, {});
    Recorder recorder;
    recorder.Attach(conversion);
    // The scripted converter has no reports: it ends at once, successfully, which a
    // real converter never does without its final report; either way the wait ends.
    EXPECT_EQ(conversion.Begin(5s, nullptr), VQMediaConversion::StartResult::ended);
    // Its end post is dropped with it: the import has already given up.
    EXPECT_EQ(handOver.Drain(), 0u);
    EXPECT_TRUE(recorder.finished.empty());
}

TEST(MediaConversion, AWaitThatTimesOutOrIsCancelledReturnsWhileTheWorkerIsStillBusy) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        VQConversionHandOver handOver;
        auto conversion = std::make_unique<ScriptedConversion>(handOver, std::vector<int>{0, 50});
        ScriptedConversion* raw = conversion.get();
        const auto start = std::chrono::steady_clock::now();
        const auto result = cancel ? conversion->Begin(60s, [] { return true; }) : conversion->Begin(100ms, nullptr);
        EXPECT_EQ(result, cancel ? VQMediaConversion::StartResult::cancelled : VQMediaConversion::StartResult::timedOut);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_TRUE(conversion->IsAborted());
        // The hand-over keeps it until its worker has ended: its next report is
        // answered 0, and draining its end destroys it.
        handOver.Retire(std::move(conversion));
        EXPECT_EQ(handOver.GetRetiredCount(), 1u);
        raw->Allow(1);
        DrainUntil(handOver, [&] { return handOver.GetRetiredCount() == 0; });
        EXPECT_EQ(handOver.GetRetiredCount(), 0u);
    }
}

TEST(MediaConversion, StopAnswersTheNextReportWithZeroAndDropsWhatWasPosted) {
    VQConversionHandOver handOver;
    ScriptedConversion conversion(handOver, {0, 10, 20, 30});
    Recorder recorder;
    recorder.Attach(conversion);
    conversion.Allow(2);
    ASSERT_EQ(conversion.Begin(5s, nullptr), VQMediaConversion::StartResult::reported);
    conversion.Resume();
    // The second report is answered (the first one's progress post already waits to be
    // drained, so waiting for a post alone could let the abort overtake the second
    // report); then the source goes away.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (conversion.answered.load() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(conversion.answered.load(), 2);
    ASSERT_TRUE(handOver.WaitForTask(5s));
    // Stop waits for the worker, which reports once more after the abort.
    std::thread stopper([&] { conversion.Stop(); });
    while (!conversion.IsAborted()) std::this_thread::yield();
    conversion.Allow(1);
    stopper.join();
    EXPECT_EQ(conversion.answers, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(handOver.Drain(), 0u);
    EXPECT_TRUE(recorder.progress.empty());
    EXPECT_TRUE(recorder.finished.empty());
}

TEST(MediaConversion, EditsOnTheWorkerNeitherJoinTheOpenTransactionNorReachGlobalListeners) {
    ActiveHistory history;
    VQLitePtrList ownGlobal(4);
    VQLitePtrList* global = VQGetGlobalListenerList();
    if (!global) VQSetGlobalListenerList(global = &ownGlobal);
    CodeRecorder globalListener;
    global->AddTail(&globalListener);
    Held<VQUndoMapDWORDToDWORD> own;
    VQConversionHandOver handOver;
    ScriptedConversion conversion(handOver, {100});
    conversion.onWorker = [&] { own->SetAt(1, 2); };
    conversion.Allow(1);
    {
        VQUndoTransaction transaction(u"Import");
        // Without the worker's exclusion the edit would join this transaction from the
        // worker thread.
        ASSERT_EQ(conversion.Begin(5s, nullptr), VQMediaConversion::StartResult::reported);
        conversion.Resume();
        conversion.Stop();
    }
    EXPECT_EQ(own->GetCount(), 1);
    EXPECT_FALSE(VQUndoLastTransaction());
    // The user-interface thread's global listeners never heard the worker's edit (only
    // the end of the transaction, code 93, from this thread).
    for (int code : globalListener.codes) EXPECT_EQ(code, 93);
    global->Remove(&globalListener);
    if (global == &ownGlobal) VQSetGlobalListenerList(nullptr);
}
