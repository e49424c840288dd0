/*
 * Wraps one IPv4 datagram socket and converts between host-order addresses and the network-order
 * structures of the system calls. Open must succeed before Bind, SendTo or ReceiveExact, which
 * otherwise fail at once because m_fd is -1. The descriptor has a single owner: moves hand it
 * over, and Close or the destructor releases it.
 */
#include "platform/network/VQUdpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

sockaddr_in UdpToSockaddr(const VQUdpAddress& address) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address.ipv4);
    sa.sin_port = htons(address.port);
    return sa;
}

}  // namespace

// inet_pton wants all four decimal parts, so "127.1" is refused. On failure out is left untouched;
// a null out just checks the text.
bool VQUdpAddress::ParseIPv4(const std::string& text, uint32_t* out) {
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
    if (out) *out = ntohl(a.s_addr);
    return true;
}

std::string VQUdpAddress::ToString() const {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", (ipv4 >> 24) & 0xFF, (ipv4 >> 16) & 0xFF, (ipv4 >> 8) & 0xFF,
                  ipv4 & 0xFF, static_cast<unsigned>(port));
    return text;
}

VQUdpSocket::~VQUdpSocket() { Close(); }

VQUdpSocket::VQUdpSocket(VQUdpSocket&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

VQUdpSocket& VQUdpSocket::operator=(VQUdpSocket&& other) noexcept {
    // Without this test a self-move would close the socket it is meant to keep.
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool VQUdpSocket::Open() {
    Close();
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return m_fd >= 0;
}

bool VQUdpSocket::Bind(uint16_t port, bool reuseAddress) {
    if (m_fd < 0) return false;
    // The option counts only when set before bind.
    if (reuseAddress) {
        int one = 1;
        if (::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) return false;
    }
    sockaddr_in sa = UdpToSockaddr({VQUdpAddress::kAny, port});
    return ::bind(m_fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
}

bool VQUdpSocket::EnableBroadcast() {
    if (m_fd < 0) return false;
    int one = 1;
    return ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) == 0;
}

// Only an interrupted call is repeated. A full send buffer gives false at once, since the socket
// does not block. A broadcast destination needs EnableBroadcast first.
bool VQUdpSocket::SendTo(const VQUdpAddress& destination, const void* bytes, size_t size) {
    if (m_fd < 0) return false;
    sockaddr_in sa = UdpToSockaddr(destination);
    ssize_t sent;
    do {
        sent = ::sendto(m_fd, bytes, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    } while (sent < 0 && errno == EINTR);
    return sent >= 0 && static_cast<size_t>(sent) == size;
}

// Takes at most one datagram per call, so a caller emptying the queue goes on after dropped and
// stops at none. With expectedSize 64, a datagram of 80 or of 10 bytes is dropped; the buffer may
// then already be overwritten, while source is unchanged.
VQUdpSocket::Receive VQUdpSocket::ReceiveExact(void* buffer, size_t expectedSize, VQUdpAddress* source) {
    if (m_fd < 0) return Receive::error;
    sockaddr_in sa{};
    socklen_t length = sizeof sa;
    ssize_t got;
    do {
        // MSG_TRUNC: the result is the datagram's real length even when it is longer
        // than the buffer, and the rest of it is discarded with it.
        got = ::recvfrom(m_fd, buffer, expectedSize, MSG_TRUNC | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sa),
                         &length);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return (errno == EAGAIN || errno == EWOULDBLOCK) ? Receive::none : Receive::error;
    if (static_cast<size_t>(got) != expectedSize) return Receive::dropped;
    if (source) {
        if (length >= sizeof(sockaddr_in) && sa.sin_family == AF_INET) {
            source->ipv4 = ntohl(sa.sin_addr.s_addr);
            source->port = ntohs(sa.sin_port);
        } else {
            *source = VQUdpAddress{};
        }
    }
    return Receive::datagram;
}

void VQUdpSocket::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

uint16_t VQUdpSocket::GetLocalPort() const {
    if (m_fd < 0) return 0;
    sockaddr_in sa{};
    socklen_t length = sizeof sa;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &length) != 0 || sa.sin_family != AF_INET) return 0;
    return ntohs(sa.sin_port);
}

bool VQUdpIsLocalAddress(uint32_t ipv4) {
    if ((ipv4 >> 24) == 127) return true;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, which must be tested before its
        // family is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        found = ntohl(in->sin_addr.s_addr) == ipv4;
    }
    ::freeifaddrs(list);
    return found;
}
