#pragma once
// A small UDP module on POSIX sockets: the players' live presentation sends and hears
// fixed-size datagrams through it. The socket is non-blocking from the start, so a
// receive never waits; a datagram of any size but the one the caller expects is read
// whole and dropped (the kernel reports its real length through MSG_TRUNC), so a short
// or long datagram can never be mistaken for a good one.

#include <cstddef>
#include <cstdint>
#include <string>

// An IPv4 address and port, both in host byte order.
struct VQUdpAddress {
    uint32_t ipv4 = 0;
    uint16_t port = 0;

    static constexpr uint32_t kAny = 0x00000000u;
    static constexpr uint32_t kLoopback = 0x7F000001u;
    static constexpr uint32_t kBroadcast = 0xFFFFFFFFu;

    // "a.b.c.d" to an address; false on anything else.
    static bool ParseIPv4(const std::string& text, uint32_t* out);
    std::string ToString() const;
    bool operator==(const VQUdpAddress& other) const = default;
};

class VQUdpSocket {
public:
    enum class Receive {
        datagram,  // one datagram of the expected size is in the buffer
        none,      // nothing waiting
        dropped,   // one datagram of another size was read and thrown away
        error,     // the socket is not open or the receive failed
    };

    VQUdpSocket() = default;
    ~VQUdpSocket();
    VQUdpSocket(const VQUdpSocket&) = delete;
    VQUdpSocket& operator=(const VQUdpSocket&) = delete;
    VQUdpSocket(VQUdpSocket&& other) noexcept;
    VQUdpSocket& operator=(VQUdpSocket&& other) noexcept;

    // A non-blocking IPv4 datagram socket (closed on exec). Closes a socket already open.
    bool Open();
    // Binds to any local address at the port (0: a port the system picks). reuseAddress
    // lets a second socket of this machine bind the port while a closed one lingers.
    bool Bind(uint16_t port, bool reuseAddress = false);
    bool EnableBroadcast();
    // Sends the bytes as one datagram; true when all of them went out.
    bool SendTo(const VQUdpAddress& destination, const void* bytes, size_t size);
    // Reads the next waiting datagram. With `datagram` the buffer holds exactly
    // expectedSize bytes and source (when given) the sender's address and port.
    Receive ReceiveExact(void* buffer, size_t expectedSize, VQUdpAddress* source = nullptr);
    void Close();

    bool IsOpen() const { return m_fd >= 0; }
    // The bound port, or 0.
    uint16_t GetLocalPort() const;
    // The descriptor, for an event loop to watch for reading; -1 when closed.
    int GetDescriptor() const { return m_fd; }

private:
    int m_fd = -1;
};

// Whether the address belongs to this machine: a loopback address or the address of
// one of its network interfaces.
bool VQUdpIsLocalAddress(uint32_t ipv4);
