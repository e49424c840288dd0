// The live presentation between two real programs on the loopback address: a Viewer
// presenting a show of five scenes and a take-away of the same presentation run through
// its launcher as the audience, in one virtual X server. The presenter moves through the
// scenes with the arrow key; the audience follows, and the take-away, closed, has kept
// the five scenes in the order they were shown. And a take-away whose audience typed
// notes before it met any presenter keeps them through a forged reply and the join.
#include <gtest/gtest.h>

#include <optional>

#include "platform/network/VQUdpSocket.h"
#include "player/core/VQMovieDictionary.h"
#include "player/headless/VQEngineSession.h"
#include "players/takeaway/VQTakeAwayExecutable.h"
#include "players/takeawaywindow/VQTakeAwayChains.h"
#include "players/takeawaywindow/VQTakeAwaySession.h"
#include "players/tests/gui_support.h"
#include "players/tests/gui_takeaway_support.h"
#include "players/tests/takeaway_test_support.h"
#include "players/tests/takeaway_window_support.h"
#include "players/tests/view_test_support.h"
#include "players/view/VQPlayerStartup.h"
#include "players/viewer/VQViewerDocument.h"
#include "presentation/live/VQLivePacket.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/tests/document_fixture.h"
#include "resources/VQBuiltinMovies.h"
#include "studio/document/publish/VQPublishImage.h"
#include "swf/core/VQRenderDictionary.h"

namespace {

constexpr int kLiveWait = 90000;  // ms: a bound for a failure only; a loaded machine can take a minute to show a window
constexpr int kLiveScenes = 5;

// A viewer file of the plain theme: one act of five scenes, each waiting for the presenter.
bool WriteLiveShow(const std::string& path, std::string& error) {
    int32_t frameRate = 0;
    VQRenderDictionary* dictionary = view_test::ReadThemeMovie(frameRate, error);
    if (!dictionary) return false;
    pres_test::PresentationHolder holder;
    VQPresentation& p = *holder;
    p.SetName(u"Live");
    p.SetBackgroundColor(0x204060FF);
    VQPresentationSection* act = p.AddNewSection();
    act->SetName(u"Talk");
    for (int i = 0; i < kLiveScenes; ++i) act->AddNewPoint()->SetAutoPlayDelay(-1);
    p.SetRootLayout(p.CreateLayout(act, true));
    p.RebuildPlaybackChain();
    const VQPublishSource source{dictionary, 0x204060FF, frameRate, &p};
    VQFileException failure;
    const bool written = VQPublisher::WriteViewerFile(source, path, &failure);
    dictionary->Release();
    if (!written) error = path + ": the show cannot be written";
    return written;
}

// The colour of the preview picture of the line's scene at index (the act's own point
// first): the take-away shows the preview of the scene it follows.
uint32_t PreviewColour(int index) { return uint32_t(0x203040 + index * 0x101010); }

// The take-away of that presentation as the Studio writes one: the layout template with
// the scenes' previews, the presentation's id and scene line, and the first scene as the
// only snapshot, without a history.
bool MakeLiveTakeAwayRecord(VQPresentation& presentation, VQTakeAwayRecord& record, std::vector<VQUniqueID>& ids) {
    takeaway_window_test::TemplateMovie movie = takeaway_window_test::ReadTemplate();
    if (!movie.dictionary) return false;
    // A line of the presentation's scenes, each with a preview picture.
    VQPresentationPlaybackPoint* chain = nullptr;
    VQPresentationPlaybackPoint* last = nullptr;
    int shade = 0;
    for (VQPresentationPlaybackPoint* scene = presentation.GetHeadPoint(); scene; scene = scene->GetNext(), ++shade) {
        VQPresentationPlaybackPoint* point = VQPresentationPlaybackPoint::ConstructWithId(scene->GetId(), last);
        point->GetPreview().Create(64, 48, 32);
        point->GetPreview().Fill(0xFF000000u | PreviewColour(shade));
        if (last) last->SetNext(point);
        else chain = point;
        last = point;
    }
    if (!chain) {
        movie.dictionary->Release();
        return false;
    }
    chain->ExportPreviews(movie.dictionary, 1.0, u"__VQPPV-%s", false);
    record.SetDictionary(movie.dictionary);
    movie.dictionary->Release();
    record.movieBounds = movie.frame;
    record.backgroundColor = movie.background;
    record.frameRate = movie.frameRate;
    record.presentationId = presentation.GetUniqueID();
    record.playbackChain = VQEncodeTakeAwayChain(chain);
    ids = takeaway_window_test::LineIds(chain);
    VQPresentationPlaybackPoint* base = VQPresentationPlaybackPoint::ConstructWithId(ids.front(), nullptr);
    record.snapshotChain = VQEncodeTakeAwayChain(base);
    delete base;
    delete chain;
    return true;
}

// The show and its take-away in the scratch folder, with the take-away's scene line
// (the act's own point, then its scenes) and presentation id.
struct LiveFiles {
    std::string show, takeAway;
    std::vector<VQUniqueID> ids;
    VQUniqueID presentationId;
};

void MakeLiveFiles(const takeaway_test::ScratchFolder& scratch, LiveFiles& files) {
    files.show = scratch / "Live.vqcv";
    files.takeAway = scratch / "Live - Take Away";
    std::string error;
    ASSERT_TRUE(WriteLiveShow(files.show, error)) << error;
    VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                           VQBuiltinMovies::kType, 1);
    VQViewerDocument document(VQPlayerProgram::viewer);
    ASSERT_TRUE(document.OpenDocument(files.show)) << document.GetError();
    VQTakeAwayRecord record;
    ASSERT_TRUE(MakeLiveTakeAwayRecord(*document.GetContent().GetPresentation(), record, files.ids));
    ASSERT_GE(files.ids.size(), size_t(kLiveScenes));
    files.presentationId = record.presentationId;
    ASSERT_TRUE(VQWriteTakeAwayExecutable(VQ_LAUNCHER_PATH, takeaway_test::ReadFileBytes(VQ_PROJECTOR_PATH), record,
                                          files.takeAway));
}

