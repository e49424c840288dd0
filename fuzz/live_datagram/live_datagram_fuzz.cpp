// Untrusted datagrams through the live presentation's decoder and both endpoints. The
// input is a script of steps, one op byte each:
//   op & 3 == 0 / 1  the next 100 bytes (fewer at the end) reach the presenter / the
//                    audience; with op & 4 the presentation id is patched in so the
//                    datagram gets past the presentation check; with op & 8 its size is
//                    cut to op >> 4
//   op & 3 == 2      the clock advances by (op >> 2) * 100 ms and the audience ticks
//   op & 3 == 3      the show reaches point op >> 3 (op & 4 clear), or the history
//                    question is answered with append = op & 8 (op & 4 set)
// The whole input is also decoded as one datagram.
#include <cstdint>
#include <cstring>
#include <vector>

#include "players/live/VQLiveAudience.h"
#include "players/live/VQLivePresenter.h"

namespace {

VQUniqueID LiveFuzzID(uint8_t tag, uint32_t n) {
    uint8_t bytes[24] = {};
    bytes[0] = tag;
    bytes[16] = static_cast<uint8_t>(n);
    VQUniqueID id;
    id.SetBytes(bytes, 24);
    return id;
}

class LiveFuzzTransport : public VQLiveTransport {
public:
    bool Send(uint16_t, const uint8_t* bytes, size_t size) override {
        if (size != VQLivePacket::kSize || bytes[0] != 1 || bytes[1] != 0) __builtin_trap();
        return true;
    }
};

class LiveFuzzShow : public VQLivePresenterShow {
public:
    const VQUniqueID& GetPresentationID() const override { return presentation; }
    VQUniqueID GetCurrentPointID() const override { return current; }
    VQUniqueID presentation = LiveFuzzID(0x50, 1);
    VQUniqueID current = LiveFuzzID(0x70, 0);
};

class LiveFuzzTakeAway : public VQLiveTakeAway {
public:
    const VQUniqueID& GetPresentationID() const override { return presentation; }
    uint32_t GetFlags() const override { return flags; }
    void SetFlags(uint32_t f) override { flags = f; }
    bool ChainHoldsPoint(const VQUniqueID& point) const override {
        if (point.IsNull()) __builtin_trap();  // null ids never reach the chain
        return point.GetNode()[0] == 0x70 && point.GetCounterLow() < 16;
    }
    void AddSnapshot(const VQUniqueID& point) override {
        if (!ChainHoldsPoint(point)) __builtin_trap();
        ++snapshots;
    }
    void ShowLatestSnapshot() override {}
    bool HoldsAudienceNotes() override { return notes; }
    void ResetHistory() override {
        // Notes the audience typed go only on the user's answer to the question.
        if (notes && questions == 0) __builtin_trap();
        snapshots = 0;
    }
    void AskHistoryQuestion() override { ++questions; }
    VQUniqueID presentation = LiveFuzzID(0x50, 1);
    uint32_t flags = 0;
    bool notes = false;
    size_t snapshots = 0;
    int questions = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        VQLivePacket packet(LiveFuzzID(0x50, 1), 1);
        int result = packet.Parse(data, size);
        if (result < VQLiveParse::kOtherPresentation || result > VQLiveParse::kMalformed) __builtin_trap();
        if (packet.IsValid() != (result == VQLiveParse::kValid)) __builtin_trap();
        if (packet.IsValid() && !VQLiveCode::IsKnown(packet.GetCode())) __builtin_trap();
    }

    VQLiveSettings settings;
    settings.SetPresenter();
    LiveFuzzTransport transport;
    VQLiveSender sender(settings, transport);
    LiveFuzzShow show;
    VQLivePresenter presenter(show, sender, 1000);
    presenter.SetLocalAddressCheck([](uint32_t a) { return a == 1; });
    VQManualTimerClock clock;
    presenter.SetClock(clock);
    LiveFuzzTakeAway takeAway;
    takeAway.flags = size & 1 ? VQLiveTakeAwayFlag::kHistory : 0;
    takeAway.notes = (size & 2) != 0;
    VQLiveAudience audience(takeAway, sender, clock, 2000);
    audience.SetLocalAddressCheck([](uint32_t a) { return a == 2; });
    audience.Start();

    size_t at = 0;
    while (at < size) {
        uint8_t op = data[at++];
        switch (op & 3) {
            case 0:
            case 1: {
                size_t n = size - at < VQLivePacket::kSize ? size - at : VQLivePacket::kSize;
                std::vector<uint8_t> bytes(data + at, data + at + n);
                at += n;
                if ((op & 4) && bytes.size() >= 38) show.presentation.GetBytes(bytes.data() + 14, 24);
                if ((op & 8) && bytes.size() > size_t(op >> 4)) bytes.resize(op >> 4);
                VQUdpAddress source{static_cast<uint32_t>(op >> 6), 40000};
                if ((op & 3) == 0)
                    presenter.OnDatagram(bytes.data(), bytes.size(), source);
                else
                    audience.OnDatagram(bytes.data(), bytes.size(), source);
                break;
            }
            case 2:
                clock.AdvanceMilliseconds((op >> 2) * 100);
                audience.Tick();
                break;
            default:
                if (op & 4) {
                    audience.AnswerHistoryQuestion(op & 8);
                } else {
                    show.current = LiveFuzzID(0x70, op >> 3);
                    sender.BroadcastPoint(show.presentation, show.current);
                }
                break;
        }
        if (audience.GetRequestIndex() < -1 || audience.GetRequestIndex() > 0xFFFF) __builtin_trap();
        if (presenter.GetVisited().size() > VQLivePresenter::kMaxVisited) __builtin_trap();
    }
    return 0;
}
