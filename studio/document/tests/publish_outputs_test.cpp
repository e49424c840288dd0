// Publishing from the document: the publish dictionary, the viewer file and the SWF movie
// with its page, written from a show bound to the sample theme and read back by the
// players' reader, the SWF reader and the headless player.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "document_test_support.h"
#include "player/headless/VQHeadlessPlayer.h"
#include "players/viewer/VQViewerFile.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionSoundData.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/section/VQPresentationLists.h"
#include "render/raster/VQRasterWorkers.h"
#include "script/exec/VQActionEngine.h"
#include "script/testing/VQTestPlayer.h"
#include "studio/document/document/VQDocumentStrings.h"
#include "studio/document/publish/VQFlashPage.h"
#include "studio/document/publish/VQPublishDictionary.h"
#include "studio/document/publish/VQPublishFlash.h"
#include "studio/document/publish/VQPublishImage.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFDef.h"
#include "swf/movie/VQRenderSWFFilter.h"

using namespace doc_test;

namespace {

// The id texts of the main line of a show.
std::vector<std::string> MainLineIds(VQPresentation* presentation) {
    std::vector<std::string> ids;
    for (VQPresentationPlaybackPoint* p = presentation->GetHeadPoint(); p; p = p->GetNext()) {
        VQString text;
        p->GetPointID().Format(&text);
        ids.push_back(text.ToUtf8());
    }
    return ids;
}

struct Publishing : ::testing::Test {
    std::string folder, themePath;
    RecordingHost host;
    std::unique_ptr<VQAppThemeDoc> doc;
    void SetUp() override {
        folder = TestFolder("publish");
        themePath = folder + "t.vqct";
        WriteSampleThemeFile(themePath);
        doc = std::make_unique<VQAppThemeDoc>(host);
        BindShowToTheme(*doc, themePath);
        ASSERT_NE(doc->GetPresentation()->GetHeadPoint(), nullptr);
    }
    void TearDown() override {
        doc.reset();
        std::filesystem::remove_all(folder);
    }
    VQRenderDictionary* Theme() const { return doc->GetTheme()->GetDictionary(); }
};

}  // namespace

TEST_F(Publishing, ThePublishDictionaryHoldsWhatTheShowUsesAndAPictureOfEveryScene) {
    VQRenderDictionary* published = doc->BuildPublishSprite(false);
    ASSERT_NE(published, nullptr);
    EXPECT_NE(published->GetFlags() & VQRenderDictionary::kFlagPublishing, 0u);
    for (const std::string& id : MainLineIds(doc->GetPresentation()))
        EXPECT_NE(published->FindByName(VQString::FromUtf8("__VQPP-" + id)), nullptr) << id;
    // The players' outputs carry the sound actor and the scene picker whether used or not.
    for (const char16_t* name : {VQPublishDictionary::kSoundActorName, VQPublishDictionary::kPointPickerName})
        EXPECT_NE(published->FindByName(VQString(name)), nullptr) << VQString(name).ToUtf8();
    // Not the theme's whole movie: the bullet slide is not on the show's stage.
    EXPECT_EQ(published->FindByName(VQString(u"PlainMarkerAmber")), nullptr);
    // The theme is left unmarked, with no pending new ids.
    Theme()->ForEachDefinition([](int32_t id, VQRenderDefinition* d) {
        EXPECT_FALSE(d->IsMarked()) << id;
        EXPECT_FALSE(d->HasFlag(VQRenderDefinition::flagRemapPending)) << id;
    });
    published->Release();
}

