// A take-away following a presenter over loopback UDP: the take-away window's audience
// endpoint (VQTakeAwayLive) against a real presenter endpoint in the same process, each
// with a process id of its own. The presenter's visited scenes become the take-away's
// snapshots, and each further scene is added and shown while following.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "players/live/VQLivePresenter.h"
#include "players/takeawaywindow/VQTakeAwayLive.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "render/raster/VQRasterWorkers.h"
#include "takeaway_window_support.h"

using namespace takeaway_window_test;

namespace {

class TakeAwayLiveShow : public VQLivePresenterShow {
public:
    const VQUniqueID& GetPresentationID() const override { return presentation; }
    VQUniqueID GetCurrentPointID() const override { return current; }
    VQUniqueID presentation;
    VQUniqueID current;
};

struct TakeAwayLivePresenter {
    explicit TakeAwayLivePresenter(uint16_t audiencePort) {
        EXPECT_TRUE(listener.Open(0));
        settings.ownPort = listener.GetPort();
        settings.peerPort = audiencePort;
        settings.destination = VQUdpAddress::kLoopback;
        sender.SetProcessId(0x1111);
    }
    void Visit(const VQUniqueID& point) {
        show.current = point;
        sender.BroadcastPoint(show.presentation, point);
    }
    void Pump() {
        listener.Pump([this](const uint8_t* b, size_t n, const VQUdpAddress& s) { presenter.OnDatagram(b, n, s); });
    }
    VQLiveListener listener;
    VQLiveSettings settings;
    VQLiveUdpTransport transport{settings};
    VQLiveSender sender{settings, transport};
    TakeAwayLiveShow show;
    VQLivePresenter presenter{show, sender, 0x1111};
};

TEST(TakeAwayLive, TheAudienceCollectsThePresentersScenesAndFollowsOn) {
    InitRasterWorkers(1);
    TestHost host;
    VQTakeAwayWindowModel window{host};
    ASSERT_TRUE(window.LoadRecord(MakeTakeAwayRecord(4)));
    const std::vector<VQUniqueID> chain = LineIds(window.GetChain());

    VQLiveSettings settings;
    settings.ownPort = 0;  // a free port of the system's choice
    settings.destination = VQUdpAddress::kLoopback;
    VQManualTimerClock clock;
    TakeAwayLivePresenter presenter(0);
    settings.peerPort = presenter.settings.ownPort;
    VQTakeAwayLive live(window, settings, clock, 0x2222);
    ASSERT_TRUE(live.Start());
    presenter.settings.peerPort = live.GetPort();
    presenter.show.presentation = window.GetPresentationID();
    presenter.Visit(chain[0]);
    presenter.Visit(chain[1]);
    presenter.Visit(chain[2]);

    // Both ends run until the transfer is done (bounded in real time).
    auto runUntil = [&](auto done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end) {
            presenter.Pump();
            live.Poll();
            clock.AdvanceMilliseconds(50);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    runUntil([&] { return live.GetAudience().GetState() == VQLiveAudience::State::following; });
    ASSERT_EQ(live.GetAudience().GetState(), VQLiveAudience::State::following);
    EXPECT_EQ(LineIds(window.GetBasePoint()), (std::vector<VQUniqueID>{chain[0], chain[1], chain[2]}));
    EXPECT_EQ(window.GetFlags() & (VQTakeAwayWindowModel::kFlagLive | VQTakeAwayWindowModel::kFlagFollowing |
                                   VQTakeAwayWindowModel::kFlagHistory),
              uint32_t(VQTakeAwayWindowModel::kFlagLive | VQTakeAwayWindowModel::kFlagFollowing |
                       VQTakeAwayWindowModel::kFlagHistory));

    // The presenter goes on: the scene is added and shown.
    presenter.Visit(chain[3]);
    runUntil([&] { return LineIds(window.GetBasePoint()).size() == 4; });
    ASSERT_EQ(LineIds(window.GetBasePoint()).size(), 4u);
    EXPECT_EQ(window.GetCurrentPoint()->GetPointID(), chain[3]);

    // A second take-away of this machine cannot listen on the same port.
    VQTakeAwayWindowModel other{host};
    VQLiveSettings same = settings;
    same.ownPort = live.GetPort();
    VQTakeAwayLive second(other, same, clock, 0x3333);
    EXPECT_FALSE(second.Start());
}

}  // namespace
