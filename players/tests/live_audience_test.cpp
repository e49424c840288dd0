#include <gtest/gtest.h>

#include "live_test_support.h"

namespace {

constexpr uint32_t kLiveAudiencePid = 2000;

class LiveAudienceTest : public ::testing::Test {
protected:
    // A datagram from the presenter's program arrives.
    void Hear(uint16_t code, const VQUniqueID* point, uint32_t value, uint16_t index) {
        auto bytes = LiveTestBytes(code, point, 1000, value, index);
        node.audience.OnDatagram(bytes.data(), bytes.size(), {kLiveTestPresenterHost, 40000});
    }
    void HearPoint(uint16_t code, uint32_t n, uint32_t value, uint16_t index) {
        VQUniqueID point = LiveTestPointID(n);
        Hear(code, &point, value, index);
    }
    void Advance(int64_t ms) {
        clock.AdvanceMilliseconds(ms);
        node.audience.Tick();
    }
    std::vector<LiveTestDatagram> Requests(uint16_t code) { return net.SentWithCode(code); }
    std::vector<VQUniqueID> Points(std::initializer_list<uint32_t> ns) {
        std::vector<VQUniqueID> out;
        for (uint32_t n : ns) out.push_back(LiveTestPointID(n));
        return out;
    }

    VQManualTimerClock clock;
    LiveTestNet net;
    LiveTestAudienceNode node{net, clock, kLiveAudiencePid};
    LiveTestTakeAway& takeAway = node.takeAway;
    VQLiveAudience& audience = node.audience;
};

}  // namespace

TEST_F(LiveAudienceTest, WaitingAsksForTheCountEveryTwoSeconds) {
    audience.Start();
    EXPECT_EQ(audience.GetState(), VQLiveAudience::State::waiting);
    ASSERT_EQ(Requests(VQLiveCode::kCount).size(), 1u);
    EXPECT_EQ(Requests(VQLiveCode::kCount)[0].port, 8889);
    EXPECT_TRUE(Requests(VQLiveCode::kCount)[0].Point().IsNull());
    Advance(1999);
    EXPECT_EQ(Requests(VQLiveCode::kCount).size(), 1u);
    Advance(1);
    EXPECT_EQ(Requests(VQLiveCode::kCount).size(), 2u);
    Advance(2000);
    EXPECT_EQ(Requests(VQLiveCode::kCount).size(), 3u);
}

TEST_F(LiveAudienceTest, JoiningWithoutHistoryAndOnePointFollowsAtOnce) {
    audience.Start();
    HearPoint(VQLiveCode::kCount, 4, kLiveAudiencePid, 1);
    EXPECT_EQ(audience.GetState(), VQLiveAudience::State::following);
    EXPECT_EQ(takeAway.snapshots, Points({4}));
    EXPECT_EQ(takeAway.flags, VQLiveTakeAwayFlag::kHistory | VQLiveTakeAwayFlag::kLive | VQLiveTakeAwayFlag::kFollowing);
    EXPECT_EQ(takeAway.questions, 0);
    Advance(10000);  // no more count requests once answered
    EXPECT_EQ(Requests(VQLiveCode::kCount).size(), 1u);

    HearPoint(VQLiveCode::kPoint, 5, 0, 0);
    HearPoint(VQLiveCode::kPoint, 99, 0, 0);  // not in this take-away's chain
    EXPECT_EQ(takeAway.snapshots, Points({4, 5}));
}

