// The presenting player's live endpoint on real loopback sockets: a show's points reach
// the audience's port, the presenter answers count and item requests from its own port,
// closing the show says goodbye, and ports of 0 send and hear nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/settings/VQSettingsStore.h"
#include "players/view/VQViewerLive.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/tests/document_fixture.h"

namespace {

// An audience stand-in: a socket on a free loopback port, read with a bounded wait.
struct ViewerLiveTestAudience {
    VQUdpSocket socket;
    uint16_t port = 0;
    ViewerLiveTestAudience() {
        // Binding to port 0 lets the system pick a free port, so the real number can be read only
        // after Bind.
        EXPECT_TRUE(socket.Open());
        EXPECT_TRUE(socket.Bind(0));
        port = socket.GetLocalPort();
    }
    // The next datagram parsed for the presentation; invalid when none came in time.
    VQLivePacket Next(const VQUniqueID& presentation, int tries = 300) {
        // Returned as it stands when the wait runs out: nothing was parsed into it, so IsValid is
        // false.
        VQLivePacket packet(presentation, 1);
        uint8_t bytes[VQLivePacket::kSize];
        // The default 300 tries of 5 ms wait about 1.5 s; a check for silence passes 40, about 200
        // ms, because it always sits out the whole wait.
        for (int i = 0; i < tries; ++i) {
            if (socket.ReceiveExact(bytes, sizeof bytes) == VQUdpSocket::Receive::datagram) {
                // The first datagram ends the wait even if it does not parse for this
                // presentation, so a stray one shows up as an invalid packet instead of being
                // skipped.
                packet.Parse(bytes, sizeof bytes);
                return packet;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return packet;
    }
    void Ask(uint16_t presenterPort, const VQUniqueID& presentation, uint16_t code, uint32_t value, uint16_t index) {
        // Sent from the same socket that Next reads, so an answer to the audience's port lands
        // there. 4242 stands for the asking process.
        VQLivePacket request(presentation, 4242);
        request.Set(code, value, index);
        EXPECT_TRUE(socket.SendTo({VQUdpAddress::kLoopback, presenterPort}, request.GetBytes(), VQLivePacket::kSize));
    }
};

VQLiveSettings ViewerLiveTestSettings(uint16_t audiencePort) {
    VQLiveSettings settings;
    settings.ownPort = 0;
    {
        // A free port for the presenter: taken from the system, then given back.
        VQUdpSocket probe;
        // The probe lives only in this inner block, so the port is released before the caller's
        // endpoint binds it.
        EXPECT_TRUE(probe.Open() && probe.Bind(0));
        settings.ownPort = probe.GetLocalPort();
    }
    settings.peerPort = audiencePort;
    settings.destination = VQUdpAddress::kLoopback;
    return settings;
}

// Polls until the audience has a datagram or the wait ends.
VQLivePacket ViewerLivePollFor(VQViewerLive& live, ViewerLiveTestAudience& audience, const VQUniqueID& id,
                               int tries = 100) {
    for (int i = 0; i < tries; ++i) {
        // The presenter has no thread here: it takes in requests when Poll runs, so waiting on the
        // audience's socket alone would never bring an answer. 100 tries of 10 ms give it about a
        // second.
        live.Poll();
        VQLivePacket packet(id, 1);
        uint8_t bytes[VQLivePacket::kSize];
        if (audience.socket.ReceiveExact(bytes, sizeof bytes) == VQUdpSocket::Receive::datagram) {
            packet.Parse(bytes, sizeof bytes);
            return packet;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return VQLivePacket(id, 1);
}

TEST(ViewerLive, AShowsPointsReachTheAudienceWhichIsAnsweredAndToldOfTheClose) {
    ViewerLiveTestAudience audience;
    // The audience comes first because its port becomes the presenter's peer port.
    const VQLiveSettings settings = ViewerLiveTestSettings(audience.port);
    VQLiveUdpTransport transport(settings);
    VQLiveSender sender(settings, transport);
    VQViewerLive live(sender);
    ASSERT_TRUE(live.IsListening());
    pres_test::PresentationHolder holder;
    VQPresentation& p = *holder;
    const VQUniqueID& id = p.GetUniqueID();
    live.Attach(&p);
    // Two separate ids, so that the order of the points can be told apart below.
    VQUniqueID first, second;
    p.BroadcastLivePacket(first);
    p.BroadcastLivePacket(second);

    // Both datagrams already wait in the audience's socket, and are read in the order they were
    // sent.
    VQLivePacket got = audience.Next(id);
    ASSERT_TRUE(got.IsValid());
    EXPECT_EQ(got.GetCode(), VQLiveCode::kFirstPoint);
    EXPECT_EQ(got.GetPointID(), first);
    EXPECT_EQ(got.GetSender(), VQLiveProcessId());
    got = audience.Next(id);
    ASSERT_TRUE(got.IsValid());
    EXPECT_EQ(got.GetCode(), VQLiveCode::kPoint);
    EXPECT_EQ(got.GetPointID(), second);
    // Poll has not run yet, so the visited list is filled by the broadcasts themselves.
    EXPECT_EQ(live.GetPresenter().GetVisited(), (std::vector<VQUniqueID>{first, second}));

    audience.Ask(live.GetListeningPort(), id, VQLiveCode::kCount, 4242, 0);
    got = ViewerLivePollFor(live, audience, id);
    ASSERT_TRUE(got.IsValid());
    EXPECT_EQ(got.GetCode(), VQLiveCode::kCount);
    // The count travels in the index field, 2 for the two points shown, while the value field
    // brings back the asker's 4242.
    EXPECT_EQ(got.GetIndex(), 2);
    EXPECT_EQ(got.GetValue(), 4242u);
    // Items count from 0, so index 1 asks for the second point.
    audience.Ask(live.GetListeningPort(), id, VQLiveCode::kItem, 4242, 1);
    got = ViewerLivePollFor(live, audience, id);
    ASSERT_TRUE(got.IsValid());
    EXPECT_EQ(got.GetCode(), VQLiveCode::kItem);
    EXPECT_EQ(got.GetPointID(), second);
    EXPECT_EQ(got.GetIndex(), 1);

    // Another presentation's question is not answered.
    VQUniqueID other;
    audience.Ask(live.GetListeningPort(), other, VQLiveCode::kCount, 4242, 0);
    // Success means sitting out all 20 tries, about 200 ms. The questions before it were answered,
    // which shows that the endpoint still works and only the id makes the difference.
    EXPECT_FALSE(ViewerLivePollFor(live, audience, other, 20).IsValid());

    live.Detach();
    EXPECT_EQ(p.GetLiveSender(), nullptr);
    // The goodbye is sent by Detach itself, so Next can read it without another Poll.
    got = audience.Next(id);
    ASSERT_TRUE(got.IsValid());
    EXPECT_EQ(got.GetCode(), VQLiveCode::kClosed);
    // Once closed the presentation sends nothing.
    p.BroadcastLivePacket(first);
    EXPECT_FALSE(audience.Next(id, 40).IsValid());
}

TEST(ViewerLive, PortsOfZeroSendAndHearNothing) {
    ViewerLiveTestAudience audience;
    // Only the destination is set; the ports keep the struct's defaults, and the silence checked
    // below rests on them.
    VQLiveSettings settings;
    settings.destination = VQUdpAddress::kLoopback;
    VQLiveUdpTransport transport(settings);
    VQLiveSender sender(settings, transport);
    VQViewerLive live(sender, 777);
    EXPECT_FALSE(live.IsListening());
    pres_test::PresentationHolder holder;
    live.Attach(&*holder);
    holder->BroadcastLivePacket(VQUniqueID());
    // Attach, Poll and Detach must all be harmless on an endpoint that is not listening.
    live.Poll();
    live.Detach();
    EXPECT_FALSE(audience.Next(holder->GetUniqueID(), 40).IsValid());
}

TEST(ViewerLive, SettingsNameThePortsAndTheDestination) {
    VQSettingsStore store(::testing::TempDir() + "viewer_live_settings");
    const VQString section(u"Player");
    // Nothing has been stored under the section yet, so each value read here is the fallback.
    VQLiveSettings defaults = VQViewerLive::ReadSettings(store, section);
    EXPECT_EQ(defaults.ownPort, VQLiveSettings::kPresenterPort);
    EXPECT_EQ(defaults.peerPort, VQLiveSettings::kAudiencePort);
    EXPECT_EQ(defaults.destination, VQUdpAddress::kBroadcast);
    store.SetNumber(section, u"Live Presenter Port", 4001);
    store.SetNumber(section, u"Live Audience Port", 4002);
    store.SetNumber(section, u"Live Destination", VQUdpAddress::kLoopback);
    const VQLiveSettings set = VQViewerLive::ReadSettings(store, section);
    EXPECT_EQ(set.ownPort, 4001);
    EXPECT_EQ(set.peerPort, 4002);
    EXPECT_EQ(set.destination, VQUdpAddress::kLoopback);
    // The audience listens on the audience port and answers the presenter's.
    const VQLiveSettings audience = VQViewerLive::ReadSettings(store, section, true);
    EXPECT_EQ(audience.ownPort, 4002);
    EXPECT_EQ(audience.peerPort, 4001);
    EXPECT_EQ(audience.destination, VQUdpAddress::kLoopback);
}

}  // namespace
