/*
 * Checks which datagrams a broadcast produces, on which ports and in which order. Most tests put a
 * recording transport under the sender and read back what it was given; the last one sends through
 * a real UDP socket on the loopback address. The sender remembers whether a point has already gone
 * out, so the order of the calls decides between the first-point code and the plain one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/network/VQUdpSocket.h"
#include "presentation/live/VQLiveSender.h"

namespace {

struct LiveSentDatagram {
    uint16_t port;
    std::vector<uint8_t> bytes;
};

class LiveRecordingTransport : public VQLiveTransport {
public:
    bool Send(uint16_t port, const uint8_t* bytes, size_t size) override {
        // The bytes are copied, so the record stays readable after the sender's packet is gone.
        sent.push_back({port, {bytes, bytes + size}});
        return true;
    }
    std::vector<LiveSentDatagram> sent;
};

VQUniqueID LiveSenderID(uint8_t seed) {
    uint8_t bytes[24];
    // Different seeds differ in every byte, since each position is XORed with the same amount for
    // both.
    for (int i = 0; i < 24; ++i) bytes[i] = static_cast<uint8_t>(seed ^ (i * 3));
    VQUniqueID id;
    id.SetBytes(bytes, 24);
    return id;
}

}  // namespace

TEST(LiveSenderTest, APresenterSendsToThePeerPortThenItsOwnFirst100Then101) {
    VQLiveSettings settings;
    settings.SetPresenter();
    LiveRecordingTransport transport;
    VQLiveSender sender(settings, transport);
    std::vector<uint16_t> heard;
    // The listener hears each point once, however many ports it goes to: two points give four
    // datagrams but two entries here.
    sender.SetPointListener([&](const VQLivePacket& p) { heard.push_back(p.GetCode()); });

    VQUniqueID presentation = LiveSenderID(1);
    EXPECT_EQ(sender.BroadcastPoint(presentation, LiveSenderID(2)), VQLiveCode::kFirstPoint);
    EXPECT_EQ(sender.BroadcastPoint(presentation, LiveSenderID(3)), VQLiveCode::kPoint);
    ASSERT_EQ(transport.sent.size(), 4u);
    EXPECT_EQ(transport.sent[0].port, 8888);
    EXPECT_EQ(transport.sent[1].port, 8889);
    EXPECT_EQ(transport.sent[0].bytes, transport.sent[1].bytes);
    // Byte 2 is the low byte of the code. Entries 0 and 1 are the first point on both ports, so
    // entry 2 begins the second point.
    EXPECT_EQ(transport.sent[0].bytes[2], 100);
    EXPECT_EQ(transport.sent[2].bytes[2], 101);
    EXPECT_EQ(heard, (std::vector<uint16_t>{100, 101}));

    VQLivePacket parsed(presentation);
    ASSERT_EQ(parsed.Parse(transport.sent[2].bytes.data(), transport.sent[2].bytes.size()), VQLiveParse::kValid);
    EXPECT_EQ(parsed.GetPointID(), LiveSenderID(3));
    EXPECT_EQ(parsed.GetValue(), 0u);

    // A newly loaded presentation starts with 100 again.
    sender.ResetLastCode();
    EXPECT_EQ(sender.BroadcastPoint(presentation, LiveSenderID(4)), VQLiveCode::kFirstPoint);
}

TEST(LiveSenderTest, NothingGoesOutWithoutPortsOrWithoutAPointOrAFilledPacket) {
    VQLiveSettings settings;  // an authoring program: no ports
    LiveRecordingTransport transport;
    VQLiveSender sender(settings, transport);
    VQUniqueID presentation = LiveSenderID(1);
    // The code is returned even though there is no port to send to.
    EXPECT_EQ(sender.BroadcastPoint(presentation, LiveSenderID(2)), VQLiveCode::kFirstPoint);
    EXPECT_TRUE(transport.sent.empty());

    settings.SetPresenter();
    VQUniqueID none;
    none.SetNull();
    // A null point gives 0 instead of a code, unlike the missing ports above.
    EXPECT_EQ(sender.BroadcastPoint(presentation, none), 0);
    VQLivePacket unfilled(presentation);
    EXPECT_FALSE(sender.Broadcast(unfilled));
    EXPECT_TRUE(transport.sent.empty());
}

TEST(LiveSenderTest, TheUdpTransportReachesAListenerAtTheDestinationAddress) {
    VQUdpSocket listener;
    ASSERT_TRUE(listener.Open());
    // Port 0 lets the system choose a free port. Binding has to come before the broadcast, because
    // the port number is read from the socket and a datagram sent to an unbound port is lost.
    ASSERT_TRUE(listener.Bind(0));
    VQLiveSettings settings;
    settings.destination = VQUdpAddress::kLoopback;
    settings.peerPort = listener.GetLocalPort();
    VQLiveUdpTransport transport(settings);
    VQLiveSender sender(settings, transport);

    VQUniqueID presentation = LiveSenderID(9);
    ASSERT_EQ(sender.BroadcastPoint(presentation, LiveSenderID(10)), VQLiveCode::kFirstPoint);
    uint8_t got[VQLivePacket::kSize];
    ASSERT_EQ(listener.ReceiveExact(got, sizeof got), VQUdpSocket::Receive::datagram);
    VQLivePacket parsed(presentation);
    ASSERT_EQ(parsed.Parse(got, sizeof got), VQLiveParse::kValid);
    EXPECT_EQ(parsed.GetSender(), VQLiveProcessId());
    EXPECT_EQ(parsed.GetPointID(), LiveSenderID(10));
}