// Without the mend every waiting audience took every count reply, and one that already
// held a history was asked its question once per reply, stacked.
TEST_F(LiveAudienceTest, OnlyCountRepliesForThisAudienceWhileWaitingAreTaken) {
    takeAway.flags = VQLiveTakeAwayFlag::kHistory;
    takeAway.snapshots = Points({1});
    HearPoint(VQLiveCode::kCount, 2, kLiveAudiencePid, 1);  // not started: not waiting yet
    EXPECT_EQ(takeAway.questions, 0);
    audience.Start();
    HearPoint(VQLiveCode::kCount, 2, 7777, 1);  // another audience's reply
    EXPECT_EQ(takeAway.questions, 0);
    EXPECT_EQ(audience.GetState(), VQLiveAudience::State::waiting);

    HearPoint(VQLiveCode::kCount, 2, 0, 1);  // a presenter that names nobody
    EXPECT_EQ(audience.GetState(), VQLiveAudience::State::asking);
    EXPECT_EQ(takeAway.questions, 1);
    HearPoint(VQLiveCode::kCount, 3, kLiveAudiencePid, 2);  // while the question is open
    HearPoint(VQLiveCode::kPoint, 3, 0, 0);
    EXPECT_EQ(takeAway.questions, 1);
    EXPECT_EQ(takeAway.snapshots, Points({1}));

    audience.AnswerHistoryQuestion(true);  // append
    EXPECT_EQ(takeAway.resets, 0);
    EXPECT_EQ(takeAway.snapshots, Points({1, 2}));
    EXPECT_EQ(audience.GetState(), VQLiveAudience::State::following);
    audience.AnswerHistoryQuestion(false);  // no question open: nothing happens
    EXPECT_EQ(takeAway.resets, 0);
    HearPoint(VQLiveCode::kCount, 3, kLiveAudiencePid, 2);  // following: no question again
    EXPECT_EQ(takeAway.questions, 1);
}

// A count reply's point is checked against the chain like any other point.
TEST_F(LiveAudienceTest, ACountReplyWithAPointOutsideTheChainAddsNothing) {
    audience.Start();
    HearPoint(VQLiveCode::kCount, 99, kLiveAudiencePid, 1);
    EXPECT_EQ(audience.GetState(), VQLiveAudience::State::following);
    EXPECT_TRUE(takeAway.snapshots.empty());
    EXPECT_EQ(takeAway.shown, 1);
}

TEST_F(LiveAudienceTest, ResettingFetchesTheHistoryItemByItem) {
    takeAway.flags = VQLiveTakeAwayFlag::kHistory;
    takeAway.snapshots = Points({9});
    audience.Start();
    HearPoint(VQLiveCode::kCount, 3, kLiveAudiencePid, 3);
    audience.AnswerHistoryQuestion(false);
    EXPECT_EQ(takeAway.resets, 1);
    EXPECT_TRUE(takeAway.snapshots.empty());
    ASSERT_EQ(audience.GetState(), VQLiveAudience::State::transferring);

    for (uint16_t i = 0; i < 3; ++i) {
        auto items = Requests(VQLiveCode::kItem);
        ASSERT_EQ(items.size(), i + 1u);
        EXPECT_EQ(items.back().Index(), i);
        EXPECT_EQ(items.back().Value(), kLiveAudiencePid);
        EXPECT_EQ(items.back().port, 8889);
        // The second item is not in the chain and is skipped.
        HearPoint(VQLiveCode::kItem, i == 1 ? 99 : i + 1, kLiveAudiencePid, i);
    }
    // The 101 datagrams of a transfer under way wait for the transfer.
    HearPoint(VQLiveCode::kPoint, 5, 0, 0);
    Hear(VQLiveCode::kItem, nullptr, kLiveAudiencePid, 3);  // past the end: done
    EXPECT_EQ(audience.GetState(), VQLiveAudience::State::following);
    EXPECT_EQ(audience.GetRequestIndex(), -1);
    EXPECT_EQ(takeAway.snapshots, Points({1, 3}));
    EXPECT_GE(takeAway.shown, 1);
}

TEST_F(LiveAudienceTest, StaleAndForeignItemRepliesAreIgnored) {
    audience.Start();
    HearPoint(VQLiveCode::kCount, 2, kLiveAudiencePid, 2);
    HearPoint(VQLiveCode::kItem, 1, 7777, 0);              // another audience's transfer
    HearPoint(VQLiveCode::kItem, 2, kLiveAudiencePid, 1);  // not the index asked for
    EXPECT_TRUE(takeAway.snapshots.empty());
    HearPoint(VQLiveCode::kItem, 1, kLiveAudiencePid, 0);
    HearPoint(VQLiveCode::kItem, 1, kLiveAudiencePid, 0);  // the same answer again, late
    EXPECT_EQ(takeAway.snapshots, Points({1}));
    EXPECT_EQ(audience.GetRequestIndex(), 1);
}

