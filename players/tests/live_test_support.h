/*
 * Lets tests run the presenter and audience classes in one thread without sockets. A node bundles
 * an endpoint with its settings, transport and a plain show or take-away, and registers its
 * OnDatagram with the shared net. Whatever an endpoint sends is recorded in the net and queued,
 * and moves on only when the test calls Deliver. Nodes are captured by address, so they must stay
 * in place and alive as long as the net delivers.
 */
#pragma once
// A small simulated network for the live endpoints: each endpoint sends through its own
// transport (its machine's address), datagrams wait in one queue, and Deliver hands them
// to every endpoint listening on the port, unless the test's drop rule takes them.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "players/live/VQLiveAudience.h"
#include "players/live/VQLivePresenter.h"

// Reads fields straight from the packet bytes, low byte first: bytes 2 and 3 holding 0x34 and 0x12
// give code 0x1234. The accessors check no length, so Point needs at least 70 bytes.
struct LiveTestDatagram {
    uint16_t port;
    uint32_t from;
    std::vector<uint8_t> bytes;

    uint16_t Code() const { return static_cast<uint16_t>(bytes[2] | (bytes[3] << 8)); }
    // The top byte is widened before the shift, because 0x80 or more shifted by 24 would run into
    // the sign bit of an int.
    uint32_t Value() const { return bytes[8] | (bytes[9] << 8) | (bytes[10] << 16) | (uint32_t(bytes[11]) << 24); }
    uint16_t Index() const { return static_cast<uint16_t>(bytes[12] | (bytes[13] << 8)); }
    VQUniqueID Point() const {
        VQUniqueID id;
        id.SetBytes(bytes.data() + 46, 24);
        return id;
    }
};

class LiveTestNet {
public:
    using Receiver = std::function<void(const uint8_t*, size_t, const VQUdpAddress&)>;

    void Listen(uint16_t port, Receiver receiver) { m_listeners.push_back({port, std::move(receiver)}); }
    void Post(LiveTestDatagram datagram) {
        // The copy for the record must come first, as the move below leaves the datagram empty.
        sent.push_back(datagram);
        m_queue.push_back(std::move(datagram));
    }
    // Delivers until the queue is empty (answers included); returns how many were delivered.
    int Deliver() {
        int delivered = 0;
        while (!m_queue.empty()) {
            // Taken off the queue before the receivers run, since they may post answers to it.
            // Those answers are handled in this same call.
            LiveTestDatagram d = std::move(m_queue.front());
            m_queue.pop_front();
            // A dropped datagram is not counted, but it stays in sent.
            if (drop && drop(d)) continue;
            // Every listener on the port gets the datagram, as with a broadcast. A receiver must
            // not call Listen, which could move the list under this loop.
            for (auto& l : m_listeners)
                if (l.port == d.port) l.receiver(d.bytes.data(), d.bytes.size(), {d.from, 40000});
            // Counts datagrams, not receivers: one that reaches two audiences adds 1, and so does
            // one to a port nobody listens on.
            ++delivered;
        }
        return delivered;
    }
    void DiscardQueued() { m_queue.clear(); }
    std::vector<LiveTestDatagram> SentWithCode(uint16_t code) const {
        std::vector<LiveTestDatagram> out;
        std::copy_if(sent.begin(), sent.end(), std::back_inserter(out),
                     [&](const LiveTestDatagram& d) { return d.Code() == code; });
        return out;
    }

    std::vector<LiveTestDatagram> sent;  // everything ever sent, in order
    // Asked once for each datagram as it leaves the queue; true loses it. While unset, nothing is
    // lost.
    std::function<bool(const LiveTestDatagram&)> drop;

private:
    struct Listener {
        uint16_t port;
        Receiver receiver;
    };
    std::vector<Listener> m_listeners;
    std::deque<LiveTestDatagram> m_queue;
};

class LiveTestTransport : public VQLiveTransport {
public:
    LiveTestTransport(LiveTestNet& net, uint32_t address) : m_net(net), m_address(address) {}
    bool Send(uint16_t port, const uint8_t* bytes, size_t size) override {
        // The bytes are copied, so the sender may reuse its buffer. Loss is decided later in
        // Deliver, and the sender still sees success.
        m_net.Post({port, m_address, {bytes, bytes + size}});
        return true;
    }

private:
    LiveTestNet& m_net;
    uint32_t m_address;
};

// Only the low 16 bits of n count: 258 gives bytes 2 and 1, and 65537 gives the same id as 1.
inline VQUniqueID LiveTestPointID(uint32_t n) {
    uint8_t bytes[24] = {};
    bytes[0] = 0xC0;
    bytes[16] = static_cast<uint8_t>(n);
    bytes[17] = static_cast<uint8_t>(n >> 8);
    VQUniqueID id;
    id.SetBytes(bytes, 24);
    return id;
}

// The show, the take-away and LiveTestBytes all use this one id, because datagrams of another
// presentation are ignored.
inline VQUniqueID LiveTestPresentationID() {
    uint8_t bytes[24];
    for (int i = 0; i < 24; ++i) bytes[i] = static_cast<uint8_t>(0x31 + i);
    VQUniqueID id;
    id.SetBytes(bytes, 24);
    return id;
}

