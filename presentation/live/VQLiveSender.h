#pragma once
// The sending side of the live presentation. The two ports are settings of the
// program, both 0 until a player's live endpoint sets them (a presenter listens on 8889
// and sends to 8888, an audience the other way round); a send to port 0 goes nowhere,
// so the authoring programs, which never set them, reach nobody. The destination
// address is a setting too: the local network's broadcast address in a player, the
// loopback address in tests.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/network/VQUdpSocket.h"
#include "presentation/live/VQLivePacket.h"

struct VQLiveSettings {
    static constexpr uint16_t kPresenterPort = 8889;
    static constexpr uint16_t kAudiencePort = 8888;

    uint16_t peerPort = 0;  // where the other side listens
    uint16_t ownPort = 0;   // where this program listens
    uint32_t destination = VQUdpAddress::kBroadcast;

    void SetPresenter() { ownPort = kPresenterPort, peerPort = kAudiencePort; }
    void SetAudience() { ownPort = kAudiencePort, peerPort = kPresenterPort; }
};

// Puts one datagram on the wire to a port; tests put a recorder in its place.
class VQLiveTransport {
public:
    virtual ~VQLiveTransport() = default;
    virtual bool Send(uint16_t port, const uint8_t* bytes, size_t size) = 0;
};

// One short-lived broadcast-enabled UDP socket per datagram, bound to any address and
// a port the system picks, sending to the settings' destination address.
class VQLiveUdpTransport : public VQLiveTransport {
public:
    explicit VQLiveUdpTransport(const VQLiveSettings& settings) : m_settings(settings) {}
    bool Send(uint16_t port, const uint8_t* bytes, size_t size) override;

private:
    const VQLiveSettings& m_settings;
};

class VQLiveSender {
public:
    VQLiveSender(const VQLiveSettings& settings, VQLiveTransport& transport)
        : m_settings(settings), m_transport(transport) {}

    // Sends a valid packet to the peer port, or to the given port; false when the packet
    // was never filled, the port is 0 or the send failed.
    bool Broadcast(const VQLivePacket& packet);
    bool BroadcastTo(const VQLivePacket& packet, uint16_t port);

    // The presentation's datagram for a point that became current: code 100 for the
    // first datagram since the presentation was loaded (ResetLastCode), 101 afterwards;
    // value 0. Told to the point listener, then sent to the peer port and then to the
    // own port, so that a presenting program hears its own datagrams. A null point is
    // not sent. Returns the code used, or 0 when nothing was sent.
    uint16_t BroadcastPoint(const VQUniqueID& presentation, const VQUniqueID& point);
    uint16_t GetLastCode() const { return m_lastCode; }
    void ResetLastCode() { m_lastCode = 0; }

    // Hears every point datagram the presentation sends (the presenter's history).
    void SetPointListener(std::function<void(const VQLivePacket&)> listener) { m_pointListener = std::move(listener); }

    const VQLiveSettings& GetSettings() const { return m_settings; }
    // The process id the point datagrams carry (this process's unless set: a test that
    // runs a presenter and an audience in one process gives each its own).
    void SetProcessId(uint32_t processId) { m_processId = processId; }

private:
    const VQLiveSettings& m_settings;
    VQLiveTransport& m_transport;
    uint16_t m_lastCode = 0;
    uint32_t m_processId = VQLiveProcessId();
    std::function<void(const VQLivePacket&)> m_pointListener;
};
