#pragma once
// The live presentation of a take-away: the audience's endpoint wired to the take-away
// window. It listens on the audience's port, hands each datagram to the audience state
// machine and lets it send what falls due; the window collects the snapshots. The event
// loop polls it from the window's timer (the socket never blocks), so it runs on the
// loop's thread with everything else.

#include <cstdint>

#include "platform/timer/VQFrameTimer.h"
#include "players/live/VQLiveAudience.h"
#include "players/live/VQLiveListener.h"
#include "presentation/live/VQLiveSender.h"

class VQTakeAwayWindowModel;

class VQTakeAwayLive {
public:
    VQTakeAwayLive(VQTakeAwayWindowModel& window, const VQLiveSettings& settings, const VQTimerClock& clock,
                   uint32_t processId = VQLiveProcessId());

    // Opens the audience's port and starts asking for a presenter. False when the port
    // cannot be opened: another take-away of this machine already listens on it.
    bool Start();
    // Hands the datagrams that arrived to the audience and sends what fell due.
    void Poll();
    // The user's answer to the history question (append or start afresh).
    void AnswerHistoryQuestion(bool append) { m_audience.AnswerHistoryQuestion(append); }
    const VQLiveAudience& GetAudience() const { return m_audience; }
    uint16_t GetPort() const { return m_listener.GetPort(); }
    void SetLocalAddressCheck(VQLiveLocalAddressCheck check) { m_audience.SetLocalAddressCheck(std::move(check)); }

private:
    VQLiveSettings m_settings;
    VQLiveUdpTransport m_transport;
    VQLiveSender m_sender;
    VQLiveListener m_listener;
    VQLiveAudience m_audience;
};
