#include <gtest/gtest.h>

#include "live_test_support.h"

namespace {

class LivePresenterTest : public ::testing::Test {
protected:
    // A request arrives from an audience program.
    void Ask(uint16_t code, uint32_t pid, uint32_t value, uint16_t index, uint32_t from = kLiveTestAudienceHost) {
        auto bytes = LiveTestBytes(code, nullptr, pid, value, index);
        node.presenter.OnDatagram(bytes.data(), bytes.size(), {from, 40000});
    }
    std::vector<LiveTestDatagram> Answers() {
        std::vector<LiveTestDatagram> out;
        for (const auto& d : net.sent)
            if (d.Code() == VQLiveCode::kCount || d.Code() == VQLiveCode::kItem) out.push_back(d);
        return out;
    }

    LiveTestNet net;
    LiveTestPresenterNode node{net};
};

}  // namespace

// Without the mend the history grew only when the presenter heard its own echo, so a
// lost echo lost the point.
TEST_F(LivePresenterTest, RecordsEachPointWhenItSendsItAndEchoesAddNothing) {
    node.Reach(1);
    node.Reach(2);
    EXPECT_EQ(node.presenter.GetVisited(), (std::vector<VQUniqueID>{LiveTestPointID(1), LiveTestPointID(2)}));
    net.Deliver();  // the two echoes arrive on the presenter's own port
    EXPECT_EQ(node.presenter.GetVisited().size(), 2u);

    // A newly loaded presentation starts its history again with 100.
    node.sender.ResetLastCode();
    node.Reach(5);
    EXPECT_EQ(node.presenter.GetVisited(), (std::vector<VQUniqueID>{LiveTestPointID(5)}));
}

// Without the mend the count reply carried 0, so every waiting audience took it.
TEST_F(LivePresenterTest, ACountReplyNamesTheRequesterAndCarriesTheCurrentPoint) {
    node.Reach(1);
    node.Reach(2);
    node.Reach(3);
    net.sent.clear();
    Ask(VQLiveCode::kCount, 4242, 0, 0);
    auto answers = Answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].port, 8888);
    EXPECT_EQ(answers[0].Code(), VQLiveCode::kCount);
    EXPECT_EQ(answers[0].Value(), 4242u);
    EXPECT_EQ(answers[0].Index(), 3);
    EXPECT_EQ(answers[0].Point(), LiveTestPointID(3));
}

TEST_F(LivePresenterTest, AnEmptyHistoryLeavesTheCountRequestUnanswered) {
    Ask(VQLiveCode::kCount, 4242, 0, 0);
    EXPECT_TRUE(Answers().empty());
}

TEST_F(LivePresenterTest, ItemRequestsGetThePointAtTheIndexAndNullPastTheEnd) {
    node.Reach(7);
    node.Reach(8);
    struct Case {
        uint16_t index;
        VQUniqueID expected;
    };
    VQUniqueID none;
    none.SetNull();
    const Case cases[] = {{0, LiveTestPointID(7)}, {1, LiveTestPointID(8)}, {2, none}, {65535, none}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        net.sent.clear();
        Ask(VQLiveCode::kItem, 4242, 4242, c.index);
        auto answers = Answers();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].port, 8888);
        EXPECT_EQ(answers[0].Code(), VQLiveCode::kItem);
        EXPECT_EQ(answers[0].Index(), c.index);
        EXPECT_EQ(answers[0].Value(), 4242u);
        EXPECT_EQ(answers[0].Point(), c.expected);
    }
}

// An echo is this process's id from this machine; the same process id from another
// machine is another program and gets its answer.
TEST_F(LivePresenterTest, OwnProcessIdIsAnEchoOnlyFromALocalAddress) {
    node.Reach(1);
    net.sent.clear();
    Ask(VQLiveCode::kCount, 1000, 0, 0, kLiveTestPresenterHost);
    EXPECT_TRUE(Answers().empty());
    Ask(VQLiveCode::kCount, 1000, 0, 0, kLiveTestOtherHost);
    ASSERT_EQ(Answers().size(), 1u);
    EXPECT_EQ(Answers()[0].Value(), 1000u);
}

