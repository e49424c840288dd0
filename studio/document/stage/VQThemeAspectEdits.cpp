/*
 * Edits a theme's list of aspects, its default aspect and its background colour, and carries the
 * changes that affect it over to the open presentation. The edits check their input first and
 * return false before opening an undo step when there is nothing to do. SetDefaultAspect and
 * EditDefaultAspect call PresentationTakes inside their step, so the theme and the presentation
 * change under one undo entry. AddAspect and DeleteDefaultAspect work on the theme alone.
 */
#include "studio/document/stage/VQThemeAspectEdits.h"

#include "assets/theme/VQCAssetTheme.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQNamedUndoObjectList.h"
#include "presentation/section/VQPresentationAspect.h"
#include "presentation/studio/VQCPresentation.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/stage/VQPresentationCommands.h"
#include "studio/document/stage/VQStageStrings.h"

namespace VQThemeAspectEdits {

namespace {

// The name is not compared: two objects with the same id and size count as one aspect even if
// their names differ.
bool SameAspect(const VQPresentationAspect& a, const VQPresentationAspect& b) {
    return &a == &b ||
           (a.GetUniqueID() == b.GetUniqueID() && a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight());
}

// The presentation shows the aspect, its actions moved so that the content stays centred.
void PresentationTakes(VQAppThemeDoc& doc, const VQPresentationAspect& aspect) {
    VQCPresentation* p = doc.GetPresentation();
    if (!p) return;
    int32_t dx = 0, dy = 0;
    // Must run before SetAspect, because the offsets are worked out from the aspect the
    // presentation still has.
    VQPresentationCommands::AspectOffsets(p->GetAspect(), aspect, dx, dy);
    p->SetAspect(aspect);
    if (dx != 0 || dy != 0) p->OffsetAllActions(dx, dy);
}

}  // namespace

// The index returned in selected is that of the first entry matching the default. If none matches
// it falls back to 0, so -1 means that there are no entries.
std::vector<AspectEntry> DefaultAspectEntries(const VQAppThemeDoc& doc, int& selected) {
    std::vector<AspectEntry> entries;
    selected = -1;
    const VQCAssetTheme* theme = doc.GetTheme();
    if (!theme || !theme->GetAspects()) return entries;
    const VQPresentationAspect* current = theme->GetDefaultAspect();
    for (VQUndoObject* element : *theme->GetAspects()) {
        auto* aspect = static_cast<VQPresentationAspect*>(element);
        if (selected < 0 && current && SameAspect(*aspect, *current)) selected = int(entries.size());
        entries.push_back({aspect->GetName(), aspect});
    }
    if (selected < 0 && !entries.empty()) selected = 0;
    return entries;
}

// The chosen aspect must be an element of the theme's own list. The test against the default is by
// address, so another element of equal id and size is still accepted.
bool SetDefaultAspect(VQAppThemeDoc& doc, VQPresentationAspect& chosen) {
    VQCAssetTheme* theme = doc.GetTheme();
    if (!theme || !theme->GetAspects() || !theme->GetAspects()->Find(&chosen) || &chosen == theme->GetDefaultAspect())
        return false;
    const VQString from = theme->GetDefaultAspect() ? theme->GetDefaultAspect()->GetName() : VQString();
    VQUndoTransaction step(VQStageStringWith(VQStageText::kChangeDefaultAspect, from, chosen.GetName()).c_str(), &doc);
    theme->SetDefaultAspect(&chosen);
    PresentationTakes(doc, chosen);
    return true;
}

// The new aspect joins the end of the list and does not become the default. The local reference
// holds it until the list has taken it, and is released after the undo step has closed.
bool AddAspect(VQAppThemeDoc& doc, const VQString& name, int32_t widthPixels, int32_t heightPixels) {
    VQCAssetTheme* theme = doc.GetTheme();
    if (!theme || !theme->GetAspects() || widthPixels <= 0 || heightPixels <= 0) return false;
    auto* aspect = new VQPresentationAspect;
    aspect->SetRefCounted();
    aspect->AddRef();
    aspect->SetName(name.c_str());
    aspect->SetSizePixels(widthPixels, heightPixels);
    {
        VQUndoTransaction step(VQStageStringWith(VQStageText::kAddAspect, name).c_str(), &doc);
        theme->GetAspects()->AddTail(aspect);
    }
    aspect->Release();
    return true;
}

bool EditDefaultAspect(VQAppThemeDoc& doc, const VQString& name, int32_t widthPixels, int32_t heightPixels) {
    VQCAssetTheme* theme = doc.GetTheme();
    VQPresentationAspect* aspect = theme ? theme->GetDefaultAspect() : nullptr;
    if (!aspect || widthPixels <= 0 || heightPixels <= 0) return false;
    int32_t width = 0, height = 0;
    aspect->GetSizeInPixels(width, height);
    if (aspect->GetName() == name && width == widthPixels && height == heightPixels) return false;
    // Built before SetName, so the description carries the old name: renaming A to B reads Edit
    // Aspect "A".
    VQUndoTransaction step(VQStageStringWith(VQStageText::kEditAspect, aspect->GetName()).c_str(), &doc);
    aspect->SetName(name.c_str());
    aspect->SetSizePixels(widthPixels, heightPixels);
    PresentationTakes(doc, *aspect);
    return true;
}

// Requires two aspects so that one is left after the deletion.
bool CanDeleteDefaultAspect(const VQAppThemeDoc& doc) {
    const VQCAssetTheme* theme = doc.GetTheme();
    return theme && theme->GetDefaultAspect() && theme->GetAspects() && theme->GetAspects()->GetCount() >= 2;
}

bool DeleteDefaultAspect(VQAppThemeDoc& doc) {
    if (!CanDeleteDefaultAspect(doc)) return false;
    VQCAssetTheme* theme = doc.GetTheme();
    // The name has to be read while the default aspect still exists.
    VQUndoTransaction step(VQStageStringWith(VQStageText::kDeleteAspect, theme->GetDefaultAspect()->GetName()).c_str(),
                           &doc);
    return theme->DeleteDefaultAspect() != nullptr;
}

bool SetThemeBackgroundColor(VQAppThemeDoc& doc, uint32_t colorRef) {
    VQCAssetTheme* theme = doc.GetTheme();
    // Converted before the comparison, so that both colours are in the theme's byte order and
    // choosing the present colour makes no undo step.
    const uint32_t color = VQPresentationCommands::PresentationColorOf(colorRef);
    if (!theme || color == theme->GetBackgroundColor()) return false;
    // No description of its own: the theme's entry names the step.
    VQUndoTransaction step(u"", &doc);
    theme->ApplyImportedBackgroundColor(color);
    if (VQCPresentation* p = doc.GetPresentation()) p->SetBackgroundColor(color);
    return true;
}

// Reverses the order of the upper three bytes and drops the lowest: 0x11223344 becomes 0x332211.
// Without a theme the result is white.
uint32_t ThemeBackgroundColorRef(const VQAppThemeDoc& doc) {
    const VQCAssetTheme* theme = doc.GetTheme();
    if (!theme) return 0xFFFFFF;
    const uint32_t color = theme->GetBackgroundColor();
    return (color >> 24 & 0xFF) | (color >> 16 & 0xFF) << 8 | (color >> 8 & 0xFF) << 16;
}

}  // namespace VQThemeAspectEdits
