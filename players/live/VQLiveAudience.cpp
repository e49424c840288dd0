/*
 * Turns a presenter's datagrams into snapshots of the take-away. OnDatagram filters what arrives
 * and hands it to the handler for its code, while Tick repeats requests that got no answer. Both
 * kinds of request share the one deadline m_due, where -1 means that nothing is timed. Start has
 * to come first, since datagrams are dropped while idle.
 */
#include "players/live/VQLiveAudience.h"

namespace {

constexpr int64_t kLiveNanosPerMs = 1000000;

}  // namespace

VQLiveAudience::VQLiveAudience(VQLiveTakeAway& takeAway, VQLiveSender& sender, const VQTimerClock& clock,
                               uint32_t processId)
    : m_takeAway(takeAway), m_sender(sender), m_clock(clock), m_processId(processId) {
    m_replyPoint.SetNull();
}

void VQLiveAudience::Start() {
    if (m_state != State::idle) return;
    EnterWaiting();
    SendCountRequest();
}

// Sets the deadline but sends nothing: Start sends its first request itself, while after a closing
// datagram the next one goes out from Tick, 2 s later.
void VQLiveAudience::EnterWaiting() {
    m_state = State::waiting;
    m_requestIndex = -1;
    m_due = Now() + kCountPeriodMs * kLiveNanosPerMs;
}

void VQLiveAudience::SendCountRequest() {
    VQLivePacket request(m_takeAway.GetPresentationID(), m_processId);
    request.Set(VQLiveCode::kCount, 0);
    m_sender.Broadcast(request);
}

void VQLiveAudience::SendItemRequest() {
    VQLivePacket request(m_takeAway.GetPresentationID(), m_processId);
    // The request carries this process's id as its value; the presenter copies it into the reply,
    // where OnItemReply looks for it.
    request.Set(VQLiveCode::kItem, m_processId, static_cast<uint16_t>(m_requestIndex));
    m_sender.Broadcast(request);
    ++m_itemSends;
    m_due = Now() + kItemTimeoutMs * kLiveNanosPerMs;
}

void VQLiveAudience::Tick() {
    if (m_due < 0 || Now() < m_due) return;
    if (m_state == State::waiting) {
        SendCountRequest();
        // Counted from now rather than from the old deadline, so a late Tick sends one request and
        // not a burst.
        m_due = Now() + kCountPeriodMs * kLiveNanosPerMs;
    } else if (m_state == State::transferring) {
        // With sends at 0, 1, 2, 3 and 4 s the count stands at 5, so the Tick at 5 s ends the
        // transfer.
        if (m_itemSends >= kItemTries)
            FinishTransfer();
        else
            SendItemRequest();
    }
}

int64_t VQLiveAudience::GetNextDueNanoseconds() const {
    return (m_state == State::waiting || m_state == State::transferring) ? m_due : -1;
}

void VQLiveAudience::OnDatagram(const uint8_t* bytes, size_t size, const VQUdpAddress& source) {
    if (m_state == State::idle || !VQLiveIsPlausibleSource(source)) return;
    VQLivePacket packet(m_takeAway.GetPresentationID(), m_processId);
    if (packet.Parse(bytes, size) != VQLiveParse::kValid) return;
    if (VQLiveIsOwnEcho(packet, m_processId, source.ipv4, m_isLocal)) return;
    // Handled ahead of the presenter check below, because the count reply is what sets the
    // presenter to check against.
    if (packet.GetCode() == VQLiveCode::kCount) {
        OnCountReply(packet, source);
        return;
    }
    // Everything else counts only from the presenter whose count reply was taken.
    if (m_state == State::waiting || !FromSessionPresenter(packet, source)) return;
    switch (packet.GetCode()) {
        case VQLiveCode::kItem: OnItemReply(packet); break;
        case VQLiveCode::kPoint:
            // A point announced during a transfer is not added here: the presenter puts it at the
            // end of its own list, which the item requests are still working through.
            if (m_state == State::following && Usable(packet.GetPointID()) && AddSessionSnapshot(packet.GetPointID()))
                m_takeAway.ShowLatestSnapshot();
            break;
        case VQLiveCode::kClosed: OnPresenterClosed(); break;
        default: break;  // 100: the audience syncs through the count reply instead
    }
}

bool VQLiveAudience::Usable(const VQUniqueID& point) const {
    return !point.IsNull() && m_takeAway.ChainHoldsPoint(point);
}

bool VQLiveAudience::FromSessionPresenter(const VQLivePacket& packet, const VQUdpAddress& source) const {
    return packet.GetSender() == m_presenterProcess && source.ipv4 == m_presenterAddress;
}

