#pragma once
// The presenter's end of the live presentation: any player that is not in take-away
// mode. It keeps the list of points its show has sent (the visited history), answers
// the audience's count and item requests, and says goodbye when its presentation
// closes. It is driven by plain calls (a datagram arrived, a point was sent), so the
// program's socket and the tests feed it alike.
//
// Requests come from anybody on the network: only well-formed requests from a
// plausible address are answered (a request's value names its own sender, or nobody in
// a count request; a count request carries no index), and the replies, each a
// broadcast, are kept within a budget (VQLiveReplyBudget).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/network/VQUdpSocket.h"
#include "platform/timer/VQFrameTimer.h"
#include "players/live/VQLiveEcho.h"
#include "players/live/VQLiveReplyBudget.h"
#include "presentation/live/VQLiveSender.h"

// What the presenter needs of the presentation being shown.
class VQLivePresenterShow {
public:
    virtual ~VQLivePresenterShow() = default;
    virtual const VQUniqueID& GetPresentationID() const = 0;
    // The id of the current playback point; null when there is none.
    virtual VQUniqueID GetCurrentPointID() const = 0;
};

class VQLivePresenter {
public:
    // The count travels in a 16-bit field, so the history holds at most this many points.
    static constexpr size_t kMaxVisited = 65535;

    // Listens to the sender's point datagrams for as long as it lives.
    VQLivePresenter(VQLivePresenterShow& show, VQLiveSender& sender, uint32_t processId = VQLiveProcessId());
    ~VQLivePresenter();
    VQLivePresenter(const VQLivePresenter&) = delete;
    VQLivePresenter& operator=(const VQLivePresenter&) = delete;

    void SetLocalAddressCheck(VQLiveLocalAddressCheck check) { m_isLocal = std::move(check); }
    // The clock of the reply budget (the monotonic clock unless set; tests set their own).
    void SetClock(const VQTimerClock& clock) { m_clock = &clock; }

    // A point datagram the show sent: 100 restarts the history at its point, 101 adds
    // its point. Recorded here, when sent, so a lost echo loses nothing.
    void OnPointSent(const VQLivePacket& packet);
    // A datagram that arrived on the presenter's port.
    void OnDatagram(const uint8_t* bytes, size_t size, const VQUdpAddress& source);
    // The presentation closes: tells the audience (code 102).
    void Close();

    const std::vector<VQUniqueID>& GetVisited() const { return m_visited; }

private:
    void AnswerCount(const VQLivePacket& request, const VQUdpAddress& source);
    void AnswerItem(const VQLivePacket& request, const VQUdpAddress& source);

    VQLivePresenterShow& m_show;
    VQLiveSender& m_sender;
    uint32_t m_processId;
    VQLiveLocalAddressCheck m_isLocal = VQLiveSystemLocalAddressCheck();
    std::vector<VQUniqueID> m_visited;
    VQMonotonicTimerClock m_monotonicClock;
    const VQTimerClock* m_clock = &m_monotonicClock;
    VQLiveReplyBudget m_budget;
};