TEST_F(Publishing, AViewerFileOfTheDocumentPlaysItsScenesFromThePublishDictionary) {
    const std::string path = folder + "Talk.vqcv";
    VQPublishFailure failure;
    ASSERT_TRUE(doc->WriteViewerFile(path, &failure)) << failure.reason.ToUtf8();
    VQViewerFile loaded;
    ASSERT_EQ(loaded.ReadFile(path), VQViewerFile::Status::ok) << loaded.GetError();
    EXPECT_LT(loaded.GetDictionary()->GetDefinitionCount(), Theme()->GetDefinitionCount() +
                                                                int(MainLineIds(doc->GetPresentation()).size()) * 2);
    EXPECT_EQ(MainLineIds(loaded.GetPresentation()), MainLineIds(doc->GetPresentation()));
    EXPECT_NE(loaded.GetDictionary()->FindByName(VQString(VQPublishDictionary::kSoundActorName)), nullptr);
}

namespace {

// A published movie played headless: its traces, after the first frames and after each
// key.
std::vector<std::string> PlayPublishedMovie(const std::string& path, const std::vector<std::string>& keys) {
    InitRasterWorkers(1);
    VQTraceCollector collector;
    VQActionTraceSink* saved = VQActionEngine::Get().GetTraceSink();
    VQActionEngine::Get().SetTraceSink(&collector);
    {
        std::string input = "[\n  { \"type\": \"Wait\" },\n  { \"type\": \"Wait\" },\n  { \"type\": \"Wait\" }";
        for (const std::string& key : keys)
            input += ",\n  { \"type\": \"KeyDown\", \"key\": \"" + key + "\" },\n  { \"type\": \"KeyUp\", \"key\": \"" +
                     key + "\" },\n  { \"type\": \"Wait\" }";
        input += "\n]\n";
        const std::string inputPath = path + ".input.json";
        std::ofstream(inputPath) << input;
        VQHeadlessPlayer player;
        std::string error;
        EXPECT_TRUE(player.Load(path, error)) << error;
        EXPECT_TRUE(player.LoadInput(inputPath, error)) << error;
        player.PlayFrames(4 + int(keys.size()));
    }
    VQActionEngine::Get().SetTraceSink(saved);
    for (const std::string& report : collector.reports) ADD_FAILURE() << report;
    // The scenes shown. The classes written for the show trace nothing of their own.
    std::vector<std::string> shown;
    for (const std::string& line : collector.traces) {
        EXPECT_EQ(line.find("constructor"), std::string::npos) << line;
        if (line.rfind("scene ", 0) == 0) shown.push_back(line);
    }
    return shown;
}

}  // namespace

TEST_F(Publishing, ThePublishedSwfReadsBackAndPlaysTheShowsScenesInOrder) {
    const std::string path = folder + "Talk.swf";
    VQPublishFailure failure;
    ASSERT_TRUE(doc->WriteFlashMovie(path, &failure)) << failure.reason.ToUtf8();
    const Bytes movie = ReadAll(path);
    ASSERT_GT(movie.size(), 1025u);
    EXPECT_EQ(std::string(movie.begin(), movie.begin() + 3), "CWS");
    EXPECT_EQ(movie[3], 8);

    VQRenderDictionary* read = VQNewMovieDictionary();
    VQRenderSWFFilter reader;
    ASSERT_TRUE(reader.LoadMemory(movie.data(), uint32_t(movie.size()), -1, nullptr, read, read->GetRootSprite(),
                                  false));
    EXPECT_FALSE(reader.IsTruncated());
    const VQPresentationAspect& aspect = doc->GetPresentation()->GetAspect();
    EXPECT_EQ(reader.GetFrameRect().right, aspect.GetWidth() - 1);
    EXPECT_EQ(reader.GetFrameRect().bottom, aspect.GetHeight() - 1);
    EXPECT_EQ(reader.GetFrameRate(), 7680);
    EXPECT_EQ(reader.GetFrameCount(), 2);
    // The classes the scene code builds on are in the movie, under the shortened prefix:
    // a player that keeps to the standard makes no scene without its base class.
    for (const char* suffix : {"PresentationPoint", "PresentationPointAction", "TextFormat", "PresentationDefinition"}) {
        bool found = false;
        read->ForEachName([&](const VQString& name, int32_t) {
            const std::string text = name.ToUtf8();
            found |= text.rfind("__Packages.__", 0) == 0 && text.size() == 15 + std::strlen(suffix) &&
                     text.compare(15, std::string::npos, suffix) == 0;
        });
        EXPECT_TRUE(found) << suffix;
    }
    read->Release();

    const std::vector<std::string> ids = MainLineIds(doc->GetPresentation());
    ASSERT_GE(ids.size(), 2u);
    // Right twice and Left once (a scene with a play delay may also move on by itself):
    // the scenes of the main line one after the other, then one back.
    const std::vector<std::string> traces = PlayPublishedMovie(path, {"Right", "Right", "Left"});
    ASSERT_GE(traces.size(), 4u);
    auto indexOf = [&](const std::string& trace) {
        for (size_t i = 0; i < ids.size(); ++i)
            if (trace == "scene " + ids[i]) return int(i);
        return -100;
    };
    EXPECT_EQ(indexOf(traces[0]), 0);
    for (size_t i = 1; i + 1 < traces.size(); ++i) EXPECT_EQ(indexOf(traces[i]), indexOf(traces[i - 1]) + 1) << i;
    EXPECT_EQ(indexOf(traces.back()), indexOf(traces[traces.size() - 2]) - 1);

    // The page beside it names the movie.
    const Bytes pageBytes = ReadAll(folder + "Talk.html");
    const std::string page(pageBytes.begin(), pageBytes.end());
    EXPECT_NE(page.find("src=\"./Talk.swf\""), std::string::npos);
}

