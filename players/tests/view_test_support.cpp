/*
 * Builds a small playable presentation from the sample theme movie, writes it as a viewer file or
 * a projector executable, and supplies the folder and recording window that go around it in a
 * test. Both public writers go through WriteSample, which reads the theme, fills in the scenes and
 * hands the finished source to a callback that picks the output form. In the recording host the
 * timer's callback only raises a count, and RunPendingTick later turns one count into at most one
 * call to the view, so the test decides when ticks run.
 */
#include "players/tests/view_test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "player/core/VQMovieDictionary.h"
#include "presentation/tests/document_fixture.h"
#include "studio/document/publish/VQPublishImage.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderPlaceObject.h"
#include "swf/transform/VQRenderMatrix.h"

namespace view_test {

std::string ThemeMoviePath() { return std::string(VQ_THEME_MOVIES_DIR) + "/plain.swf"; }

VQRenderDictionary* ReadThemeMovie(int32_t& frameRate, std::string& error) {
    std::ifstream in(ThemeMoviePath(), std::ios::binary);
    const std::vector<uint8_t> movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened yields no bytes through the stream iterators, so a missing and
    // an empty movie both end here.
    if (movie.empty()) {
        error = ThemeMoviePath() + ": the sample theme is missing (target theme_movies)";
        return nullptr;
    }
    // The reference made here is released if loading fails and passes to the caller on success,
    // which is why WriteSample releases it.
    VQRenderDictionary* dictionary = VQNewMovieDictionary();
    VQRenderSWFFilter reader;
    if (!reader.LoadMemory(movie.data(), uint32_t(movie.size()), -1, nullptr, dictionary, dictionary->GetRootSprite(),
                           false)) {
        dictionary->Release();
        error = "the sample theme cannot be read";
        return nullptr;
    }
    frameRate = reader.GetFrameRate();
    return dictionary;
}

namespace {

// Writes the sample with the writer given: the viewer file, or a projector executable.
bool WriteSample(const std::string& path, uint32_t background, uint32_t options, std::string& error,
                 const std::function<bool(const VQPublishSource&, VQFileException*)>& write) {
    int32_t frameRate = 0;
    VQRenderDictionary* dictionary = ReadThemeMovie(frameRate, error);
    if (!dictionary) return false;
    pres_test::PresentationHolder holder;
    VQPresentation& p = *holder;
    p.SetName(u"Sample");
    p.SetBackgroundColor(background);
    p.SetOptions(options);
    VQPresentationSection* act = p.AddNewSection();
    act->SetName(u"Opening");
    // Each scene waits for the presenter.
    for (int i = 0; i < 3; ++i) act->AddNewPoint()->SetAutoPlayDelay(-1);
    VQPresentationLayout* root = p.CreateLayout(act, true);
    p.SetRootLayout(root);
    // Panels placed on the stage (a placement keeps its matrix only when it says it has one).
    auto action = [&p](VQPresentationPoint* scene, int32_t actor, const char16_t* name, int32_t x, int32_t y) {
        p.AddActor(actor);
        VQRenderPlaceObject placement;
        // Positions come in as pixels and SWF matrices count twips, 20 to a pixel, so 250, 200
        // becomes 5000, 4000. 65536 is 1.0 in 16.16 fixed point, so the panel is neither scaled
        // nor rotated.
        placement.SetMatrix(VQRenderMatrix(65536, 0, 0, 65536, x * 20, y * 20));
        placement.SetPlaceFlags(placement.GetPlaceFlags() | VQRenderPlaceObject::flagHasMatrix);
        placement.SetDepth(p.GetActorDepth(actor));
        auto* made = new VQPresentationPointAction(actor, int32_t(p.TakeNextID()), VQString(name), nullptr, &placement);
        made->SetRefCounted();
        // The lambda holds its own reference while it fills in the action and gives it up after
        // AddAction.
        made->AddRef();
        VQString path;
        // The path depends on the actor number alone: actor 1 gives VQA1 in both the first and the
        // third scene, so the removal names the panel that was added.
        path.Format(u"VQA%d", actor);
        made->SetTargetPath(path);
        made->SetSymbolName(VQString(u"PlainPanel"));
        made->SetDuration(300);
        scene->AddAction(made);
        made->Release();
    };
    action(act->GetPointAt(0), 1, u"VQAddActor", 250, 200);
    action(act->GetPointAt(1), 2, u"VQAddActor", 550, 400);
    action(act->GetPointAt(2), 1, u"VQRemoveActor", 250, 200);
    p.RebuildPlaybackChain();
    const VQPublishSource source{dictionary, background, frameRate, &p};
    VQFileException failure;
    // The source is built from pointers, so the write has to run before the dictionary is released
    // and while holder is in scope.
    const bool written = write(source, &failure);
    dictionary->Release();
    if (!written) error = path + ": the sample cannot be written";
    return written;
}

}  // namespace

bool WriteSampleViewerFile(const std::string& path, uint32_t background, uint32_t options, std::string& error) {
    return WriteSample(path, background, options, error, [&path](const VQPublishSource& source, VQFileException* failure) {
        return VQPublisher::WriteViewerFile(source, path, failure);
    });
}

bool WriteSampleProjector(const std::string& projectorPath, const std::string& path, uint32_t background,
                          uint32_t options, std::string& error) {
    return WriteSample(path, background, options, error,
                       [&](const VQPublishSource& source, VQFileException* failure) {
                           return VQPublisher::WriteProjectorExecutable(source, projectorPath, path, failure);
                       });
}

TestFolder::TestFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite, test name and process id keep tests that run at the same time in separate folders.
    // Outside a running test the name part is x.
    path = ::testing::TempDir() + "players_view_" + (info ? std::string(info->test_suite_name()) + "_" + info->name() : "x") +
           "_" + std::to_string(getpid());
    std::filesystem::create_directories(path);
}

TestFolder::~TestFolder() {
    if (getenv("VQ_KEEP_TEST_FOLDERS")) return;  // for a look after a failure
    // The error code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code error;
    std::filesystem::remove_all(path, error);
}

RecordingHost::RecordingHost(int32_t width, int32_t height) : clientWidth(width), clientHeight(height) {
    // This is 1000 ms at the factor by which SetNextTick converts milliseconds for the timer.
    clock.Set(int64_t(1000) * 1000000);
}

bool RecordingHost::RunPendingTick() {
    if (posted == 0) return false;
    --posted;
    // The posted count is already used up here, so true means that a tick was pending, not that
    // the view ran: the timer may decline it, or no view may be set.
    if (timer.TakeTick() && view) view->OnTick();
    return true;
}

void RecordingHost::SetFullScreen(bool on) {
    // Only real transitions are counted. Asking for the mode already in force leaves
    // fullScreenChanges as it was.
    if (on == fullScreen) return;
    fullScreen = on;
    ++fullScreenChanges;
}

void RecordingHost::FitClientSize(int32_t width, int32_t height) {
    // Counts each request, even one for the present size. The new size takes effect at once, so
    // the next GetClientSize reports it.
    ++fits;
    clientWidth = width;
    clientHeight = height;
}

void RecordingHost::GetClientSize(int32_t& width, int32_t& height) const {
    width = clientWidth;
    height = clientHeight;
}

std::vector<uint8_t> ViewPicture(const VQPlaybackView& view, int32_t width, int32_t height) {
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    // Rows are packed without padding: a width of 800 gives a row step of 2400 bytes.
    view.CopyPixels(VQRect(0, 0, width, height), rgb.data(), size_t(width) * 3);
    return rgb;
}

}  // namespace view_test
