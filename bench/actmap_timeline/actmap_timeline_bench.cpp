// The act map of 1,000 acts (a line of acts, every tenth with a branch below a scene)
// painted into a 1,200 x 800 frame as it pans by 7 pixels a frame, and a timeline of 500
// rows (250 actors with one action each) painted into 800 x 600 as it scrolls by a row.
// Processor time per frame; the map's strips are the blank ones of acts without scene
// previews (rendering previews is the presentation's cost, timed elsewhere).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/core/VQMovieDictionary.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "presentation/testing/VQPresentationHarness.h"
#include "studio/document/actmap/VQActMap.h"
#include "studio/document/actmap/VQActMapHost.h"
#include "studio/document/actmap/VQActMapPainter.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/theme/VQThemeFile.h"
#include "studio/document/timeline/VQTimeline.h"
#include "studio/document/timeline/VQTimelinePainter.h"
#include "swf/core/VQRenderDictionary.h"

namespace {

// Answers each lookup with the same path, whatever identifier or numbers it is asked for, so the
// document finds the sample theme without a real search.
class OneTheme : public VQThemeLocator {
public:
    std::string path;
    std::string FindThemeFile(const VQUniqueID&, uint32_t, uint32_t) const override { return path; }
};

class BenchHost : public VQDocumentHost {
public:
    // The host hands out a pointer to this member, so the locator lives exactly as long as the
    // host.
    OneTheme themes;
    const VQThemeLocator* GetThemeLocator() const override { return &themes; }
};

// A document on the sample theme with a presentation of its own.
struct BenchDocument {
    std::string folder;
    BenchHost host;
    // Declared after host, on which it is built, and reset in the destructor before the folder
    // goes.
    std::unique_ptr<VQAppThemeDoc> doc;
    BenchDocument() {
        // The process id in the name keeps two runs at the same time out of each other's files.
        folder = "/tmp/bench_actmap_" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(folder);
        host.themes.path = folder + "sample.vqct";
        VQRenderDictionary* movie = VQReadMovieDictionary(VQPresentationHarness::ThemePath("plain"));
        VQCAssetTheme* theme = VQThemeFile::NewThemeFromMovie(*movie, VQString(u"Plain"));
        movie->Release();
        // The theme goes through a file: written here, then read back into the contents, so the
        // path the locator gives out names a real file by the time the document exists.
        VQThemeFile::Write(VQString::FromUtf8(host.themes.path), *theme, nullptr, nullptr);
        theme->Release();
        doc = std::make_unique<VQAppThemeDoc>(host);
        VQDocumentContents contents;
        VQThemeFile::Read(VQString::FromUtf8(host.themes.path), false, contents);
        // The library and the presentation are replaced after the read, so the document starts
        // with new ones whatever the read put there.
        contents.library = VQNewHeld<VQCAssetPresentation>();
        contents.presentation = VQNewHeld<VQCPresentation>();
        doc->TakeContents(contents);
    }
    ~BenchDocument() {
        doc.reset();
        std::filesystem::remove_all(folder);
    }
    VQCPresentation* Presentation() const { return doc->GetPresentation(); }
};

void BM_ActMapPaintWhilePanning(benchmark::State& state) {
    BenchDocument bench;
    VQCPresentation* p = bench.Presentation();
    {
        VQUndoRecordingSuspender quiet;
        if (!p->GetRootLayout()) p->AppendNewAct();
        VQPresentationLayout* last = p->GetRootLayout();
        // Counts from 1 because the root act is the first: an argument of 1,000 adds 999 more.
        for (int i = 1; i < int(state.range(0)); ++i) {
            VQPresentationSection* act = p->AddNewSection();
            act->AddNewPoint();
            // A branch leaves last where it is, so the line goes on from the same act: act 10
            // hangs from point 1 of act 9, and act 11 then follows act 9. Without a second point
            // there is no index 1, and the act extends the line instead.
            if (i % 10 == 0 && last->GetPointCount() > 1) {
                last->AddNewLayoutToContext(last->GetPointByIndex(1), act);
            } else {
                VQPresentationLayout* next = last->AppendChildForSection(act);
                // When no child layout comes back, last stays and the next act is tried on the
                // same parent.
                if (next) last = next;
            }
        }
    }
    VQActMapHost host;
    VQActMap map(*bench.doc, host);
    map.Recalc(1200, 800);
    VQMemoryDIB frame;
    // After SkipWithError the benchmark loop runs no iterations, so nothing is painted into a
    // frame that was not created.
    if (!frame.Create(1200, 800, 32)) state.SkipWithError("no frame");
    const VQActMapGeometry::PanLimits limits = map.GetPanLimits();
    int32_t x = limits.maxX;
    for (auto _ : state) {
        x -= 7;
        // Jumps back to the right end once past the left one: with limits of -20 and 0 the pans
        // are -7, -14, then 0 again. A range narrower than 7 would paint each frame at maxX.
        if (x < limits.minX) x = limits.maxX;
        map.SetPan(VQPoint(x, 40));
        VQActMapPainter::Paint(map, frame);
        // Makes the compiler treat the painted pixels as read, so the writes can't be dropped.
        benchmark::ClobberMemory();
    }
    // Taken from the map's own tree, so it shows how many nodes were laid out, not how many were
    // asked for.
    state.counters["acts"] = double(map.Tree().nodes.size());
}
BENCHMARK(BM_ActMapPaintWhilePanning)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_TimelinePaintWhileScrolling(benchmark::State& state) {
    BenchDocument bench;
    VQCPresentation* p = bench.Presentation();
    {
        VQUndoRecordingSuspender quiet;
        if (!p->GetRootLayout()) p->AppendNewAct();
        p->RebuildPlaybackChain(nullptr, nullptr, false);
        // Half the argument, as an actor and its action take a row each: 500 gives 250 passes,
        // each with a newly taken id.
        for (int i = 0; i < int(state.range(0)) / 2; ++i)
            p->AddActorAction(int32_t(p->TakeNextID()), nullptr, VQString(u"VQAddSound"), VQString(), 0);
    }
    VQTimeline timeline(17, 16);
    timeline.SetClientSize(800, 600);
    timeline.SetPresentation(p);
    VQMemoryDIB frame;
    if (!frame.Create(800, 600, 32)) state.SkipWithError("no frame");
    int32_t offset = 0;
    for (auto _ : state) {
        offset += 18;
        // The offset moves before the first paint, so a largest offset of 40 would give 18, 36,
        // then 0.
        if (offset > timeline.MaxVerticalOffset()) offset = 0;
        timeline.SetVerticalOffset(offset);
        VQTimelinePainter::Paint(timeline, frame);
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = double(timeline.Rows().size());
}
BENCHMARK(BM_TimelinePaintWhileScrolling)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
