/*
 * Assembles the take-away for one publish context and writes it out as an executable.
 * PublishWayfoldExecutable takes the caller's record or has BuildDefaultRecord make one, checks
 * both programs, reads the Projector into memory and hands everything to the writer. The default
 * record needs its steps in order: the template movie is loaded into a dictionary, the scene
 * pictures are rendered into it, and only then is the playback chain copied, because the copy
 * keeps points that already have a picture. Reasons for failure travel up through optional
 * pointers, so each may be null.
 */
#include "studio/document/publish/VQPublishTakeAway.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "player/core/VQMovieDictionary.h"
#include "players/takeaway/VQTakeAwayExecutable.h"
#include "players/takeaway/VQTakeAwayRecord.h"
#include "players/takeawaywindow/VQTakeAwayChains.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "resources/takeaway/VQTakeAwayTemplates.h"
#include "studio/document/publish/VQPublishDictionary.h"
#include "studio/document/publish/VQPublishImage.h"
#include "studio/document/publish/VQPublishPrograms.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

void TakeAwayProblem(VQString* problem, const char16_t* text) {
    if (problem) *problem = VQString(text);
}

// The Projector program's bytes; false when the file cannot be read whole.
bool ReadProgramFile(const std::string& path, std::vector<uint8_t>& out) {
    // Binary mode and stream buffer iterators keep every byte as it is; formatted reading would
    // skip bytes that look like white space.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file counts as unreadable, so the caller gets at least one byte whenever this
    // returns true.
    return !in.bad() && !out.empty();
}

// The points of a line (and of its branches) that have a picture and an id, as a new
// chain the take-away pages through; null when none has.
VQPresentationPlaybackPoint* CopyHandOutLine(VQPresentationPlaybackPoint* from, VQPresentationPlaybackPoint* previous,
                                             int depth) {
    // Builds the new line front to back: head is what the caller receives, last is where the next
    // copy is linked. The source points are only read.
    VQPresentationPlaybackPoint* head = nullptr;
    VQPresentationPlaybackPoint* last = nullptr;
    for (VQPresentationPlaybackPoint* p = from; p; p = p->GetNext()) {
        // A skipped point takes its branches with it, since they would have no copy to hang from.
        // In a line A, B, C where B has no picture, the copy of C follows the copy of A directly.
        if (!p->HasPreview() || p->GetPointID().IsNull()) continue;
        // The first copy of a branch gets the point it branches from as its previous point, later
        // ones get their neighbour. On the main line the first copy gets null.
        VQPresentationPlaybackPoint* copy = VQPresentationPlaybackPoint::ConstructWithId(p->GetPointID(), last ? last : previous);
        // Limits the recursion: points at the deepest allowed level are still copied, but without
        // their branches. A branch in which no point qualifies returns null and is not added.
        if (depth < VQPresentationPlaybackPoint::kMaxBranchNesting)
            for (VQPresentationPlaybackPoint* branch : p->GetBranches())
                if (VQPresentationPlaybackPoint* branchCopy = CopyHandOutLine(branch, copy, depth + 1))
                    copy->AddBranch(branchCopy);
        if (last) last->SetNext(copy);
        else head = copy;
        last = copy;
    }
    return head;
}

}  // namespace

void VQPublishTakeAway::LargePictureSize(const VQPublishContext& context, int32_t& width, int32_t& height) {
    width = height = 0;
    const int32_t layout = context.takeAwayLayout;
    // The layout is checked before it indexes the table. With no presentation or an unknown layout
    // the size stays (0, 0).
    if (!context.presentation || layout < 0 || layout >= VQTakeAwayTemplates::kLayoutCount) return;
    width = VQTakeAwayTemplates::kLayouts[layout].largeSnapshotWidth;
    height = VQTakeAwayTemplates::kLayouts[layout].largeSnapshotHeight;
    // FitSize works in place: it receives the layout's picture box and leaves the fitted size in
    // the same two variables.
    context.presentation->GetAspect().FitSize(width, height);
}