// Each test: the show and its take-away, a virtual X server, and both programs on free
// ports of the loopback address, so that nothing else meets them.
class GuiLive : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MakeLiveFiles(scratch, files));
        ASSERT_TRUE(display.Ready()) << display.Error();
        audiencePort = gui_test::UseLoopbackLivePorts(scratch.path + "/home");
        ASSERT_NE(audiencePort, 0);
    }

    takeaway_test::ScratchFolder scratch;
    LiveFiles files;
    const std::string& show = files.show;
    const std::string& takeAway = files.takeAway;
    const std::vector<VQUniqueID>& ids = files.ids;
    // The take-away's environment: it writes its view's picture whenever it settles
    // after a change (a scene it follows shows its own preview).
    std::vector<std::string> AudienceEnvironment() const {
        std::vector<std::string> environment = display.Environment();
        environment.push_back(gui_test::ViewPictureEnvironment(AudiencePicture()));
        return environment;
    }
    std::string AudiencePicture() const { return scratch / "audience.ppm"; }

    // Waits until the audience has settled on the line's scene at index: its picture shows
    // that scene's preview over more than a quarter of it. A new picture alone may be one
    // on the way there; a step sent after it, or a close, comes too early.
    bool WaitForAudienceScene(int index) const {
        const uint32_t colour = PreviewColour(index);
        return gui_test::WaitUntil(
            [&] {
                gui_test::Picture picture;
                if (!gui_test::ReadPpm(AudiencePicture(), picture)) return false;
                size_t showing = 0;
                for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
                    showing += picture.rgb[i] == ((colour >> 16) & 0xFF) &&
                               picture.rgb[i + 1] == ((colour >> 8) & 0xFF) && picture.rgb[i + 2] == (colour & 0xFF);
                return showing * 4 > picture.rgb.size() / 3;
            },
            kLiveWait);
    }

    gui_test::Display display{1024, 768, scratch.path};
    uint16_t audiencePort = 0;
};

TEST_F(GuiLive, TheAudienceFollowsThePresenterThroughFiveScenes) {

    // The audience comes first and shows its own first snapshot; no presenter can answer
    // it yet, so the next picture it settles on is the presenter's scene once it joins.
    std::optional<gui_test::Process> presenter;
    unsigned long viewer = 0;
    {
        gui_test::Process audience({takeAway}, AudienceEnvironment(), scratch / "takeaway.log");
        const unsigned long window = display.WaitForWindow("^Live - Take Away - Corvantide Projector$", kLiveWait);
        ASSERT_NE(window, 0u) << audience.Log();
        ASSERT_TRUE(WaitForAudienceScene(0)) << audience.Log();
        // The audience asks for the presenter every two seconds and, answered, shows the
        // presenter's scene; then it follows each step.
        presenter.emplace(std::vector<std::string>{VQ_VIEWER_PATH, show}, display.Environment(),
                          scratch / "viewer.log");
        viewer = display.WaitForWindow("^Live\\.vqcv - Corvantide Viewer$", kLiveWait);
        ASSERT_NE(viewer, 0u) << presenter->Log();
        // The presenter's first scene (after the act's own point, which goes on by itself).
        ASSERT_TRUE(WaitForAudienceScene(1)) << "the audience never joined: " << audience.Log();
        for (int scene = 1; scene < kLiveScenes; ++scene) {
            ASSERT_TRUE(display.Key(viewer, "Right"));
            ASSERT_TRUE(WaitForAudienceScene(scene + 1)) << "the audience did not follow to scene " << scene + 1;
        }
        ASSERT_TRUE(display.Key(window, "alt+F4"));
        EXPECT_EQ(audience.Wait(kLiveWait), 0) << audience.Log();
    }
    ASSERT_TRUE(display.Key(viewer, "alt+F4"));
    EXPECT_EQ(presenter->Wait(kLiveWait), 0) << presenter->Log();

    // The act's opening point goes on by itself to the first scene; each Right goes one
    // further: the take-away holds the whole line, in order.
    EXPECT_EQ(gui_test::ReadKeptSnapshots(takeAway).points, ids);
}

