/*
 * Binds a UDP socket and passes its waiting datagrams to a handler in bounded batches.
 */
#include "players/live/VQLiveListener.h"

#include "presentation/live/VQLivePacket.h"

bool VQLiveListener::Open(uint16_t port) {
    if (!m_socket.Open() || !m_socket.Bind(port)) {
        m_socket.Close();
        return false;
    }
    return true;
}

int VQLiveListener::Pump(const Handler& handler, int limit) {
    int handed = 0;
    // Dropped datagrams count towards the limit too, so a flood of wrongly sized ones still ends
    // the loop.
    for (int read = 0; read < limit; ++read) {
        uint8_t bytes[VQLivePacket::kSize];
        VQUdpAddress source;
        auto result = m_socket.ReceiveExact(bytes, sizeof bytes, &source);
        if (result == VQUdpSocket::Receive::dropped) continue;
        if (result != VQUdpSocket::Receive::datagram) break;
        handler(bytes, sizeof bytes, source);
        ++handed;
    }
    return handed;
}