bool VQLiveAudience::AddSessionSnapshot(const VQUniqueID& point) {
    if (m_sessionSnapshots >= kMaxSessionSnapshots) return false;
    ++m_sessionSnapshots;
    m_takeAway.AddSnapshot(point);
    return true;
}

void VQLiveAudience::OnCountReply(const VQLivePacket& reply, const VQUdpAddress& source) {
    // Only the reply to this audience's own question, while it waits for one; a reply
    // naming nobody comes from a presenter that does not name requesters.
    if (m_state != State::waiting) return;
    if (reply.GetValue() != 0 && reply.GetValue() != m_processId) return;
    m_presenterProcess = reply.GetSender();
    m_presenterAddress = source.ipv4;
    m_sessionSnapshots = 0;
    m_replyPoint = reply.GetPointID();
    m_replyCount = reply.GetIndex();
    // Stops the count requests; while the question is open, Tick has nothing to do.
    m_due = -1;
    // A reset deletes the snapshots: never on a datagram's word when they hold an
    // earlier presentation's history or notes the audience typed.
    if ((m_takeAway.GetFlags() & VQLiveTakeAwayFlag::kHistory) || m_takeAway.HoldsAudienceNotes()) {
        // The state must change before the question is put: the answer may come back inside that
        // call, and AnswerHistoryQuestion ignores it in any other state.
        m_state = State::asking;
        m_closedWhileAsking = false;
        m_takeAway.AskHistoryQuestion();
        return;
    }
    ApplyCountReply(false);
}

void VQLiveAudience::AnswerHistoryQuestion(bool append) {
    if (m_state != State::asking) return;
    // Applied before the closing is replayed, since OnPresenterClosed would only note it again
    // while the state is still asking.
    ApplyCountReply(append);
    if (m_closedWhileAsking) {
        m_closedWhileAsking = false;
        OnPresenterClosed();
    }
}

void VQLiveAudience::ApplyCountReply(bool append) {
    if (!append) m_takeAway.ResetHistory();
    // With kHistory set, the next session's count reply raises the question instead of resetting.
    m_takeAway.SetFlags(m_takeAway.GetFlags() | VQLiveTakeAwayFlag::kHistory | VQLiveTakeAwayFlag::kLive |
                        VQLiveTakeAwayFlag::kFollowing);
    m_requestIndex = -1;
    m_state = State::following;
    if (m_replyCount == 0) return;
    // A single visited point is taken from the reply itself. When appending, the earlier points
    // are not fetched: a count of 5 adds just the reply's point, where a reset would request items
    // from index 0.
    if (m_replyCount == 1 || append) {
        if (Usable(m_replyPoint)) AddSessionSnapshot(m_replyPoint);
        m_takeAway.ShowLatestSnapshot();
        return;
    }
    m_state = State::transferring;
    m_requestIndex = 0;
    m_itemSends = 0;
    SendItemRequest();
}

void VQLiveAudience::OnItemReply(const VQLivePacket& reply) {
    // Only the reply to the request under way: a late answer to an earlier try, or one
    // meant for another audience, changes nothing.
    if (m_state != State::transferring || reply.GetValue() != m_processId || reply.GetIndex() != m_requestIndex)
        return;
    // A null point marks the end of the presenter's list: with 3 visited points, indexes 0 to 2
    // bring points and index 3 ends the transfer.
    if (reply.GetPointID().IsNull()) {
        FinishTransfer();
        return;
    }
    // A point the chain does not hold is skipped without using up the session's share, and the
    // transfer goes on to the next index.
    if (m_takeAway.ChainHoldsPoint(reply.GetPointID()) && !AddSessionSnapshot(reply.GetPointID())) {
        FinishTransfer();  // the session has added its share
        return;
    }
    if (m_requestIndex >= 0xFFFF) {  // the index field is full: nothing more can be asked for
        FinishTransfer();
        return;
    }
    ++m_requestIndex;
    // Each item gets its own five tries.
    m_itemSends = 0;
    SendItemRequest();
}

void VQLiveAudience::FinishTransfer() {
    m_requestIndex = -1;
    m_due = -1;
    m_state = State::following;
    m_takeAway.ShowLatestSnapshot();
}

void VQLiveAudience::OnPresenterClosed() {
    if (m_state == State::asking) {
        m_closedWhileAsking = true;
        return;
    }
    // kHistory stays set, so the snapshots gathered so far are not reset without asking.
    uint32_t flags = m_takeAway.GetFlags() & ~(VQLiveTakeAwayFlag::kLive | VQLiveTakeAwayFlag::kFollowing);
    m_takeAway.SetFlags(flags | VQLiveTakeAwayFlag::kPresenterClosed);
    EnterWaiting();
}