// Without the mend a lost item request or reply stopped the transfer for good.
TEST_F(LiveAudienceTest, ALostItemIsAskedForAgainAfterTheTimeout) {
    audience.Start();
    HearPoint(VQLiveCode::kCount, 2, kLiveAudiencePid, 2);
    ASSERT_EQ(Requests(VQLiveCode::kItem).size(), 1u);
    Advance(VQLiveAudience::kItemTimeoutMs - 1);
    EXPECT_EQ(Requests(VQLiveCode::kItem).size(), 1u);
    Advance(1);
    ASSERT_EQ(Requests(VQLiveCode::kItem).size(), 2u);
    EXPECT_EQ(Requests(VQLiveCode::kItem)[1].Index(), 0);
    HearPoint(VQLiveCode::kItem, 1, kLiveAudiencePid, 0);
    EXPECT_EQ(Requests(VQLiveCode::kItem).back().Index(), 1);
    // The next item gets its own full set of tries.
    Advance(VQLiveAudience::kItemTimeoutMs);
    EXPECT_EQ(Requests(VQLiveCode::kItem).size(), 4u);
    HearPoint(VQLiveCode::kItem, 2, kLiveAudiencePid, 1);
    Hear(VQLiveCode::kItem, nullptr, kLiveAudiencePid, 2);
    EXPECT_EQ(takeAway.snapshots, Points({1, 2}));
    EXPECT_EQ(audience.GetState(), VQLiveAudience::State::following);
}

TEST_F(LiveAudienceTest, AnUnansweredTransferGivesUpAfterItsTriesAndFollows) {
    audience.Start();
    HearPoint(VQLiveCode::kCount, 2, kLiveAudiencePid, 5);
    HearPoint(VQLiveCode::kItem, 1, kLiveAudiencePid, 0);
    for (int i = 0; i < 20; ++i) Advance(VQLiveAudience::kItemTimeoutMs);
    auto items = Requests(VQLiveCode::kItem);
    EXPECT_EQ(items.size(), 1u + VQLiveAudience::kItemTries);
    EXPECT_EQ(items.back().Index(), 1);
    EXPECT_EQ(audience.GetState(), VQLiveAudience::State::following);
    EXPECT_EQ(audience.GetRequestIndex(), -1);
    EXPECT_EQ(audience.GetNextDueNanoseconds(), -1);
    EXPECT_EQ(takeAway.snapshots, Points({1}));
    HearPoint(VQLiveCode::kPoint, 6, 0, 0);  // and follows from here
    EXPECT_EQ(takeAway.snapshots, Points({1, 6}));
}

TEST_F(LiveAudienceTest, ThePresenterClosingSendsTheAudienceBackToWaiting) {
    audience.Start();
    HearPoint(VQLiveCode::kCount, 2, kLiveAudiencePid, 1);
    Hear(VQLiveCode::kClosed, nullptr, 0, 0);
    EXPECT_EQ(audience.GetState(), VQLiveAudience::State::waiting);
    EXPECT_EQ(takeAway.flags, VQLiveTakeAwayFlag::kHistory | VQLiveTakeAwayFlag::kPresenterClosed);
    HearPoint(VQLiveCode::kPoint, 3, 0, 0);  // not following any more
    EXPECT_EQ(takeAway.snapshots, Points({2}));
    Advance(2000);
    EXPECT_EQ(Requests(VQLiveCode::kCount).size(), 2u);
    // The presenter comes back: this take-away holds a history now.
    HearPoint(VQLiveCode::kCount, 4, kLiveAudiencePid, 1);
    EXPECT_EQ(takeAway.questions, 1);
}

