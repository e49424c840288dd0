// Drags that do not come from a live drag of this process, in every format the stage and
// its act map take ("VQThemeAssetClipboardFormat", "VQPresentationSectionClipboardFormat"
// and the map's own "VQPresentationLayoutClipboardFormat"), handed to the stage window as
// the toolkit hands a drag: over the scene and over the act map. Each is refused as it
// enters, and let go it changes nothing. The payloads of another process come from a
// second program run for the purpose (this test program, started again), not from a
// copy of this one: its process id and random number are its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "assets/theme/VQCAssetTheme.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/document/drag/VQDragPayloads.h"
#include "studio/document/stage/VQStageAssetDrop.h"
#include "studio/shell/actmap/VQStageActMapView.h"
#include "studio/shell/stage/VQStageWindow.h"

extern char** environ;

namespace stage_hostile_drag {

constexpr const char* kPeerOutput = "VQ_HOSTILE_DRAG_PEER_OUTPUT";
constexpr int kMove = 3, kDown = 4, kUp = 5;

using VQDragPayloads::kLayoutFormat;
using VQDragPayloads::kSectionFormat;
using VQDragPayloads::kThemeAssetFormat;

// The formats in the order the peer writes its payloads.
const std::string_view kFormats[] = {kThemeAssetFormat, kSectionFormat, kLayoutFormat};

std::unique_ptr<VQDragTokenEntry> Offer(std::string_view format, void* object) {
    if (format == kThemeAssetFormat) return VQDragPayloads::OfferThemeAsset(static_cast<VQCAsset*>(object));
    if (format == kSectionFormat) return VQDragPayloads::OfferSection(static_cast<VQPresentationSection*>(object));
    return VQDragPayloads::OfferLayout(static_cast<VQPresentationLayout*>(object));
}

void* Read(std::string_view format, const void* data, size_t size) {
    if (format == kThemeAssetFormat) return VQDragPayloads::ReadThemeAsset(data, size);
    if (format == kSectionFormat) return VQDragPayloads::ReadSection(data, size);
    return VQDragPayloads::ReadLayout(data, size);
}

// Runs this program again as the peer; its payloads, one per format, in kFormats' order.
std::vector<VQDragToken::Bytes> PeerPayloads(const std::string& folder) {
    const std::string output = folder + "peer-payloads";
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        // The peer runs its one test, whatever shard this run is.
        if (strncmp(*e, "GTEST_", 6) != 0) environment.emplace_back(*e);
    }
    environment.push_back(std::string(kPeerOutput) + "=" + output);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = std::filesystem::read_symlink("/proc/self/exe");
    std::string filter = "--gtest_filter=HostileDragPeer.*";
    char* argv[] = {program.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t peer = 0;
    const int spawned = posix_spawn(&peer, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    std::vector<VQDragToken::Bytes> payloads;
    if (spawned != 0) return payloads;
    int status = 0;
    waitpid(peer, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return payloads;
    std::ifstream in(output, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = 0; at + VQDragToken::kSize <= bytes.size(); at += VQDragToken::kSize) {
        VQDragToken::Bytes payload{};
        memcpy(payload.data(), bytes.data() + at, payload.size());
        payloads.push_back(payload);
    }
    return payloads;
}

struct HostileDragFixture : ::testing::Test {
    VQDocumentHost documentHost;
    std::unique_ptr<VQAppThemeDoc> doc;
    std::string folder;
    std::vector<VQPresentationLayout*> line;

    void SetUp() override {
        VQStudioResources::Register();
        folder = ::testing::TempDir() + "stage_hostile_drag_" + std::to_string(getpid()) + "/";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder + "sample.vqct");
        doc = std::make_unique<VQAppThemeDoc>(documentHost);
        ASSERT_TRUE(doc->LoadThemeFile(VQString::FromUtf8(folder + "sample.vqct"), true, true));
        VQCPresentation* p = doc->GetPresentation();
        ASSERT_TRUE(p->SetOperatingMode(VQCPresentation::kModePresentation));
        VQUndoRecordingSuspender quiet;
        VQPresentationLayout* last = p->GetRootLayout();
        while (last->GetChildLayout()) last = last->GetChildLayout();
        for (int i = 0; i < 3; ++i) {
            last = last->AppendChildForSection(p->AddNewSection());
            ASSERT_NE(last, nullptr);
            last->GetSection()->AddNewPoint();
            last->CreateContexts();
        }
        p->RebuildPlaybackChain(nullptr, nullptr, false);
        for (VQPresentationLayout* l = p->GetRootLayout(); l; l = l->GetChildLayout()) line.push_back(l);
        // A scene of its own, where theme assets may land.
        p->SetCurrentPoint(line[1], line[1]->GetPointByIndex(1));
    }
    void TearDown() override {
        doc.reset();
        std::filesystem::remove_all(folder);
    }
};

class NullPaneHost : public VQStudioStagePaneHost {
public:
    void RepaintPane(const VQRect&) override {}
    void StartPaneTimer(uint32_t) override {}
    void StopPaneTimer() override {}
    void SetPaneCursor(int32_t) override {}
    void PostCommand(uint32_t) override {}
};

// What the document holds: a drop that changed anything changes this.
struct Snapshot {
    size_t undoSteps;
    size_t acts;
    bool operator==(const Snapshot&) const = default;
};

// Not a test of its own: the peer process of the test below, which runs this program
// again with kPeerOutput set. It offers a live drag in every format and writes the
// payloads, after checking that they name its objects here.
TEST(HostileDragPeer, WritesALivePayloadOfEveryFormat) {
    const char* output = std::getenv(kPeerOutput);
    if (!output) GTEST_SKIP() << "run by the hostile drag test only";
    int objects[3] = {};
    std::ofstream out(output, std::ios::binary);
    std::vector<std::unique_ptr<VQDragTokenEntry>> live;
    for (size_t i = 0; i < std::size(kFormats); ++i) {
        live.push_back(Offer(kFormats[i], &objects[i]));
        const VQDragToken::Bytes bytes = live.back()->Bytes();
        ASSERT_EQ(Read(kFormats[i], bytes.data(), bytes.size()), &objects[i]);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ASSERT_TRUE(out.good());
}

// Without the token a drag carried an address (or an archived object) that the stage
// read as it came.
TEST_F(HostileDragFixture, DragsNotOfALiveDragHereAreRefusedInEveryFormatOverTheSceneAndTheMap) {
    const std::vector<VQDragToken::Bytes> peer = PeerPayloads(folder);
    ASSERT_EQ(peer.size(), std::size(kFormats)) << "the peer process wrote no payloads";

    // A real asset behind the theme asset format's live tokens (the theme itself).
    VQCAsset* asset = doc->GetTheme();
    ASSERT_NE(asset, nullptr);
    void* const objects[] = {asset, line[2]->GetSection(), line[2]};

    NullPaneHost host;
    VQStageWindow window(host, *doc);
    window.OnSize(1000, 700);
    const VQRect stage = window.GetStageRect();
    const VQPoint overScene((stage.left + stage.right) / 2, (stage.top + stage.bottom) / 2);
    const auto snapshot = [&] {
        return Snapshot{doc->GetUndoNames().size(), window.GetActMap().GetMap().Tree().nodes.size()};
    };

    // Each hostile payload of a format: its bytes, made from a live token of that format
    // (whose serial names an object here) and the peer's token.
    struct Hostile {
        const char* what;
        std::function<std::vector<uint8_t>(const VQDragToken::Bytes& live, const VQDragToken::Bytes& peer,
                                           std::string_view format)>
            make;
    };
    const auto bytesOf = [](const auto& b, size_t n) { return std::vector<uint8_t>(b.begin(), b.begin() + long(n)); };
    const Hostile hostiles[] = {
        {"the second process's payload", [&](const auto&, const auto& p, auto) { return bytesOf(p, p.size()); }},
        {"the second process's id and random number with a serial live here",
         [&](const auto& l, const auto& p, auto) {
             std::vector<uint8_t> b = bytesOf(l, l.size());
             std::copy(p.begin(), p.begin() + 12, b.begin());
             return b;
         }},
        {"a forged serial",
         [&](const auto& l, const auto&, auto) {
             VQDragToken token = *VQDragToken::Parse(l.data(), l.size());
             token.serial += 1000;
             const VQDragToken::Bytes b = token.ToBytes();
             return bytesOf(b, b.size());
         }},
        {"a forged random number",
         [&](const auto& l, const auto&, auto) {
             std::vector<uint8_t> b = bytesOf(l, l.size());
             b[4] ^= 0x40;
             return b;
         }},
        {"a stale token",
         [&](const auto&, const auto&, std::string_view format) {
             int gone = 0;
             VQDragToken::Bytes b{};
             {
                 const std::unique_ptr<VQDragTokenEntry> entry = Offer(format, &gone);
                 b = entry->Bytes();
             }
             return bytesOf(b, b.size());
         }},
        {"0 bytes", [&](const auto& l, const auto&, auto) { return bytesOf(l, 0); }},
        {"1 byte", [&](const auto& l, const auto&, auto) { return bytesOf(l, 1); }},
        {"2 bytes", [&](const auto& l, const auto&, auto) { return bytesOf(l, 2); }},
        {"3 bytes", [&](const auto& l, const auto&, auto) { return bytesOf(l, 3); }},
        {"an address",
         [&](const auto&, const auto&, auto) {
             const auto address = reinterpret_cast<uintptr_t>(objects[1]);
             std::vector<uint8_t> b(sizeof address);
             memcpy(b.data(), &address, sizeof address);
             return b;
         }},
    };

    for (const bool overMap : {false, true}) {
        if (overMap && !window.GetActMap().IsShown()) {
            ASSERT_TRUE(window.RunCommand(33391));
            for (int tick = 0; window.GetActMap().IsTransitionRunning() && tick < 1000; ++tick) window.OnTimer();
        }
        ASSERT_EQ(window.GetActMap().IsShown(), overMap);
        const VQActMap& map = window.GetActMap().GetMap();
        const VQRect area = window.GetActMap().GetArea();
        // Over the map: the after zone of the last act, where an act would be taken.
        VQPoint at = overScene;
        if (overMap) {
            const int last = map.Tree().FindLayout(line.back());
            ASSERT_GE(last, 0);
            const VQRect& box = map.Tree().nodes[size_t(last)].box;
            at = VQPoint(box.right + (box.bottom - box.top) / 4 + map.GetPan().x + area.left,
                         (box.top + box.bottom) / 2 + map.GetPan().y + area.top);
        }
        for (size_t f = 0; f < std::size(kFormats); ++f) {
            const std::string format(kFormats[f]);
            const std::unique_ptr<VQDragTokenEntry> live = Offer(kFormats[f], objects[f]);
            for (const Hostile& hostile : hostiles) {
                SCOPED_TRACE(std::string(overMap ? "map, " : "scene, ") + format + ", " + hostile.what);
                const std::vector<uint8_t> payload = hostile.make(live->Bytes(), peer[f], kFormats[f]);
                const Snapshot before = snapshot();
                EXPECT_EQ(window.OnDragEnter(format, payload.data(), payload.size(), at.x, at.y, 0), 0u);
                EXPECT_EQ(window.OnDragOver(at.x, at.y, 0), 0u);
                EXPECT_EQ(window.OnDrop(at.x, at.y), 0u);
                EXPECT_TRUE(snapshot() == before);
                EXPECT_EQ(window.GetActMap().IsShown(), overMap);
                EXPECT_FALSE(window.GetAssetDrop().IsDragging());
            }
        }
        // The same places take a live drag of an act (over the scene it brings the map up),
        // so the refusals above are the payloads'.
        const std::unique_ptr<VQDragTokenEntry> act = Offer(kSectionFormat, line[2]->GetSection());
        const VQDragToken::Bytes actBytes = act->Bytes();
        const uint32_t effect =
            window.OnDragEnter(std::string(kSectionFormat), actBytes.data(), actBytes.size(), at.x, at.y, 0);
        EXPECT_TRUE(window.GetActMap().IsShown());
        if (overMap) {
            EXPECT_EQ(effect, VQActMap::kEffectLink);  // after the last act
        }
        window.OnDragLeave();
        for (int tick = 0; window.GetActMap().IsTransitionRunning() && tick < 1000; ++tick) window.OnTimer();
    }

    // The map's own drag of an act takes only its own act's token in the layout format.
    const VQActMap& map = window.GetActMap().GetMap();
    const VQRect area = window.GetActMap().GetArea();
    const int node = map.Tree().FindLayout(line[2]);
    ASSERT_GE(node, 0);
    const VQRect& box = map.Tree().nodes[size_t(node)].box;
    const VQPoint press((box.left + box.right) / 2 + map.GetPan().x + area.left,
                        (box.top + box.bottom) / 2 + map.GetPan().y + area.top);
    window.OnMouse(press.x, press.y, kMove, false, 0);
    window.OnMouse(press.x, press.y, kDown, true, 0);
    window.OnMouse(press.x + 10, press.y, kMove, true, 0);
    ASSERT_EQ(map.DragPayloadLayout(), line[2]);
    const std::unique_ptr<VQDragTokenEntry> other = Offer(kLayoutFormat, line[1]);
    const VQDragToken::Bytes otherBytes = other->Bytes();
    EXPECT_EQ(window.OnDragEnter(std::string(kLayoutFormat), otherBytes.data(), otherBytes.size(), press.x, press.y, 0),
              0u);
    EXPECT_EQ(window.OnDragEnter(std::string(kLayoutFormat), peer[2].data(), peer[2].size(), press.x, press.y, 0), 0u);
    window.OnDragLeave();
    window.OnMouse(press.x + 10, press.y, kUp, false, 0);
}

}  // namespace stage_hostile_drag
