/*
 * Finds a name to show for an actor, trying the asset's own name, then the stored symbol name
 * split into words, then a fixed word. A null action is allowed and ends at the fixed word, so an
 * id without actions still gets a name.
 */
#include "presentation/studio/VQActorName.h"

#include "foundation/undo/VQNamedUndoObject.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "presentation/studio/VQPresentationAsset.h"

namespace {

bool ActorNameIsUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool ActorNameIsLowerOrDigit(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); }

}  // namespace

VQString VQReadableSymbolName(const VQString& symbol) {
    std::u16string_view rest = symbol.View();
    while (!rest.empty() && rest.front() == u'_') rest.remove_prefix(1);
    // The capital after the prefix is required: "VQTitle" loses its prefix, "VQueue" and a bare
    // "VQ" stay whole.
    if (rest.size() > 2 && rest.substr(0, 2) == u"VQ" && ActorNameIsUpper(rest[2])) rest.remove_prefix(2);
    std::u16string words;
    for (size_t i = 0; i < rest.size(); ++i) {
        // A capital after a capital gets no space: "Title2Box" becomes "Title2 Box", "HTMLPage"
        // stays as it is.
        if (i > 0 && ActorNameIsUpper(rest[i]) && ActorNameIsLowerOrDigit(rest[i - 1])) words += u' ';
        words += rest[i];
    }
    return VQString(words.c_str());
}

VQString VQActorNameOf(const VQPresentationPointAction* action) {
    if (const auto* studio = dynamic_cast<const VQCPresentationPointAction*>(action)) {
        if (VQPresentationAsset* asset = studio->GetAsset()) {
            VQString shown = asset->GetAssetObject().GetName();
            if (!shown.IsEmpty()) return shown;
        }
    }
    const VQString readable = action ? VQReadableSymbolName(action->GetSymbolName()) : VQString();
    return readable.IsEmpty() ? VQString(u"Actor") : readable;
}

VQString VQActorNameIn(const VQPresentation& presentation, int32_t actorId) {
    VQPresentationPointAction* first = presentation.FindActorFirstAction(actorId, true);
    if (!first) first = presentation.FindActorFirstAction(actorId, false);
    return VQActorNameOf(first);
}
