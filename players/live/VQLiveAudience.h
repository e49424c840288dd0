#pragma once
// The audience's end of the live presentation: the Projector in take-away mode. A state
// machine driven by received datagrams, by Tick calls and by the answer to the history
// question; time comes from an injected clock, so tests run it without waiting.
//
//   waiting       asks the presenters for their count every 2 s until one answers it
//   asking        a count reply arrived while the take-away already holds a history, or
//                 notes its audience typed: the user is asked whether to append to it or
//                 reset it (once); nothing is deleted without that answer
//   transferring  fetching the presenter's visited points one by one; a request whose
//                 reply does not come is sent again, and after a few tries the
//                 transfer ends with what it has
//   following     each further point the presenter reaches becomes a snapshot
// A closing datagram from the presenter returns to waiting.
//
// Datagrams come from anybody on the network. The count reply that is taken starts a
// session with its presenter (its process id and address); items, points and the
// closing datagram count only when they come from that presenter, and one session adds
// at most kMaxSessionSnapshots snapshots.

#include <cstddef>
#include <cstdint>

#include "platform/network/VQUdpSocket.h"
#include "platform/timer/VQFrameTimer.h"
#include "players/live/VQLiveEcho.h"
#include "presentation/live/VQLiveSender.h"

// The take-away flags the live presentation sets and clears.
namespace VQLiveTakeAwayFlag {
constexpr uint32_t kLive = 0x2;
constexpr uint32_t kFollowing = 0x4;
constexpr uint32_t kHistory = 0x8;
constexpr uint32_t kPresenterClosed = 0x10;
}  // namespace VQLiveTakeAwayFlag

// What the audience needs of the take-away it fills.
class VQLiveTakeAway {
public:
    virtual ~VQLiveTakeAway() = default;
    virtual const VQUniqueID& GetPresentationID() const = 0;
    virtual uint32_t GetFlags() const = 0;
    virtual void SetFlags(uint32_t flags) = 0;
    // Whether the take-away's playback chain holds a point with this id.
    virtual bool ChainHoldsPoint(const VQUniqueID& point) const = 0;
    virtual void AddSnapshot(const VQUniqueID& point) = 0;
    virtual void ShowLatestSnapshot() = 0;
    // Whether a snapshot holds notes its audience typed (the notes being typed now
    // included): a reset would delete them.
    virtual bool HoldsAudienceNotes() = 0;
    // Destroys the snapshots of an earlier presentation.
    virtual void ResetHistory() = 0;
    // Puts the append-or-reset question to the user. The answer comes back through
    // VQLiveAudience::AnswerHistoryQuestion, at once or later; datagrams that arrive
    // meanwhile are handled and do not ask again.
    virtual void AskHistoryQuestion() = 0;
};

class VQLiveAudience {
public:
    enum class State { idle, waiting, asking, transferring, following };

    static constexpr int64_t kCountPeriodMs = 2000;
    static constexpr int64_t kItemTimeoutMs = 1000;
    // Sends of one item request (the first and the repeats) before the transfer gives up.
    static constexpr int kItemTries = 5;
    // The snapshots one presenter session may add: a two-hour talk that moves on every
    // ten seconds reaches 720 points.
    static constexpr int kMaxSessionSnapshots = 1000;

    VQLiveAudience(VQLiveTakeAway& takeAway, VQLiveSender& sender, const VQTimerClock& clock,
                   uint32_t processId = VQLiveProcessId());

    void SetLocalAddressCheck(VQLiveLocalAddressCheck check) { m_isLocal = std::move(check); }

    // Starts waiting for a presenter: the first count request goes out at once.
    void Start();
    // A datagram that arrived on the audience's port.
    void OnDatagram(const uint8_t* bytes, size_t size, const VQUdpAddress& source);
    // Sends what has fallen due: the count request while waiting, a repeated item request
    // (or the end of the transfer) while transferring.
    void Tick();
    // The user's answer: append (true) or reset (false). Ignored unless asked.
    void AnswerHistoryQuestion(bool append);

    State GetState() const { return m_state; }
    // The index of the history item being fetched; -1 when no transfer is under way.
    int GetRequestIndex() const { return m_requestIndex; }
    // When Tick next has something to do (clock nanoseconds); -1 for never.
    int64_t GetNextDueNanoseconds() const;

private:
    void SendCountRequest();
    void SendItemRequest();
    void OnCountReply(const VQLivePacket& reply, const VQUdpAddress& source);
    void ApplyCountReply(bool append);
    void OnItemReply(const VQLivePacket& reply);
    void FinishTransfer();
    void OnPresenterClosed();
    void EnterWaiting();
    bool Usable(const VQUniqueID& point) const;
    bool FromSessionPresenter(const VQLivePacket& packet, const VQUdpAddress& source) const;
    // Adds a snapshot of the point unless the session has added its share; false then.
    bool AddSessionSnapshot(const VQUniqueID& point);
    int64_t Now() const { return m_clock.NowNanoseconds(); }

    VQLiveTakeAway& m_takeAway;
    VQLiveSender& m_sender;
    const VQTimerClock& m_clock;
    uint32_t m_processId;
    VQLiveLocalAddressCheck m_isLocal = VQLiveSystemLocalAddressCheck();

    State m_state = State::idle;
    int m_requestIndex = -1;
    int64_t m_due = -1;  // the next count request or item repeat
    int m_itemSends = 0;
    // The count reply that raised the history question.
    VQUniqueID m_replyPoint;
    uint16_t m_replyCount = 0;
    bool m_closedWhileAsking = false;
    // The presenter of the session: whose count reply was taken.
    uint32_t m_presenterProcess = 0;
    uint32_t m_presenterAddress = 0;
    int m_sessionSnapshots = 0;
};
