/*
 * Turns each point reached into a packet and hands it, once its validity and the port are checked,
 * to a transport that opens a fresh UDP socket per datagram.
 */
#include "presentation/live/VQLiveSender.h"

bool VQLiveUdpTransport::Send(uint16_t port, const uint8_t* bytes, size_t size) {
    if (port == 0) return false;
    VQUdpSocket socket;
    if (!socket.Open() || !socket.Bind(0) || !socket.EnableBroadcast()) return false;
    return socket.SendTo({m_settings.destination, port}, bytes, size);
}

bool VQLiveSender::Broadcast(const VQLivePacket& packet) { return BroadcastTo(packet, m_settings.peerPort); }

bool VQLiveSender::BroadcastTo(const VQLivePacket& packet, uint16_t port) {
    if (!packet.IsValid() || port == 0) return false;
    return m_transport.Send(port, packet.GetBytes(), VQLivePacket::kSize);
}

uint16_t VQLiveSender::BroadcastPoint(const VQUniqueID& presentation, const VQUniqueID& point) {
    if (point.IsNull()) return 0;
    uint16_t code = m_lastCode == 0 ? VQLiveCode::kFirstPoint : VQLiveCode::kPoint;
    // The code is stored before any sending and the send results are not consulted, so after
    // ResetLastCode the calls give 100, 101, 101 even when the network fails.
    m_lastCode = code;
    VQLivePacket packet(presentation, m_processId);
    packet.Set(code, point, 0);
    if (m_pointListener) m_pointListener(packet);
    Broadcast(packet);
    BroadcastTo(packet, m_settings.ownPort);
    return code;
}