// Sharing makes its movie as the SWF publish does, but a presentation whose movie would
// carry an embedded SWF movie is refused with the message that says so (string 20052);
// publishing the SWF itself still takes it.
TEST_F(Publishing, TheSharedMovieRefusesAPresentationWithAnEmbeddedMovie) {
    std::vector<uint8_t> movie;
    VQPublishFailure failure;
    bool embedded = true;
    ASSERT_TRUE(VQPublishFlash::BuildFlashMovie(doc->GetPublishContext(), movie, &failure, &embedded))
        << failure.reason.ToUtf8();
    EXPECT_FALSE(embedded);

    // A movie of the library that a scene's action names (a one-frame SWF file).
    const uint8_t clipBytes[] = {'F', 'W', 'S', 8, 17, 0, 0, 0, 0, 0, 12, 1, 0, 0x40, 0, 0, 0};
    const int32_t id = Theme()->FindFreeId();
    auto* clip = new VQRenderSWFDef(id, Theme(), clipBytes, sizeof clipBytes, VQString(u"EmbeddedClip"));
    clip->SetRefCounted();
    Theme()->SetDefinition(id, clip);
    Theme()->SetExportName(VQString(u"EmbeddedClip"), id);
    VQPresentationPointActionList* actions = nullptr;
    for (VQPresentationPlaybackPoint* p = doc->GetPresentation()->GetHeadPoint(); p && !actions; p = p->GetNext())
        if (!p->GetActions()->IsEmpty()) actions = p->GetActions();
    ASSERT_NE(actions, nullptr);
    auto* names = new VQActionSoundData;
    names->SetSoundName(u"EmbeddedClip");
    static_cast<VQPresentationPointAction*>(actions->GetHead())->AddActionData(names);

    failure = VQPublishFailure();
    EXPECT_FALSE(VQPublishFlash::BuildFlashMovie(doc->GetPublishContext(), movie, &failure, &embedded));
    EXPECT_TRUE(embedded);
    EXPECT_TRUE(movie.empty());
    EXPECT_EQ(failure.reason, VQDocumentString(20052));
    EXPECT_NE(failure.reason.Find(u"embedded Adobe\u00AE Flash\u00AE movie clips"), -1);
    EXPECT_TRUE(VQPublishFlash::BuildFlashMovie(doc->GetPublishContext(), movie, &failure)) << failure.reason.ToUtf8();
}
