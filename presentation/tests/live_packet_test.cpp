/*
 * Checks the byte layout of a live datagram and the rules for accepting one. Packets are filled
 * with Set, then copied out as raw bytes and compared with literal values, or handed to Parse on a
 * second packet. Most refusal cases take one good datagram and change a single thing, so that each
 * result code can be tied to its cause. The packet here becomes valid through Set or a successful
 * Parse, and a failed Parse takes that away again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "presentation/live/VQLivePacket.h"

namespace {

// Consecutive values make a shifted or shortened copy visible: seed 0x10 gives 0x10 to 0x27 and
// seed 0x80 gives 0x80 to 0x97, so the two ids share no byte.
VQUniqueID LiveTestID(uint8_t seed) {
    uint8_t bytes[24];
    for (int i = 0; i < 24; ++i) bytes[i] = static_cast<uint8_t>(seed + i);
    VQUniqueID id;
    id.SetBytes(bytes, 24);
    return id;
}

VQUniqueID LiveTestNull() {
    VQUniqueID id;
    id.SetNull();
    return id;
}

std::vector<uint8_t> LiveBytes(const VQLivePacket& packet) {
    // The two pointers pick the vector's range constructor, so this is a copy that can be patched
    // without touching the packet.
    return {packet.GetBytes(), packet.GetBytes() + VQLivePacket::kSize};
}

}  // namespace

TEST(LivePacketTest, APointDatagramHasTheFixedLayout) {
    VQUniqueID presentation = LiveTestID(0x10);
    VQUniqueID point = LiveTestID(0x80);
    VQLivePacket packet(presentation, 0x04030201u);
    // The constructor only takes the presentation and the sender; without a code the packet is not
    // yet valid.
    EXPECT_FALSE(packet.IsValid());
    packet.Set(VQLiveCode::kPoint, point, 0);
    ASSERT_TRUE(packet.IsValid());

    std::vector<uint8_t> bytes = LiveBytes(packet);
    // Version 1 and code 101 (0x65) take two bytes each, low byte first. The sender 0x04030201
    // follows as 01 02 03 04, then four bytes of value and two of index, all zero.
    const std::vector<uint8_t> head = {0x01, 0x00, 0x65, 0x00, 0x01, 0x02, 0x03, 0x04, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 14), head);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(bytes[14 + i], 0x10 + i);
        EXPECT_EQ(bytes[46 + i], 0x80 + i);
    }
    // The gaps after the two ids must go out as zeros, because Parse refuses a datagram with a
    // reserved byte set.
    for (int i = 38; i < 46; ++i) EXPECT_EQ(bytes[i], 0) << i;
    for (int i = 70; i < 100; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST(LivePacketTest, ValueAndIndexAreLittleEndianAtEightAndTwelve) {
    VQLivePacket packet(LiveTestID(1), 7);
    // Every byte of the value and the index differs, so a swapped order cannot pass: 0x0102 has to
    // appear as 02 01.
    packet.Set(VQLiveCode::kItem, LiveTestID(2), 0xA1B2C3D4u, 0x0102);
    std::vector<uint8_t> bytes = LiveBytes(packet);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 2, bytes.begin() + 14),
              (std::vector<uint8_t>{0x69, 0x00, 7, 0, 0, 0, 0xD4, 0xC3, 0xB2, 0xA1, 0x02, 0x01}));
}

TEST(LivePacketTest, EveryCodeSurvivesTheRoundTrip) {
    VQUniqueID presentation = LiveTestID(0x20);
    struct Case {
        uint16_t code;
        bool withPoint;
        uint32_t value;
        uint16_t index;
    };
    // Count and item codes are legal with or without a point, the two point codes need one and the
    // closing code must have none. 65535 is the largest index that fits the field.
    const Case cases[] = {
        {VQLiveCode::kFirstPoint, true, 0, 0}, {VQLiveCode::kPoint, true, 0, 0},    {VQLiveCode::kClosed, false, 0, 0},
        {VQLiveCode::kCount, false, 0, 0},     {VQLiveCode::kCount, true, 4242, 9}, {VQLiveCode::kItem, false, 77, 3},
        {VQLiveCode::kItem, true, 77, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        VQLivePacket sent(presentation, 4321);
        if (c.withPoint)
            sent.Set(c.code, LiveTestID(0x90), c.value, c.index);
        else
            sent.Set(c.code, c.value, c.index);
        // The receiver starts with sender 1, so reading back 4321 proves that Parse took the
        // sender from the datagram.
        VQLivePacket received(presentation, 1);
        ASSERT_EQ(received.Parse(sent.GetBytes(), VQLivePacket::kSize), VQLiveParse::kValid);
        EXPECT_TRUE(received.IsValid());
        EXPECT_EQ(received.GetCode(), c.code);
        EXPECT_EQ(received.GetSender(), 4321u);
        EXPECT_EQ(received.GetValue(), c.value);
        EXPECT_EQ(received.GetIndex(), c.index);
        EXPECT_EQ(received.GetPointID(), c.withPoint ? LiveTestID(0x90) : LiveTestNull());
    }
}

TEST(LivePacketTest, BadDatagramsAreRefusedWithTheirReason) {
    VQUniqueID presentation = LiveTestID(0x30);
    VQLivePacket good(presentation, 99);
    good.Set(VQLiveCode::kPoint, LiveTestID(0x50), 0);
    const std::vector<uint8_t> base = LiveBytes(good);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int result;
    };
    auto with = [&](size_t offset, uint8_t value) {
        std::vector<uint8_t> b = base;
        b[offset] = value;
        return b;
    };
    // Building through Set keeps the rest of the datagram well formed, which leaves the pairing of
    // code and point as the only thing to refuse.
    auto withCode = [&](uint16_t code, bool point) {
        VQLivePacket p(presentation, 99);
        if (point)
            p.Set(code, LiveTestID(0x50), 0);
        else
            p.Set(code, 0);
        return LiveBytes(p);
    };
    std::vector<uint8_t> longer = base;
    longer.push_back(0);
    // The high bytes count too: a 1 in byte 3 turns code 101 into 357, which a reader of the low
    // byte alone would accept. Offset 14 + 23 is the last byte of the presentation id, so a
    // comparison that stops early would miss the change.
    const Case cases[] = {
        {"good", base, VQLiveParse::kValid},
        {"empty", {}, VQLiveParse::kMalformed},
        {"one byte short", std::vector<uint8_t>(base.begin(), base.end() - 1), VQLiveParse::kMalformed},
        {"one byte long", longer, VQLiveParse::kMalformed},
        {"version 0", with(0, 0), VQLiveParse::kBadVersion},
        {"version 257", with(1, 1), VQLiveParse::kBadVersion},
        {"code 103, unused", with(2, 103), VQLiveParse::kMalformed},
        {"code 0", with(2, 0), VQLiveParse::kMalformed},
        {"code 101 + 256", with(3, 1), VQLiveParse::kMalformed},
        {"reserved byte 38", with(38, 1), VQLiveParse::kMalformed},
        {"reserved byte 45", with(45, 1), VQLiveParse::kMalformed},
        {"reserved byte 70", with(70, 1), VQLiveParse::kMalformed},
        {"reserved byte 99", with(99, 0x80), VQLiveParse::kMalformed},
        {"another presentation", with(14 + 23, 0xEE), VQLiveParse::kOtherPresentation},
        {"a point datagram without a point", withCode(VQLiveCode::kPoint, false), VQLiveParse::kMalformed},
        {"a first-point datagram without a point", withCode(VQLiveCode::kFirstPoint, false), VQLiveParse::kMalformed},
        {"a closing datagram with a point", withCode(VQLiveCode::kClosed, true), VQLiveParse::kMalformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh packet for each case keeps an earlier result from hiding a later one.
        VQLivePacket packet(presentation, 1);
        EXPECT_EQ(packet.Parse(c.bytes.data(), c.bytes.size()), c.result);
        EXPECT_EQ(packet.IsValid(), c.result == VQLiveParse::kValid);
        if (c.result != VQLiveParse::kValid) {
            EXPECT_TRUE(packet.GetPointID().IsNull());
        }
    }
}

TEST(LivePacketTest, AFailedParseLeavesNoValidPacketBehind) {
    VQUniqueID presentation = LiveTestID(0x40);
    VQLivePacket sent(presentation, 5);
    sent.Set(VQLiveCode::kPoint, LiveTestID(0x60), 0);
    VQLivePacket packet(presentation, 1);
    ASSERT_EQ(packet.Parse(sent.GetBytes(), VQLivePacket::kSize), VQLiveParse::kValid);
    std::vector<uint8_t> bad = LiveBytes(sent);
    // Only the version changes; the rest is the datagram that was just accepted, so the same
    // packet object must drop the state it held.
    bad[0] = 2;
    EXPECT_EQ(packet.Parse(bad.data(), bad.size()), VQLiveParse::kBadVersion);
    EXPECT_FALSE(packet.IsValid());
    EXPECT_TRUE(packet.GetPointID().IsNull());
    // A null pointer is refused even when the size given is the right one.
    EXPECT_EQ(packet.Parse(nullptr, VQLivePacket::kSize), VQLiveParse::kMalformed);
}