// A datagram as a program on this machine that is no presenter sends it.
void SendForged(uint16_t port, const VQUniqueID& presentation, uint16_t code, const VQUniqueID* point,
                uint16_t count) {
    VQLivePacket packet(presentation, 31337);
    if (point)
        packet.Set(code, *point, 0, count);
    else
        packet.Set(code, 0, count);
    VQUdpSocket socket;
    ASSERT_TRUE(socket.Open() && socket.Bind(0));
    ASSERT_TRUE(socket.SendTo({VQUdpAddress::kLoopback, port}, packet.GetBytes(), VQLivePacket::kSize));
}

// Notes typed into a take-away before it first meets a presenter stay. Without the mend
// the first count reply, here a forged one, reset the take-away without a question and
// the notes went with its first snapshot; now the audience member is asked, and the
// presenter met later adds its scenes after them.
TEST_F(GuiLive, NotesTypedBeforeTheFirstJoinOutliveAForgedReplyAndThePresenter) {

    {
        // The take-away alone first: no presenter answers it yet. Notes go into its
        // first scene.
        gui_test::Process audience({takeAway}, AudienceEnvironment(), scratch / "takeaway.log");
        const unsigned long window = display.WaitForWindow("^Live - Take Away - Corvantide Projector$", kLiveWait);
        ASSERT_NE(window, 0u) << audience.Log();
        // The movie lays itself out on its first frame: its first settled picture.
        std::string picture = gui_test::WaitForNewViewPicture(AudiencePicture(), "", kLiveWait);
        ASSERT_FALSE(picture.empty()) << audience.Log();
        ASSERT_TRUE(gui_test::TypeTakeAwayNotes(display, window, "Costs 42"));
        // The datagram below does not queue behind the keys: sent before the notes were
        // taken, it met a take-away without notes, which rightly asked nothing.
        ASSERT_TRUE(gui_test::WaitForKeysTaken(display, window, kLiveWait));

        // A count reply from a program that presents nothing: the audience member is
        // asked (and keeps the notes), instead of losing them to it.
        SendForged(audiencePort, files.presentationId, VQLiveCode::kCount, &ids[1], 3);
        const unsigned long question = display.WaitForWindow("^Live - Take Away$", kLiveWait);
        ASSERT_NE(question, 0u) << audience.Log();
        ASSERT_TRUE(display.Key(question, "Return"));  // Yes: keep, and add after them
        ASSERT_TRUE(display.WaitForNoWindow("^Live - Take Away$", kLiveWait));
        // (The take-away reads its datagrams in the order they came: this one is read
        // before any of the presenter started after it.)
        SendForged(audiencePort, files.presentationId, VQLiveCode::kClosed, nullptr, 0);

        // The presenter comes: the take-away, holding a history now, asks again.
        gui_test::Process presenter({VQ_VIEWER_PATH, show}, display.Environment(), scratch / "viewer.log");
        const unsigned long viewer = display.WaitForWindow("^Live\\.vqcv - Corvantide Viewer$", kLiveWait);
        ASSERT_NE(viewer, 0u) << presenter.Log();
        const unsigned long again = display.WaitForWindow("^Live - Take Away$", kLiveWait);
        ASSERT_NE(again, 0u) << audience.Log();
        ASSERT_TRUE(display.Key(again, "Return"));
        ASSERT_TRUE(display.WaitForNoWindow("^Live - Take Away$", kLiveWait));
        // Kept, the notes' scene and the presenter's join show; then each step does.
        ASSERT_TRUE(WaitForAudienceScene(1)) << "the audience never joined: " << audience.Log();
        for (int scene = 1; scene < 3; ++scene) {
            ASSERT_TRUE(display.Key(viewer, "Right"));
            ASSERT_TRUE(WaitForAudienceScene(scene + 1)) << "the audience did not follow to scene " << scene + 1;
        }
        ASSERT_TRUE(display.Key(window, "alt+F4"));
        EXPECT_EQ(audience.Wait(kLiveWait), 0) << audience.Log();
        ASSERT_TRUE(display.Key(viewer, "alt+F4"));
        EXPECT_EQ(presenter.Wait(kLiveWait), 0) << presenter.Log();
    }

    // The first scene with its notes, then the presenter's scenes after them.
    const gui_test::KeptSnapshots kept = gui_test::ReadKeptSnapshots(takeAway);
    ASSERT_GE(kept.points.size(), 3u);
    EXPECT_EQ(kept.points.front(), ids[0]);
    EXPECT_EQ(kept.notes.front(), VQString(u"Costs 42"));
    EXPECT_EQ(kept.points.back(), ids[3]);
}

}  // namespace
