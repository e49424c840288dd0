// The live presentation between two real programs on the loopback address: a Viewer
// presenting a show of five scenes and a take-away of the same presentation run through
// its launcher as the audience, in one virtual X server. The presenter moves through the
// scenes with the arrow key; the audience follows, and the take-away, closed, has kept
// the five scenes in the order they were shown.
#include <gtest/gtest.h>


#include "platform/network/VQUdpSocket.h"
#include "platform/settings/VQSettingsStore.h"
#include "player/core/VQMovieDictionary.h"
#include "player/headless/VQEngineSession.h"
#include "players/live/VQLiveListener.h"
#include "players/takeaway/VQTakeAwayExecutable.h"
#include "players/takeawaywindow/VQTakeAwayChains.h"
#include "players/takeawaywindow/VQTakeAwaySession.h"
#include "players/tests/gui_support.h"
#include "players/tests/takeaway_test_support.h"
#include "players/tests/takeaway_window_support.h"
#include "players/tests/view_test_support.h"
#include "players/view/VQPlayerStartup.h"
#include "players/viewer/VQViewerDocument.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/tests/document_fixture.h"
#include "resources/VQBuiltinMovies.h"
#include "studio/document/publish/VQPublishImage.h"
#include "swf/core/VQRenderDictionary.h"

namespace {

constexpr int kLiveWait = 20000;  // ms: generous for the sanitizer build on a loaded machine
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
        point->GetPreview().Fill(0xFF000000u | uint32_t(0x203040 + shade * 0x101010));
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

// The snapshots a take-away file holds, in order.
std::vector<VQUniqueID> LiveSnapshotIds(const std::string& takeAway) {
    takeaway_window_test::TestHost host;
    VQTakeAwayWindowModel model{host};
    VQTakeAwaySession session{model};
    EXPECT_TRUE(session.Open(takeAway));
    std::vector<VQUniqueID> ids;
    for (VQPresentationPlaybackPoint* point = model.GetBasePoint(); point; point = point->GetNext())
        ids.push_back(point->GetPointID());
    return ids;
}

TEST(GuiLive, TheAudienceFollowsThePresenterThroughFiveScenes) {
    takeaway_test::ScratchFolder scratch;
    const std::string show = scratch / "Live.vqcv";
    const std::string takeAway = scratch / "Live - Take Away";
    std::vector<VQUniqueID> ids;
    {
        std::string error;
        ASSERT_TRUE(WriteLiveShow(show, error)) << error;
        VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                               VQBuiltinMovies::kType, 1);
        VQViewerDocument document(VQPlayerProgram::viewer);
        ASSERT_TRUE(document.OpenDocument(show)) << document.GetError();
        VQTakeAwayRecord record;
        ASSERT_TRUE(MakeLiveTakeAwayRecord(*document.GetContent().GetPresentation(), record, ids));
        // The line opens with the act's own point, then its scenes.
        ASSERT_GE(ids.size(), size_t(kLiveScenes));
        ASSERT_TRUE(VQWriteTakeAwayExecutable(VQ_LAUNCHER_PATH, takeaway_test::ReadFileBytes(VQ_PROJECTOR_PATH),
                                              record, takeAway));
    }

    gui_test::Display display(1024, 768, scratch.path);
    ASSERT_TRUE(display.Ready()) << display.Error();
    // Both programs on free ports of the loopback address, so that nothing else meets them.
    uint16_t audiencePort = 0, presenterPort = 0;
    {
        VQLiveListener audienceProbe, presenterProbe;
        ASSERT_TRUE(audienceProbe.Open(0));
        ASSERT_TRUE(presenterProbe.Open(0));
        audiencePort = audienceProbe.GetPort();
        presenterPort = presenterProbe.GetPort();
    }
    {
        VQSettingsStore settings(scratch.path + "/home/.config/velquar/corvantide-settings");
        for (VQPlayerProgram program : {VQPlayerProgram::viewer, VQPlayerProgram::projector}) {
            const VQString section = VQPlayerSettingsSection(program, VQCurrentPlayerVersion());
            settings.SetNumber(section, u"Live Audience Port", audiencePort);
            settings.SetNumber(section, u"Live Presenter Port", presenterPort);
            settings.SetNumber(section, u"Live Destination", VQUdpAddress::kLoopback);
        }
        ASSERT_TRUE(settings.Save());
    }

    gui_test::Process presenter({VQ_VIEWER_PATH, show}, display.Environment(), scratch / "viewer.log");
    const unsigned long viewer = display.WaitForWindow("^Live\\.vqcv - Corvantide Viewer$", kLiveWait);
    ASSERT_NE(viewer, 0u) << presenter.Log();
    {
        gui_test::Process audience({takeAway}, display.Environment(), scratch / "takeaway.log");
        const unsigned long window = display.WaitForWindow("^Live - Take Away - Corvantide Projector$", kLiveWait);
        ASSERT_NE(window, 0u) << audience.Log();
        // The audience asks for the presenter every two seconds; then it follows.
        gui_test::Pause(3000);
        for (int scene = 1; scene < kLiveScenes; ++scene) {
            ASSERT_TRUE(display.Key(viewer, "Right"));
            gui_test::Pause(700);
        }
        ASSERT_TRUE(display.Key(window, "alt+F4"));
        EXPECT_EQ(audience.Wait(kLiveWait), 0) << audience.Log();
    }
    ASSERT_TRUE(display.Key(viewer, "alt+F4"));
    EXPECT_EQ(presenter.Wait(kLiveWait), 0) << presenter.Log();

    VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                           VQBuiltinMovies::kType, 1);
    // The act's opening point goes on by itself to the first scene; each Right goes one
    // further: the take-away holds the whole line, in order.
    EXPECT_EQ(LiveSnapshotIds(takeAway), ids);
}

}  // namespace