TEST_F(LivePresenterTest, DatagramsThatAreNoRequestsAreIgnored) {
    node.Reach(1);
    net.sent.clear();
    VQUniqueID point = LiveTestPointID(1);
    std::vector<std::vector<uint8_t>> ignored = {
        LiveTestBytes(VQLiveCode::kCount, &point, 77, 77, 1),  // somebody's reply
        LiveTestBytes(VQLiveCode::kItem, &point, 77, 77, 0),   // somebody's reply
        LiveTestBytes(VQLiveCode::kPoint, &point, 77, 0, 0),   // another presenter's point
        LiveTestBytes(VQLiveCode::kClosed, nullptr, 77, 0, 0),
    };
    auto shortRequest = LiveTestBytes(VQLiveCode::kCount, nullptr, 77, 0, 0);
    shortRequest.pop_back();
    ignored.push_back(shortRequest);
    auto otherPresentation = LiveTestBytes(VQLiveCode::kCount, nullptr, 77, 0, 0);
    otherPresentation[20] ^= 0xFF;
    ignored.push_back(otherPresentation);
    for (const auto& bytes : ignored) node.presenter.OnDatagram(bytes.data(), bytes.size(), {kLiveTestOtherHost, 1});
    EXPECT_TRUE(net.sent.empty());
    EXPECT_EQ(node.presenter.GetVisited().size(), 1u);
}

TEST_F(LivePresenterTest, ClosingTellsTheAudiencePort) {
    node.presenter.Close();
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].port, 8888);
    EXPECT_EQ(net.sent[0].Code(), VQLiveCode::kClosed);
    EXPECT_TRUE(net.sent[0].Point().IsNull());
}

// Without the mend any well-formed datagram with the right code was answered: a count
// request for another program or with an index, an item request for somebody else's process, and
// requests from addresses no program has.
TEST_F(LivePresenterTest, OnlyRequestsTheProtocolAllowsAreAnswered) {
    node.Reach(1);
    net.sent.clear();
    struct Case {
        const char* what;
        uint16_t code;
        uint32_t pid, value;
        uint16_t index;
        VQUdpAddress from;
    } cases[] = {
        {"count request for another process", VQLiveCode::kCount, 77, 78, 0, {kLiveTestAudienceHost, 40000}},
        {"count request with an index", VQLiveCode::kCount, 77, 0, 3, {kLiveTestAudienceHost, 40000}},
        {"item request for another process", VQLiveCode::kItem, 77, 78, 0, {kLiveTestAudienceHost, 40000}},
        {"request of process 0", VQLiveCode::kItem, 0, 0, 0, {kLiveTestAudienceHost, 40000}},
        {"from the unspecified address", VQLiveCode::kCount, 77, 0, 0, {0, 40000}},
        {"from the broadcast address", VQLiveCode::kCount, 77, 0, 0, {VQUdpAddress::kBroadcast, 40000}},
        {"from a multicast address", VQLiveCode::kCount, 77, 0, 0, {0xE0000001u, 40000}},
        {"from port 0", VQLiveCode::kCount, 77, 0, 0, {kLiveTestAudienceHost, 0}},
    };
    for (const Case& c : cases) {
        auto bytes = LiveTestBytes(c.code, nullptr, c.pid, c.value, c.index);
        node.presenter.OnDatagram(bytes.data(), bytes.size(), c.from);
        EXPECT_TRUE(Answers().empty()) << c.what;
    }
}

// Without the mend every request was answered at once, each answer a broadcast: a flood
// of forged requests (11,600 a second) became as many broadcasts.
TEST_F(LivePresenterTest, RepliesStayWithinTheBudgetHoweverManyRequestsArrive) {
    node.Reach(1);
    net.sent.clear();
    // One address asking without pause gets its own share and no more.
    for (int i = 0; i < 1000; ++i) Ask(VQLiveCode::kCount, 4242, 0, 0);
    EXPECT_EQ(Answers().size(), size_t(VQLiveReplyBudget::kSourceBurst));
    // Forged requests from ever new addresses get the share of all of them together.
    node.clock.AdvanceMilliseconds(1000);
    net.sent.clear();
    for (uint32_t i = 0; i < 10000; ++i) Ask(VQLiveCode::kItem, 5000 + i, 5000 + i, 0, 0x0A010000u + i);
    EXPECT_EQ(Answers().size(), size_t(VQLiveReplyBudget::kBurst));
    // The budget comes back with time: a second later an audience is answered again.
    node.clock.AdvanceMilliseconds(1000);
    net.sent.clear();
    Ask(VQLiveCode::kCount, 4242, 0, 0);
    EXPECT_EQ(Answers().size(), 1u);
    // Over ten seconds of flood, the broadcasts keep to the steady rate.
    net.sent.clear();
    for (int second = 0; second < 10; ++second) {
        for (uint32_t i = 0; i < 1000; ++i) Ask(VQLiveCode::kCount, 9000 + i, 0, 0, 0x0A020000u + i);
        node.clock.AdvanceMilliseconds(1000);
    }
    EXPECT_LE(Answers().size(), size_t(10 * VQLiveReplyBudget::kPerSecond));
}
