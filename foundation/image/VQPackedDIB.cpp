#include "foundation/image/VQPackedDIB.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "foundation/archive/VQArchive.h"
#include "foundation/image/VQMemoryDIB.h"

struct VQPackedDIB::Job {
    VQMemoryDIB picture;
    std::vector<uint8_t> stored;
    bool packed = false;
    bool done = false;  // under the packing thread's lock
};

namespace {

// The thread that packs pictures handed over with PackLater, in the order given. It
// starts with the first picture and, at exit, packs what is left and ends.
class PackingThread {
public:
    // Pictures waiting at most: a few hundred KB each.
    static constexpr size_t kMaxWaiting = 8;

    static PackingThread& Get() {
        static PackingThread thread;
        return thread;
    }

    void Submit(std::shared_ptr<VQPackedDIB::Job> job) {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [&] { return m_waiting.size() < kMaxWaiting; });
        m_waiting.push_back(std::move(job));
        m_work.notify_one();
    }

    bool IsDone(const VQPackedDIB::Job& job) {
        std::lock_guard lock(m_mutex);
        return job.done;
    }

    void Wait(const VQPackedDIB::Job& job) {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return job.done; });
    }

    ~PackingThread() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_work.notify_all();
        m_thread.join();
    }

    PackingThread(const PackingThread&) = delete;
    PackingThread& operator=(const PackingThread&) = delete;

private:
    PackingThread() : m_thread([this] { Run(); }) {}

    void Run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [&] { return m_stopping || !m_waiting.empty(); });
            if (m_waiting.empty()) return;
            std::shared_ptr<VQPackedDIB::Job> job = std::move(m_waiting.front());
            m_waiting.pop_front();
            m_room.notify_one();
            lock.unlock();
            // Only this thread touches the job until it is marked done.
            job->packed = job->picture.EncodeStored(job->stored);
            if (job->packed) job->picture.Free();
            lock.lock();
            job->done = true;
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_room;
    std::condition_variable m_done;
    std::deque<std::shared_ptr<VQPackedDIB::Job>> m_waiting;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace

VQPackedDIB::VQPackedDIB() = default;
VQPackedDIB::~VQPackedDIB() = default;

void VQPackedDIB::Pack(const VQMemoryDIB& picture) {
    Clear();
    if (!picture.IsValid()) return;
    if (!picture.EncodeStored(m_stored)) {
        m_stored.clear();
        m_whole = std::make_unique<VQMemoryDIB>();
        if (!m_whole->CopyFrom(picture)) {
            m_whole.reset();
            return;
        }
    }
    SetSize(picture.GetWidth(), picture.GetHeight(), picture.GetBitsPerPixel());
}

void VQPackedDIB::PackLater(VQMemoryDIB&& picture) {
    Clear();
    if (!picture.IsValid()) return;
    SetSize(picture.GetWidth(), picture.GetHeight(), picture.GetBitsPerPixel());
    auto job = std::make_shared<Job>();
    job->picture.Swap(picture);
    m_pending = job;
    PackingThread::Get().Submit(std::move(job));
}

void VQPackedDIB::Settle() {
    if (!m_pending) return;
    PackingThread::Get().Wait(*m_pending);
    if (m_pending->packed) {
        m_stored = std::move(m_pending->stored);
    } else {
        // Kept whole, as Pack keeps a picture that could not be compressed.
        m_whole = std::make_unique<VQMemoryDIB>();
        m_whole->Swap(m_pending->picture);
    }
    m_pending.reset();
}

bool VQPackedDIB::Unpack(VQMemoryDIB& out) {
    Settle();
    if (!IsValid()) return false;
    if (m_whole) return out.CopyFrom(*m_whole);
    if (out.DecodeStored(m_stored)) return true;
    Clear();
    return false;
}

void VQPackedDIB::Clear() {
    // A picture still being packed is packed for nothing and let go by the thread.
    m_pending.reset();
    m_stored = std::vector<uint8_t>();
    m_whole.reset();
    SetSize(0, 0, 0);
}

size_t VQPackedDIB::GetHeldBytes() const {
    const auto pictureBytes = [](const VQMemoryDIB& picture) {
        return size_t(picture.GetBitmapInfoSize()) + size_t(picture.GetImageSize());
    };
    if (m_pending) {
        // The packing thread no longer touches a job it has marked done.
        if (!PackingThread::Get().IsDone(*m_pending))
            return size_t(VQDIBStride(m_width, m_bitsPerPixel)) * size_t(m_height);
        return m_pending->stored.capacity() + (m_pending->packed ? 0 : pictureBytes(m_pending->picture));
    }
    return m_stored.capacity() + (m_whole ? pictureBytes(*m_whole) : 0);
}

void VQPackedDIB::SetSize(int32_t width, int32_t height, int32_t bitsPerPixel) {
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bitsPerPixel;
}

void VQPackedDIB::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        Settle();
        if (m_whole) {
            m_whole->Serialize(ar);
            return;
        }
        ar.WriteU32(1);
        ar.WriteU32(uint32_t(m_stored.size()));
        if (!m_stored.empty()) ar.Write(m_stored.data(), uint32_t(m_stored.size()));
        return;
    }
    VQMemoryDIB::ReadStoredVersion(ar);
    const uint32_t length = ar.ReadU32();
    if (length == 0) return;
    std::vector<uint8_t> bytes = ar.ReadBytes(length);
    VQBitmapInfoHeader header;
    switch (VQMemoryDIB::PeekStored(bytes, header)) {
    case VQMemoryDIB::storedNoPicture: return;
    case VQMemoryDIB::storedDamaged: Clear(); return;
    case VQMemoryDIB::storedPicture: break;
    }
    Clear();
    m_stored = std::move(bytes);
    SetSize(header.width, header.height, header.bitCount);
}