TEST_F(LiveAudienceTest, AClosingWhileTheQuestionIsOpenTakesEffectAfterTheAnswer) {
    takeAway.flags = VQLiveTakeAwayFlag::kHistory;
    audience.Start();
    HearPoint(VQLiveCode::kCount, 2, kLiveAudiencePid, 3);
    Hear(VQLiveCode::kClosed, nullptr, 0, 0);
    EXPECT_EQ(audience.GetState(), VQLiveAudience::State::asking);
    audience.AnswerHistoryQuestion(true);
    EXPECT_EQ(audience.GetState(), VQLiveAudience::State::waiting);
    EXPECT_TRUE(takeAway.flags & VQLiveTakeAwayFlag::kPresenterClosed);
    EXPECT_FALSE(takeAway.flags & VQLiveTakeAwayFlag::kFollowing);
}

TEST_F(LiveAudienceTest, MalformedAndForeignDatagramsChangeNothing) {
    audience.Start();
    VQUniqueID point = LiveTestPointID(1);
    std::vector<std::vector<uint8_t>> ignored;
    auto reply = LiveTestBytes(VQLiveCode::kCount, &point, 1000, kLiveAudiencePid, 1);
    auto longer = reply;
    longer.push_back(0);
    ignored.push_back(longer);
    ignored.push_back({reply.begin(), reply.end() - 1});
    auto version = reply;
    version[0] = 2;
    ignored.push_back(version);
    auto code = reply;
    code[2] = 103;
    ignored.push_back(code);
    auto reserved = reply;
    reserved[80] = 1;
    ignored.push_back(reserved);
    auto other = reply;
    other[14] ^= 1;
    ignored.push_back(other);
    for (const auto& bytes : ignored) audience.OnDatagram(bytes.data(), bytes.size(), {kLiveTestPresenterHost, 1});
    // Its own process id from its own machine: an echo, not a presenter.
    auto echo = LiveTestBytes(VQLiveCode::kCount, &point, kLiveAudiencePid, kLiveAudiencePid, 1);
    audience.OnDatagram(echo.data(), echo.size(), {kLiveTestAudienceHost, 1});
    EXPECT_EQ(audience.GetState(), VQLiveAudience::State::waiting);
    EXPECT_TRUE(takeAway.snapshots.empty());
    EXPECT_EQ(takeAway.flags, 0u);
}

// Without the mend a take-away without a history reset itself on the first count reply,
// whoever sent it, and the notes its audience had typed went with its snapshots.
TEST_F(LiveAudienceTest, NotesTypedBeforeTheFirstJoinAreNotDeletedWithoutTheUsersAnswer) {
    takeAway.snapshots = Points({1});
    takeAway.audienceNotes = true;
    audience.Start();
    // Any program can send this reply: it names this audience, whose id its requests carry.
    auto forged = LiveTestBytes(VQLiveCode::kCount, nullptr, 31337, kLiveAudiencePid, 3);
    audience.OnDatagram(forged.data(), forged.size(), {kLiveTestOtherHost, 5000});
    EXPECT_EQ(audience.GetState(), VQLiveAudience::State::asking);
    EXPECT_EQ(takeAway.questions, 1);
    EXPECT_EQ(takeAway.resets, 0);
    EXPECT_EQ(takeAway.snapshots, Points({1}));
    audience.AnswerHistoryQuestion(true);
    EXPECT_EQ(takeAway.resets, 0);
    EXPECT_EQ(takeAway.snapshots, Points({1}));

    // With nothing the audience made, the first join takes the presenter's history.
    LiveTestAudienceNode fresh{net, clock, kLiveAudiencePid + 1};
    fresh.takeAway.snapshots = Points({1});
    fresh.audience.Start();
    auto reply = LiveTestBytes(VQLiveCode::kCount, nullptr, 1000, kLiveAudiencePid + 1, 3);
    fresh.audience.OnDatagram(reply.data(), reply.size(), {kLiveTestPresenterHost, 40000});
    EXPECT_EQ(fresh.takeAway.questions, 0);
    EXPECT_EQ(fresh.takeAway.resets, 1);
    EXPECT_EQ(fresh.audience.GetState(), VQLiveAudience::State::transferring);
}

