/*
 * Builds complete take-away records for the window tests from a compiled-in layout template. The
 * template's dictionary receives the preview pictures of a chain of points, and the record then
 * gets that dictionary, the encoded chain and a second encoded line of points with the same ids.
 * Dictionaries are reference counted, while a chain is a plain pointer whose head the caller must
 * delete.
 */
#include "takeaway_window_support.h"

#include <gtest/gtest.h>

#include "players/takeawaywindow/VQTakeAwayChains.h"
#include "player/core/VQMovieDictionary.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "resources/takeaway/VQTakeAwayTemplates.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"

namespace takeaway_window_test {

TemplateMovie ReadTemplate(int layout) {
    TemplateMovie movie;
    const VQResourceData* data = VQTakeAwayTemplates::Find(layout);
    if (!data) {
        ADD_FAILURE() << "no take-away template for layout " << layout;
        return movie;
    }
    movie.dictionary = VQNewMovieDictionary();
    VQRenderSWFFilter reader;
    if (!reader.LoadMemory(data->data, data->size, -1, nullptr, movie.dictionary, movie.dictionary->GetRootSprite(),
                           false)) {
        ADD_FAILURE() << "the take-away template does not read";
        // Dropping the reference here lets callers test for a null dictionary on either failure.
        movie.dictionary->Release();
        movie.dictionary = nullptr;
        return movie;
    }
    movie.frame = reader.GetFrameRect();
    movie.background = reader.GetBackgroundColor();
    movie.frameRate = reader.GetFrameRate();
    return movie;
}

void SetNotesText(VQPresentationPlaybackPoint* point, const char16_t* text) {
    // A failed ASSERT leaves only this function; the caller carries on.
    VQRenderActionTextFormatBlockList* runs = point->GetTextRuns();
    ASSERT_NE(runs, nullptr);
    runs->text = VQString(text);
    runs->blocks.clear();
}

VQString NotesText(VQPresentationPlaybackPoint* point) {
    VQRenderActionTextFormatBlockList* runs = point ? point->GetTextRuns() : nullptr;
    return runs ? runs->text : VQString();
}

VQPresentationPlaybackPoint* MakeChain(int count, const std::vector<const char16_t*>& notes) {
    VQPresentationPlaybackPoint* head = nullptr;
    VQPresentationPlaybackPoint* last = nullptr;
    for (int i = 0; i < count; ++i) {
        VQUniqueID id;
        VQPresentationPlaybackPoint* point = VQPresentationPlaybackPoint::ConstructWithId(id, last);
        point->GetPreview().Create(64, 48, 32);
        // Each scene gets its own shade: scene 0 is FF203040, scene 1 is FF304050.
        point->GetPreview().Fill(0xFF000000u | uint32_t(0x203040 + i * 0x101010));
        // The list may be shorter than the chain, and a null entry skips its scene: {nullptr,
        // u"b"} gives notes to the second only.
        if (size_t(i) < notes.size() && notes[i]) SetNotesText(point, notes[i]);
        if (last) last->SetNext(point);
        else head = point;
        last = point;
    }
    return head;
}

std::vector<VQUniqueID> LineIds(VQPresentationPlaybackPoint* head) {
    std::vector<VQUniqueID> ids;
    for (VQPresentationPlaybackPoint* p = head; p; p = p->GetNext()) ids.push_back(p->GetPointID());
    return ids;
}


VQTakeAwayRecord MakeTakeAwayRecord(int scenes, int snapshotCount, const std::vector<const char16_t*>& notes) {
    VQTakeAwayRecord record;
    TemplateMovie movie = ReadTemplate();
    if (!movie.dictionary) return record;
    // At least one scene is needed: MakeChain(0) returns null and the next line uses the chain.
    VQPresentationPlaybackPoint* chain = MakeChain(scenes, notes);
    chain->ExportPreviews(movie.dictionary, 1.0, u"__VQPPV-%s", false);
    // The record must take the dictionary before this function's reference is released, which
    // might otherwise be the last.
    record.SetDictionary(movie.dictionary);
    movie.dictionary->Release();
    record.movieBounds = movie.frame;
    record.backgroundColor = movie.background;
    record.frameRate = movie.frameRate;
    record.playbackChain = VQEncodeTakeAwayChain(chain);
    const std::vector<VQUniqueID> ids = LineIds(chain);
    VQPresentationPlaybackPoint* base = nullptr;
    VQPresentationPlaybackPoint* last = nullptr;
    // One point is made even for a count of 0, as the base point, and never more than there are
    // scenes: 3 scenes with 5 snapshots give 3 points.
    for (int i = 0; i < std::max(1, snapshotCount) && i < int(ids.size()); ++i) {
        VQPresentationPlaybackPoint* point = VQPresentationPlaybackPoint::ConstructWithId(ids[size_t(i)], last);
        if (last) last->SetNext(point);
        else base = point;
        last = point;
    }
    record.snapshotChain = VQEncodeTakeAwayChain(base);
    // Counts 0 and 1 both encode a single point; only this flag tells a base point from a real
    // snapshot.
    if (snapshotCount > 0) record.flags = VQTakeAwayRecord::kFlagHistory;
    // Both lines are already encoded, so the record no longer needs the points.
    delete base;
    delete chain;
    return record;
}

}  // namespace takeaway_window_test
