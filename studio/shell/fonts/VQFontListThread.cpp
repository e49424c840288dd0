/*
 * Runs one worker thread that lists the fonts once and then builds font boxes on request. The
 * object and the thread share their state through a shared pointer, so the state outlives
 * whichever ends first. buildLock guards the boxes and the build count, while queueLock guards the
 * requests and the quit, busy and ended flags. A built box goes to pending, from which TakeFontBox
 * moves it out, and a copy stays in templateBox for CopyFontBoxTemplate.
 */
#include "studio/shell/fonts/VQFontListThread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

#include "foundation/fonts/VQInstalledFonts.h"

namespace {

constexpr int kLowestNice = 19;

// While the UI thread waits for the build lock the worker runs at the ordinary priority
// (where the system lets a program raise a thread again), so a build in progress
// finishes quickly.
class VQRaisedWorker {
public:
    explicit VQRaisedWorker(pid_t tid) : m_tid(tid) {
        // An id of 0 means the worker has not stored its own yet; setpriority would take 0 as the
        // caller and change the UI thread instead.
        if (m_tid) setpriority(PRIO_PROCESS, id_t(m_tid), 0);
    }
    ~VQRaisedWorker() {
        if (m_tid) setpriority(PRIO_PROCESS, id_t(m_tid), kLowestNice);
    }
    VQRaisedWorker(const VQRaisedWorker&) = delete;
    VQRaisedWorker& operator=(const VQRaisedWorker&) = delete;

private:
    pid_t m_tid;
};

}  // namespace

struct VQFontListThread::Shared {
    Work work;
    // The build lock: held while fonts are listed and while a box is built.
    std::mutex buildLock;
    std::unique_ptr<VQFontBox> pending;
    std::unique_ptr<VQFontBox> templateBox;
    int builds = 0;
    // Atomic because the taking methods read it before they hold a lock.
    std::atomic<pid_t> tid{0};

    // The worker's messages.
    std::mutex queueLock;
    std::condition_variable wake;
    std::condition_variable idle;
    int buildRequests = 0;
    bool quit = false;
    // True from the start, so that WaitUntilBuilt called right after Start waits for the first
    // box.
    bool busy = true;
    bool ended = false;
};

VQFontListThread::Work VQFontListThread::InstalledFonts() {
    Work work;
    work.enumerate = [] { VQEnumerateFontFamilies(true); };
    work.buildBox = [] {
        auto box = std::make_unique<VQFontBox>();
        for (const VQInstalledFace& face : VQGetInstalledFaces()) {
            VQFontBoxItem item;
            item.name = face.family.ToUtf8();
            // Compares only with the item before, so faces of one family must follow each other:
            // A, A, B gives two items, but A, B, A gives three.
            if (box->items.empty() || box->items.back().name != item.name) box->items.push_back(std::move(item));
        }
        return box;
    };
    return work;
}

VQFontListThread::VQFontListThread(Work work) : m_shared(std::make_shared<Shared>()) {
    m_shared->work = std::move(work);
}

VQFontListThread::~VQFontListThread() { Stop(); }

void VQFontListThread::Start() {
    if (m_thread.joinable()) {
        std::lock_guard<std::mutex> lock(m_shared->queueLock);
        if (m_shared->quit) return;
        // Requests are counted under queueLock, and the worker collects the count when it next
        // wakes.
        ++m_shared->buildRequests;
        m_shared->busy = true;
        m_shared->wake.notify_one();
        return;
    }
    if (m_shared->ended) return;
    m_thread = std::thread(Run, m_shared);
}

