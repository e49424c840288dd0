/*
 * Feeds the datagrams of one UDP port to the audience state machine of a take-away window, and
 * lets that machine send through a sender of its own.
 */
#include "players/takeawaywindow/VQTakeAwayLive.h"

#include "players/takeawaywindow/VQTakeAwayWindowModel.h"

VQTakeAwayLive::VQTakeAwayLive(VQTakeAwayWindowModel& window, const VQLiveSettings& settings,
                               const VQTimerClock& clock, uint32_t processId)
    : m_settings(settings),
      m_transport(m_settings),
      m_sender(m_settings, m_transport),
      m_audience(window, m_sender, clock, processId) {}

bool VQTakeAwayLive::Start() {
    if (!m_listener.Open(m_settings.ownPort)) return false;
    m_audience.Start();
    return true;
}

void VQTakeAwayLive::Poll() {
    if (!m_listener.IsOpen()) return;
    m_listener.Pump([this](const uint8_t* bytes, size_t size, const VQUdpAddress& source) {
        m_audience.OnDatagram(bytes, size, source);
    });
    // The tick follows the pump, so what falls due is judged after the datagrams just received.
    m_audience.Tick();
}