class LiveTestShow : public VQLivePresenterShow {
public:
    const VQUniqueID& GetPresentationID() const override { return presentation; }
    VQUniqueID GetCurrentPointID() const override { return current; }

    VQUniqueID presentation = LiveTestPresentationID();
    VQUniqueID current = LiveTestPointID(0);
};

// Records what the audience asks of it. The chain holds points 1 to 20, so point 0 or 21 is
// unknown to it.
class LiveTestTakeAway : public VQLiveTakeAway {
public:
    LiveTestTakeAway() {
        for (uint32_t n = 1; n <= 20; ++n) chain.push_back(LiveTestPointID(n));
    }
    const VQUniqueID& GetPresentationID() const override { return presentation; }
    uint32_t GetFlags() const override { return flags; }
    void SetFlags(uint32_t f) override { flags = f; }
    bool ChainHoldsPoint(const VQUniqueID& point) const override {
        return std::find(chain.begin(), chain.end(), point) != chain.end();
    }
    void AddSnapshot(const VQUniqueID& point) override { snapshots.push_back(point); }
    void ShowLatestSnapshot() override { ++shown; }
    bool HoldsAudienceNotes() override { return audienceNotes; }
    void ResetHistory() override {
        snapshots.clear();
        ++resets;
    }
    // Only counts; the test gives the reply itself through AnswerHistoryQuestion.
    void AskHistoryQuestion() override { ++questions; }

    VQUniqueID presentation = LiveTestPresentationID();
    std::vector<VQUniqueID> chain;
    uint32_t flags = 0;
    bool audienceNotes = false;
    std::vector<VQUniqueID> snapshots;
    int shown = 0;
    int resets = 0;
    int questions = 0;
};

// Machines of the simulated network.
constexpr uint32_t kLiveTestPresenterHost = 0x0A000001;
constexpr uint32_t kLiveTestAudienceHost = 0x0A000002;
constexpr uint32_t kLiveTestOtherHost = 0x0A000003;

struct LiveTestPresenterNode {
    LiveTestPresenterNode(LiveTestNet& net, uint32_t pid = 1000)
        : transport(net, kLiveTestPresenterHost), sender(settings, transport), presenter(show, sender, pid) {
        // An echo needs both the own process id and a local address, so the simulated machine has
        // to say which address is its own.
        presenter.SetLocalAddressCheck([](uint32_t a) { return a == kLiveTestPresenterHost; });
        // The reply budget refills by this clock, which belongs to the node; advancing an
        // audience's clock does not move it.
        presenter.SetClock(clock);
        sender.SetProcessId(pid);
        net.Listen(VQLiveSettings::kPresenterPort, [this](const uint8_t* b, size_t n, const VQUdpAddress& s) {
            presenter.OnDatagram(b, n, s);
        });
    }
    // The show reaches a point.
    void Reach(uint32_t n) {
        // Set before sending, so that the show already stands at the point being broadcast; count
        // replies carry the current point.
        show.current = LiveTestPointID(n);
        sender.BroadcastPoint(show.presentation, show.current);
    }

    // Members are built in the order declared here. Settings, show and transport must stay above
    // the sender and presenter that are constructed from them.
    VQLiveSettings settings = [] {
        VQLiveSettings s;
        s.SetPresenter();
        return s;
    }();
    VQManualTimerClock clock;
    LiveTestShow show;
    LiveTestTransport transport;
    VQLiveSender sender;
    VQLivePresenter presenter;
};

// The clock comes from the test, which moves it to trigger timeouts. Nodes on one net need
// different process ids, since they all listen on the same port.
struct LiveTestAudienceNode {
    LiveTestAudienceNode(LiveTestNet& net, const VQTimerClock& clock, uint32_t pid, uint32_t host = kLiveTestAudienceHost)
        : transport(net, host), sender(settings, transport), audience(takeAway, sender, clock, pid) {
        audience.SetLocalAddressCheck([host](uint32_t a) { return a == host; });
        net.Listen(VQLiveSettings::kAudiencePort, [this](const uint8_t* b, size_t n, const VQUdpAddress& s) {
            audience.OnDatagram(b, n, s);
        });
    }

    VQLiveSettings settings = [] {
        VQLiveSettings s;
        s.SetAudience();
        return s;
    }();
    LiveTestTakeAway takeAway;
    LiveTestTransport transport;
    VQLiveSender sender;
    VQLiveAudience audience;
};

// One datagram as another program would send it.
inline std::vector<uint8_t> LiveTestBytes(uint16_t code, const VQUniqueID* point, uint32_t sender, uint32_t value,
                                          uint16_t index) {
    // Without a point the packet takes the form of a request, with one that of a reply or a
    // broadcast point. Nothing is posted; the caller hands the bytes to an endpoint.
    VQLivePacket packet(LiveTestPresentationID(), sender);
    if (point)
        packet.Set(code, *point, value, index);
    else
        packet.Set(code, value, index);
    return {packet.GetBytes(), packet.GetBytes() + VQLivePacket::kSize};
}
