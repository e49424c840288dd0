/*
 * Exercises a UDP socket over the loopback interface, with real datagrams. The delivery tests
 * share a fixture that binds two sockets to ports the system picks, then sends from one to the
 * other. They check that a receive hands over a datagram of exactly the requested size and
 * discards others whole. Further tests cover a socket that was never opened, a port already in
 * use, and address helpers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/network/VQUdpSocket.h"

namespace {

struct UdpPair {
    VQUdpSocket receiver;
    VQUdpSocket sender;
    VQUdpAddress to;

    UdpPair() {
        EXPECT_TRUE(receiver.Open());
        // Port 0 lets the system pick a free port, so the real number can be read only after the
        // bind.
        EXPECT_TRUE(receiver.Bind(0));
        EXPECT_TRUE(sender.Open());
        EXPECT_TRUE(sender.Bind(0));
        to = {VQUdpAddress::kLoopback, receiver.GetLocalPort()};
        EXPECT_NE(to.port, 0);
    }
};

}  // namespace

TEST(UdpSocketTest, ADatagramOfTheExpectedSizeArrivesWithItsSource) {
    UdpPair pair;
    std::vector<uint8_t> sent(100);
    // The step of 7 gives 100 different byte values (1, 8, 15 and so on, wrapping at 256), so a
    // shifted or repeated copy would fail the comparison.
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i * 7 + 1);
    ASSERT_TRUE(pair.sender.SendTo(pair.to, sent.data(), sent.size()));

    uint8_t got[100] = {};
    VQUdpAddress source;
    ASSERT_EQ(pair.receiver.ReceiveExact(got, sizeof got, &source), VQUdpSocket::Receive::datagram);
    EXPECT_EQ(std::memcmp(got, sent.data(), sizeof got), 0);
    EXPECT_EQ(source.ipv4, VQUdpAddress::kLoopback);
    EXPECT_EQ(source.port, pair.sender.GetLocalPort());
    // The first receive consumed the datagram; an empty queue reports none, not an error.
    EXPECT_EQ(pair.receiver.ReceiveExact(got, sizeof got), VQUdpSocket::Receive::none);
}

TEST(UdpSocketTest, DatagramsOfAnyOtherSizeAreDroppedWholeAndTheNextOneStillArrives) {
    UdpPair pair;
    // A longer datagram would fill the buffer exactly if its length were not checked.
    for (size_t size : {size_t{0}, size_t{1}, size_t{99}, size_t{101}, size_t{1500}}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes(size, 0xAB);
        ASSERT_TRUE(pair.sender.SendTo(pair.to, bytes.data(), bytes.size()));
        std::vector<uint8_t> good(100, 0x11);
        ASSERT_TRUE(pair.sender.SendTo(pair.to, good.data(), good.size()));

        uint8_t got[100] = {};
        // The wrong-sized datagram was queued first. It costs one call and is removed entirely, so
        // the next call finds the good one and not leftover bytes.
        EXPECT_EQ(pair.receiver.ReceiveExact(got, sizeof got), VQUdpSocket::Receive::dropped);
        ASSERT_EQ(pair.receiver.ReceiveExact(got, sizeof got), VQUdpSocket::Receive::datagram);
        EXPECT_EQ(got[0], 0x11);
        EXPECT_EQ(got[99], 0x11);
    }
}

TEST(UdpSocketTest, AClosedSocketNeitherSendsNorReceives) {
    VQUdpSocket socket;
    uint8_t byte = 0;
    EXPECT_FALSE(socket.SendTo({VQUdpAddress::kLoopback, 9}, &byte, 1));
    EXPECT_EQ(socket.ReceiveExact(&byte, 1), VQUdpSocket::Receive::error);
    EXPECT_FALSE(socket.Bind(0));
    EXPECT_EQ(socket.GetLocalPort(), 0);
}

TEST(UdpSocketTest, ASecondSocketCannotTakeABoundPort) {
    VQUdpSocket first;
    ASSERT_TRUE(first.Open());
    ASSERT_TRUE(first.Bind(0));
    VQUdpSocket second;
    ASSERT_TRUE(second.Open());
    EXPECT_FALSE(second.Bind(first.GetLocalPort()));
}

TEST(UdpSocketTest, LocalAddressesAreLoopbackAndTheInterfacesOnly) {
    EXPECT_TRUE(VQUdpIsLocalAddress(VQUdpAddress::kLoopback));
    EXPECT_TRUE(VQUdpIsLocalAddress(0x7F000002u));
    EXPECT_FALSE(VQUdpIsLocalAddress(0xC0000201u));  // 192.0.2.1, a documentation address
    uint32_t parsed = 0;
    EXPECT_TRUE(VQUdpAddress::ParseIPv4("127.0.0.1", &parsed));
    EXPECT_EQ(parsed, VQUdpAddress::kLoopback);
    EXPECT_FALSE(VQUdpAddress::ParseIPv4("127.0.0", &parsed));
    EXPECT_EQ((VQUdpAddress{0x7F000001u, 8888}.ToString()), "127.0.0.1:8888");
}