VQRenderDictionary* VQPublishTakeAway::BuildDefaultDictionary(const VQPublishContext& context, int32_t& frameRate,
                                                              uint32_t& backgroundColor, VQRect& frame,
                                                              VQString* problem) {
    const VQResourceData* movie = VQTakeAwayTemplates::Find(context.takeAwayLayout);
    // This also covers BuildDefaultRecord, which uses the presentation without a check of its own
    // once a dictionary has come back.
    if (!context.presentation || !movie) {
        TakeAwayProblem(problem, u"The take-away layout of the presentation is unknown.");
        return nullptr;
    }
    VQRenderDictionary* dictionary = VQNewMovieDictionary();
    dictionary->SetFlags(dictionary->GetFlags() | VQRenderDictionary::kFlagPublishing);
    dictionary->GetRootSprite()->SetFrameCount(1);
    VQRenderSWFFilter reader;
    if (!reader.LoadMemory(movie->data, movie->size, -1, nullptr, dictionary, dictionary->GetRootSprite(), false)) {
        // The new dictionary belongs to this method until it is returned, so a failed load has to
        // release it here.
        dictionary->Release();
        TakeAwayProblem(problem, u"The take-away layout's movie cannot be read.");
        return nullptr;
    }
    // The reader has these values only after a successful load; on the earlier returns the
    // caller's variables are left untouched.
    frameRate = reader.GetFrameRate();
    backgroundColor = reader.GetBackgroundColor();
    frame = reader.GetFrameRect();

    int32_t largeWidth = 0, largeHeight = 0;
    LargePictureSize(context, largeWidth, largeHeight);
    const VQPoint base = context.presentation->GetPreviewBaseSize();
    int32_t viewWidth = 0, viewHeight = 0;
    if (context.renderer) {
        const VQRect view = context.renderer->GetViewRect();
        // The rectangle's right edge is inclusive, hence the + 1: a view from 0 to 799 is 800
        // wide.
        viewWidth = view.right - view.left + 1;
    } else {
        context.presentation->GetAspect().GetSizeInPixels(viewWidth, viewHeight);
    }
    // The width is the divisor of both scales below, so it must end up positive even when neither
    // the view nor the base size gives one.
    if (viewWidth <= 0) viewWidth = base.x > 0 ? base.x : 1;
    if (context.progress) context.progress(VQString(kAddingLargeSnapshotsText));
    // Both scales are taken from widths alone. With a view 800 wide, a base width of 160 and a
    // large width of 400, the small pictures are drawn at 0.2 and the large ones at 0.5.
    context.presentation->CreatePointPreviews(context.renderer, dictionary, double(base.x) / viewWidth,
                                              double(largeWidth) / viewWidth, false);
    dictionary->ClearMarks(false);
    return dictionary;
}

VQPresentationPlaybackPoint* VQPublishTakeAway::CopyHandOutChain(const VQPublishContext& context) {
    return context.presentation ? CopyHandOutLine(context.presentation->GetHeadPoint(), nullptr, 0) : nullptr;
}

bool VQPublishTakeAway::BuildDefaultRecord(const VQPublishContext& context, VQTakeAwayRecord& record,
                                           VQString* problem) {
    int32_t frameRate = 0;
    uint32_t background = 0;
    VQRect frame;
    VQRenderDictionary* dictionary = BuildDefaultDictionary(context, frameRate, background, frame, problem);
    if (!dictionary) return false;
    // The chain after the pictures were rendered: it keeps only points with a picture.
    std::unique_ptr<VQPresentationPlaybackPoint> chain(CopyHandOutChain(context));
    if (!chain) {
        dictionary->Release();
        TakeAwayProblem(problem, u"The presentation has no scene to hand out.");
        return false;
    }
    // The second chain is a single point with the id of the first handed-out scene. It is made
    // anew, so each chain has its own owner and is deleted separately.
    std::unique_ptr<VQPresentationPlaybackPoint> base(
        VQPresentationPlaybackPoint::ConstructWithId(chain->GetPointID(), nullptr));
    record.presentationId = context.presentation->GetUniqueID();
    record.flags = 0;
    record.movieBounds = frame;
    record.backgroundColor = background;
    record.frameRate = frameRate;
    record.SetDictionary(dictionary);
    // Gives up the reference that came from BuildDefaultDictionary; from here the dictionary lives
    // through the record.
    dictionary->Release();
    // The record stores encoded chains, not the points, so both chains may be deleted when this
    // method returns.
    record.playbackChain = VQEncodeTakeAwayChain(chain.get());
    record.snapshotChain = VQEncodeTakeAwayChain(base.get());
    return true;
}

bool VQPublishTakeAway::PublishWayfoldExecutable(const VQPublishContext& context, const std::string& launcherPath,
                                                 const std::string& projectorPath, const std::string& targetPath,
                                                 const VQTakeAwayRecord* record, VQPublishFailure* failure) {
    // Declared outside the block because record may point to it until the executable has been
    // written.
    VQTakeAwayRecord built;
    if (!record) {
        VQString problem;
        if (!BuildDefaultRecord(context, built, &problem)) {
            if (failure) failure->reason = problem;
            return false;
        }
        record = &built;
    }
    // A missing program is told as itself, not as the target it was to become.
    if (!VQPublishPrograms::CanCopy("take-away launcher", launcherPath, failure) ||
        !VQPublishPrograms::CanCopy("Projector", projectorPath, failure))
        return false;
    std::vector<uint8_t> projector;
    // The file can still fail to read after CanCopy accepted it, so this case sets its own reason.
    if (!ReadProgramFile(projectorPath, projector)) {
        if (failure) failure->reason = VQString::FromUtf8("The Projector program " + projectorPath + " cannot be read.");
        return false;
    }
    VQFileException error;
    if (VQWriteTakeAwayExecutable(launcherPath, projector, *record, targetPath, &error)) return true;
    // The error names the file it concerns when it knows it; otherwise the target path is
    // reported.
    if (failure) failure->SetFileError(error, error.m_fileName.IsEmpty() ? targetPath : error.m_fileName.ToUtf8());
    return false;
}
