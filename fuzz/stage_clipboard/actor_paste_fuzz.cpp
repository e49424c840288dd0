// Pastes untrusted bytes as an actor's lifetime ("VQElementLifetimeClipboardFormat")
// into the sample theme's presentation as the stage's Paste does: the record's theme id
// checked against the theme's, the record read with the theme as the archive's context,
// and its chain pasted at the current scene through PasteActions, as one undo step. Bit 0
// of the first byte puts the theme's own id in front of the rest. Undoing the paste gives
// back every scene's actions as they were (actor, action id, name, start, target); what
// does not paste changes none. The actions' run states and the scenes' pictures are the
// show's, made again as it plays, and are not compared. (The stage's redraw after a paste
// is left out: it took a second an input.)
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "assets/theme/VQCAssetTheme.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/undo/VQUndoManager.h"
#include "fuzz/stage_clipboard/StageFuzzSupport.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/section/VQPresentationLists.h"

namespace {

std::vector<uint8_t> ThemeIdBytes(const VQUniqueID& themeId) {
    VQMemoryFile file(64);
    {
        VQArchive archive(&file, VQArchive::store, false, 4096);
        VQUniqueID id(themeId);
        id.Serialize(archive);
        archive.Close();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

// Every action of every point of the show, in chain order.
std::vector<std::tuple<int32_t, int32_t, std::u16string, uint32_t, std::u16string>> Actions(VQPresentation& p) {
    std::vector<std::tuple<int32_t, int32_t, std::u16string, uint32_t, std::u16string>> all;
    if (!p.GetHeadPoint()) return all;
    p.GetHeadPoint()->ForEach([&](VQPresentationPlaybackPoint* point) {
        VQPresentationPointActionList* actions = point->GetActions();
        if (!actions) return;
        for (VQPosition at = actions->GetHeadPosition(); at;) {
            auto* action = static_cast<VQPresentationPointAction*>(actions->GetNext(at));
            all.emplace_back(action->GetActorId(), action->GetActionId(),
                             std::u16string(action->GetActionName().View()), action->GetStartTime(),
                             std::u16string(action->GetTargetPath().View()));
        }
    });
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static VQDocumentHost host;
    static VQAppThemeDoc* doc = stage_fuzz::OpenSampleDocument(host, VQ_FUZZ_SAMPLE_THEME).release();
    VQCAssetTheme* theme = doc->GetTheme();
    VQCPresentation* presentation = doc->GetPresentation();
    std::vector<uint8_t> bytes;
    if ((data[0] & 1) != 0) bytes = ThemeIdBytes(theme->GetThemeId());
    bytes.insert(bytes.end(), data + 1, data + size);

    const auto before = Actions(*presentation);
    VQUniqueID id;
    if (!VQStageClipboard::ReadLifetimeThemeId(bytes, id) || !(id == theme->GetThemeId())) return 0;
    const std::unique_ptr<VQStageClipboard::Lifetime> lifetime = VQStageClipboard::ReadLifetime(bytes, theme);
    if (!lifetime || !lifetime->chain) return 0;
    bool pasted = false;
    {
        VQUndoTransaction step(u"Paste Actor");
        pasted = presentation->PasteActions(lifetime->chain);
    }
    // The stage's scene always has a current point to paste at.
    if (!pasted || !VQUndoLastTransaction()) __builtin_trap();
    presentation->RebuildPlaybackChain();
    if (Actions(*presentation) != before) __builtin_trap();
    return 0;
}
