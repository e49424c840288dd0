#pragma once
// The listening socket of a live endpoint: bound to the program's own port, read
// without blocking whenever the event loop sees it readable. Only datagrams of exactly
// the datagram's size reach the handler; the others are read and dropped.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/network/VQUdpSocket.h"

class VQLiveListener {
public:
    using Handler = std::function<void(const uint8_t* bytes, size_t size, const VQUdpAddress& source)>;

    // Binds the port; false when the socket cannot be made or the port is taken (another
    // program of this machine listens on it).
    bool Open(uint16_t port);
    void Close() { m_socket.Close(); }
    bool IsOpen() const { return m_socket.IsOpen(); }
    uint16_t GetPort() const { return m_socket.GetLocalPort(); }
    int GetDescriptor() const { return m_socket.GetDescriptor(); }

    // Hands every waiting datagram (at most `limit`, so a flood cannot hold the loop) to
    // the handler; returns how many were handed on.
    int Pump(const Handler& handler, int limit = 64);

private:
    VQUdpSocket m_socket;
};