void VQFontListThread::Run(std::shared_ptr<Shared> shared) {
    // The lowest priority of an ordinary thread.
    shared->tid = gettid();
    // On Linux a thread id here changes that thread alone, so the UI thread keeps its priority.
    setpriority(PRIO_PROCESS, id_t(shared->tid), kLowestNice);
    {
        std::lock_guard<std::mutex> lock(shared->buildLock);
        if (shared->work.enumerate) shared->work.enumerate();
    }
    int requests = 1;  // the worker asks itself for the first box
    for (;;) {
        for (; requests > 0; --requests) {
            {
                std::lock_guard<std::mutex> queue(shared->queueLock);
                // Leaves only the inner loop; the wait below then returns at once because quit is
                // set, and the outer loop ends.
                if (shared->quit) break;
            }
            // Locked anew for each request, so a waiting take can get in between two builds. Of
            // three requests with no take in between, the first builds and the other two find its
            // box pending.
            std::lock_guard<std::mutex> lock(shared->buildLock);
            if (shared->pending) continue;  // a box still waits to be taken
            std::unique_ptr<VQFontBox> box = shared->work.buildBox ? shared->work.buildBox() : nullptr;
            if (box) {
                // Copied before the box is moved to pending. When buildBox gives null, the earlier
                // template and the count stay as they are.
                shared->templateBox = std::make_unique<VQFontBox>(*box);
                shared->pending = std::move(box);
                ++shared->builds;
            }
        }
        std::unique_lock<std::mutex> queue(shared->queueLock);
        // A request that came in during the build keeps busy true, and the wait below then returns
        // without sleeping.
        shared->busy = shared->buildRequests > 0;
        shared->idle.notify_all();
        shared->wake.wait(queue, [&] { return shared->quit || shared->buildRequests > 0; });
        if (shared->quit) break;
        requests = shared->buildRequests;
        // Reset under the same lock that Start counts under, so no request is lost between reading
        // and clearing.
        shared->buildRequests = 0;
    }
    std::lock_guard<std::mutex> queue(shared->queueLock);
    shared->ended = true;
    shared->busy = false;
    shared->idle.notify_all();
}


std::unique_ptr<VQFontBox> VQFontListThread::TakeFontBox() {
    if (!m_thread.joinable()) return nullptr;
    // Declared before the lock, so it is destroyed after it: the worker drops back to low priority
    // only once the lock is free.
    VQRaisedWorker raised(m_shared->tid.load());
    std::lock_guard<std::mutex> lock(m_shared->buildLock);
    // Moving leaves pending null, which lets the next request build again.
    return std::move(m_shared->pending);
}

std::unique_ptr<VQFontBox> VQFontListThread::CopyFontBoxTemplate() {
    // After Stop the thread is no longer joinable, so the template cannot be copied any more even
    // though it still exists.
    if (!m_thread.joinable()) return nullptr;
    VQRaisedWorker raised(m_shared->tid.load());
    std::lock_guard<std::mutex> lock(m_shared->buildLock);
    return m_shared->templateBox ? std::make_unique<VQFontBox>(*m_shared->templateBox) : nullptr;
}

bool VQFontListThread::WaitUntilBuilt(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> queue(m_shared->queueLock);
    // Only tests busy, so it also succeeds when buildBox gave null or the worker has ended.
    return m_shared->idle.wait_for(queue, timeout, [&] { return !m_shared->busy; });
}

bool VQFontListThread::Stop(std::chrono::milliseconds timeout) {
    if (!m_thread.joinable()) return true;
    std::unique_lock<std::mutex> queue(m_shared->queueLock);
    m_shared->quit = true;
    m_shared->wake.notify_one();
    const bool ended = m_shared->idle.wait_for(queue, timeout, [&] { return m_shared->ended; });
    queue.unlock();
    // Joined or detached, the thread is no longer joinable, so a second Stop, such as the
    // destructor's, returns true at once. A detached worker keeps the shared state alive through
    // its own pointer.
    if (ended) m_thread.join();
    else m_thread.detach();  // still inside the system's listing: it ends on its own
    return ended;
}

bool VQFontListThread::IsRunning() const { return m_thread.joinable(); }

int VQFontListThread::GetBuildCount() const {
    // Waits for a build in progress, without raising the worker's priority as the taking methods
    // do.
    std::lock_guard<std::mutex> lock(m_shared->buildLock);
    return m_shared->builds;
}