// Without the mend items, points and the closing datagram were taken from any sender: a
// program that was not the presenter could fill the take-away or end its session.
TEST_F(LiveAudienceTest, OnlyThePresenterOfTheSessionMovesTheAudience) {
    audience.Start();
    HearPoint(VQLiveCode::kCount, 2, kLiveAudiencePid, 1);  // the presenter: process 1000
    ASSERT_EQ(audience.GetState(), VQLiveAudience::State::following);
    const VQUniqueID three = LiveTestPointID(3);
    struct Source {
        const char* what;
        uint32_t sender;
        VQUdpAddress from;
    } strangers[] = {
        {"its process id from another machine", 1000, {kLiveTestOtherHost, 40000}},
        {"another process on its machine", 1001, {kLiveTestPresenterHost, 40000}},
        {"from the broadcast address", 1000, {VQUdpAddress::kBroadcast, 40000}},
        {"from port 0", 1000, {kLiveTestPresenterHost, 0}},
    };
    for (const Source& s : strangers) {
        SCOPED_TRACE(s.what);
        auto point = LiveTestBytes(VQLiveCode::kPoint, &three, s.sender, 0, 0);
        auto closing = LiveTestBytes(VQLiveCode::kClosed, nullptr, s.sender, 0, 0);
        audience.OnDatagram(point.data(), point.size(), s.from);
        audience.OnDatagram(closing.data(), closing.size(), s.from);
        EXPECT_EQ(takeAway.snapshots, Points({2}));
        EXPECT_EQ(audience.GetState(), VQLiveAudience::State::following);
    }
    HearPoint(VQLiveCode::kPoint, 3, 0, 0);
    EXPECT_EQ(takeAway.snapshots, Points({2, 3}));
    Hear(VQLiveCode::kClosed, nullptr, 0, 0);
    EXPECT_EQ(audience.GetState(), VQLiveAudience::State::waiting);
}

// Without the mend a presenter (or a program that took its place) could add snapshots
// without end: 3,875 in two minutes went into a take-away's saved record.
TEST_F(LiveAudienceTest, OneSessionAddsAtMostItsShareOfSnapshots) {
    audience.Start();
    HearPoint(VQLiveCode::kCount, 1, kLiveAudiencePid, 1);
    for (int i = 0; i < 2 * VQLiveAudience::kMaxSessionSnapshots; ++i) HearPoint(VQLiveCode::kPoint, 2 + i % 2, 0, 0);
    EXPECT_EQ(takeAway.snapshots.size(), size_t(VQLiveAudience::kMaxSessionSnapshots));

    // A transfer stops at the share too, however long the presenter's history says it is.
    LiveTestAudienceNode other{net, clock, kLiveAudiencePid + 1};
    other.audience.Start();
    auto count = LiveTestBytes(VQLiveCode::kCount, nullptr, 1000, kLiveAudiencePid + 1, 0xFFFF);
    other.audience.OnDatagram(count.data(), count.size(), {kLiveTestPresenterHost, 40000});
    for (uint16_t i = 0; other.audience.GetState() == VQLiveAudience::State::transferring && i < 0xFFFF; ++i) {
        VQUniqueID point = LiveTestPointID(1 + i % 20);
        auto item = LiveTestBytes(VQLiveCode::kItem, &point, 1000, kLiveAudiencePid + 1, i);
        other.audience.OnDatagram(item.data(), item.size(), {kLiveTestPresenterHost, 40000});
    }
    EXPECT_EQ(other.audience.GetState(), VQLiveAudience::State::following);
    EXPECT_EQ(other.takeAway.snapshots.size(), size_t(VQLiveAudience::kMaxSessionSnapshots));
}
