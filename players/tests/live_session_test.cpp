/*
 * Runs presenters and audiences against each other from joining to following, in two tests on the
 * simulated network and one over sockets. Points the presenter sends build its history; a starting
 * audience asks for the count, fetches the items one by one and then follows new points. Nothing
 * arrives until the test calls Deliver or pump, so each step is a send followed by a delivery, and
 * the checks come after that.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "live_test_support.h"
#include "players/live/VQLiveListener.h"

// Presenter and audiences together on the simulated network.
TEST(LiveSessionTest, AnAudienceJoinsMidShowRecoversADroppedItemAndFollows) {
    VQManualTimerClock clock;
    LiveTestNet net;
    LiveTestPresenterNode presenter(net);
    LiveTestAudienceNode audience(net, clock, 2000);
    presenter.Reach(1);
    presenter.Reach(2);
    presenter.Reach(3);
    // Empties the queue before the audience starts, so the snapshots checked below come from item
    // replies and not from these three broadcasts.
    net.Deliver();

    // The first reply to the second item request is lost on the way.
    bool dropped = false;
    // Requests and replies share the item code; the port tells them apart, so only the reply is
    // lost. Indexes count from 0, which makes index 1 the second item. The assignment is also the
    // return value: the first match is dropped, and a repeated reply passes.
    net.drop = [&](const LiveTestDatagram& d) {
        if (!dropped && d.Code() == VQLiveCode::kItem && d.port == 8888 && d.Index() == 1) return dropped = true;
        return false;
    };
    audience.audience.Start();
    net.Deliver();
    EXPECT_TRUE(dropped);
    // The queue is empty but item 1 never came, so the audience is stuck in the transfer until
    // time passes. The manual clock moves only when told, and it takes a Tick after that to act on
    // the timeout.
    EXPECT_EQ(audience.audience.GetState(), VQLiveAudience::State::transferring);
    clock.AdvanceMilliseconds(VQLiveAudience::kItemTimeoutMs);
    audience.audience.Tick();
    net.Deliver();
    EXPECT_EQ(audience.audience.GetState(), VQLiveAudience::State::following);
    EXPECT_EQ(audience.takeAway.snapshots,
              (std::vector<VQUniqueID>{LiveTestPointID(1), LiveTestPointID(2), LiveTestPointID(3)}));

    presenter.Reach(4);
    net.Deliver();
    EXPECT_EQ(audience.takeAway.snapshots.back(), LiveTestPointID(4));
    // Closing sends a datagram too, so the audience changes state only at the next Deliver.
    presenter.presenter.Close();
    net.Deliver();
    EXPECT_EQ(audience.audience.GetState(), VQLiveAudience::State::waiting);
}

// Two audiences joining one after the other: each takes only the answers to its own
// questions, and the one already following is not asked anything again.
TEST(LiveSessionTest, TwoAudiencesJoiningOneAfterTheOtherDoNotTakeEachOthersAnswers) {
    VQManualTimerClock clock;
    LiveTestNet net;
    LiveTestPresenterNode presenter(net);
    // Both audiences listen on the same port, so the network hands every reply to both. Only the
    // process id carried in a reply tells them whose it is, hence 2001 and 2002.
    LiveTestAudienceNode first(net, clock, 2001, kLiveTestAudienceHost);
    LiveTestAudienceNode second(net, clock, 2002, kLiveTestOtherHost);
    // With this flag both audiences ask the history question on joining, which lets the test
    // answer one while the other is still waiting.
    first.takeAway.flags = second.takeAway.flags = VQLiveTakeAwayFlag::kHistory;
    presenter.Reach(1);
    presenter.Reach(2);
    net.Deliver();

    first.audience.Start();
    second.audience.Start();
    net.Deliver();
    EXPECT_EQ(first.takeAway.questions, 1);
    EXPECT_EQ(second.takeAway.questions, 1);
    first.audience.AnswerHistoryQuestion(false);
    net.Deliver();
    EXPECT_EQ(first.takeAway.snapshots, (std::vector<VQUniqueID>{LiveTestPointID(1), LiveTestPointID(2)}));
    second.audience.AnswerHistoryQuestion(false);
    net.Deliver();
    // The first audience's list is read again here, after the second transfer. Had it taken any of
    // the second's replies, the lists would differ.
    EXPECT_EQ(second.takeAway.snapshots, first.takeAway.snapshots);
    EXPECT_EQ(first.takeAway.questions, 1);
    EXPECT_EQ(second.takeAway.questions, 1);

    for (auto* node : {&first, &second}) {
        EXPECT_EQ(node->audience.GetState(), VQLiveAudience::State::following);
        for (const auto& d : net.SentWithCode(VQLiveCode::kCount)) {
            if (d.port == 8888) {
                EXPECT_TRUE(d.Value() == 2001 || d.Value() == 2002);
            }
        }
    }
}

// The same over real sockets on the loopback address, with ports the system picks.
TEST(LiveSessionTest, PresenterAndAudienceOverLoopbackSockets) {
    VQLiveListener presenterSocket, audienceSocket;
    ASSERT_TRUE(presenterSocket.Open(0));
    ASSERT_TRUE(audienceSocket.Open(0));
    VQLiveListener taken;
    // The port is already held by audienceSocket, so a second listener must be refused, not share
    // it.
    EXPECT_FALSE(taken.Open(audienceSocket.GetPort()));

    VQLiveSettings presenterSettings, audienceSettings;
    presenterSettings.destination = audienceSettings.destination = VQUdpAddress::kLoopback;
    // The ports cross over: what one side listens on is the other's peer port. They are known only
    // once both sockets are open.
    presenterSettings.ownPort = audienceSettings.peerPort = presenterSocket.GetPort();
    audienceSettings.ownPort = presenterSettings.peerPort = audienceSocket.GetPort();
    VQLiveUdpTransport presenterTransport(presenterSettings), audienceTransport(audienceSettings);
    VQLiveSender presenterSender(presenterSettings, presenterTransport);
    VQLiveSender audienceSender(audienceSettings, audienceTransport);

    // Both ends live in this one process: give them different process ids.
    LiveTestShow show;
    // The sender stamps this id on what it sends and the presenter knows its echoes by it, so both
    // must be given the same number.
    presenterSender.SetProcessId(1111);
    VQLivePresenter presenter(show, presenterSender, 1111);
    VQManualTimerClock clock;
    LiveTestTakeAway takeAway;
    VQLiveAudience audience(takeAway, audienceSender, clock, 2222);

    auto pump = [&] {
        // Loopback delivery is immediate; a few rounds let answers and their answers
        // arrive.
        for (int round = 0; round < 50; ++round) {
            int handed = presenterSocket.Pump(
                [&](const uint8_t* b, size_t n, const VQUdpAddress& s) { presenter.OnDatagram(b, n, s); });
            handed += audienceSocket.Pump(
                [&](const uint8_t* b, size_t n, const VQUdpAddress& s) { audience.OnDatagram(b, n, s); });
            // The first three rounds never end the pump, even when nothing came, which gives late
            // datagrams a chance. An idle pump sleeps 2 ms in rounds 0, 1 and 2 and returns in
            // round 3; a busy one stops after 50 rounds.
            if (handed == 0 && round > 2) return;
            if (handed == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    for (uint32_t n : {1u, 2u, 3u}) {
        show.current = LiveTestPointID(n);
        presenterSender.BroadcastPoint(show.presentation, show.current);
    }
    pump();
    EXPECT_EQ(presenter.GetVisited().size(), 3u);

    audience.Start();
    pump();
    EXPECT_EQ(audience.GetState(), VQLiveAudience::State::following);
    EXPECT_EQ(takeAway.snapshots.size(), 3u);

    show.current = LiveTestPointID(4);
    presenterSender.BroadcastPoint(show.presentation, show.current);
    pump();
    ASSERT_EQ(takeAway.snapshots.size(), 4u);
    EXPECT_EQ(takeAway.snapshots.back(), LiveTestPointID(4));

    presenter.Close();
    pump();
    EXPECT_EQ(audience.GetState(), VQLiveAudience::State::waiting);
}
