/*
 * Keeps the ribbon's theme-aspect controls and the open design's theme in step, in both
 * directions. Run reads the chosen value from the ribbon model, changes the theme through
 * VQThemeAspectEdits and then calls Refresh, which copies the theme's state back into the model
 * and asks for a new layout only if something differs. The ribbon and the design are set
 * separately and either may be null, so the code tests for both.
 */
#include "designer/window/VQDesignerThemeAspects.h"

#include <cstdio>
#include <string>
#include <vector>

#include "assets/theme/VQCAssetTheme.h"
#include "designer/document/VQDesignerDoc.h"
#include "foundation/undo/containers/VQNamedUndoObjectList.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "presentation/section/VQPresentationAspect.h"
#include "studio/document/stage/VQStageStrings.h"
#include "studio/document/stage/VQThemeAspectEdits.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/ribbon/VQRibbonModel.h"
#include "studio/shell/ribbon/VQStudioRibbon.h"
#include "studio/shell/window/VQAppDialogEditAspect.h"

namespace {

namespace Ids = VQThemeAspectCommands;
namespace Commands = VQThemeAspectEdits;

// The colour buttons hold 0xRRGGBB; the commands take a COLORREF (red in the low byte).
uint32_t SwappedRedAndBlue(uint32_t rgb) { return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16; }

}  // namespace

// Null is allowed when no design is open: Refresh then empties the combo and turns the colour
// button white.
void VQDesignerThemeAspects::SetDesign(VQDesignerDoc* design) {
    m_design = design;
    Refresh();
}

bool VQDesignerThemeAspects::IsCommand(uint32_t id) {
    return id == Ids::kDefaultAspect || id == Ids::kAddAspect || id == Ids::kEditAspect || id == Ids::kDeleteAspect ||
           id == Ids::kDefaultBackgroundColor;
}

std::optional<std::pair<bool, bool>> VQDesignerThemeAspects::GetState(uint32_t id) const {
    if (!IsCommand(id)) return std::nullopt;
    const VQCAssetTheme* theme = m_design ? m_design->GetTheme() : nullptr;
    bool enabled = theme != nullptr;
    // Delete and Edit need more than a theme. Edit is enabled only with a default aspect because
    // Run uses that aspect without testing it again.
    if (id == Ids::kDeleteAspect) enabled = m_design && Commands::CanDeleteDefaultAspect(*m_design);
    else if (id == Ids::kEditAspect) enabled = theme && theme->GetDefaultAspect();
    return std::pair{enabled, false};
}

bool VQDesignerThemeAspects::Run(uint32_t id) {
    const std::optional<std::pair<bool, bool>> state = GetState(id);
    // The test that enables the button also guards the command, so a disabled command does nothing
    // by any route. It also guarantees the theme the cases below work on.
    if (!state || !state->first || !m_design) return false;
    VQRibbonElement* element = m_ribbon ? m_ribbon->GetModel().FindElement(int32_t(id)) : nullptr;
    bool changed = false;
    switch (id) {
    case Ids::kDefaultAspect: {
        int selected = -1;
        const std::vector<Commands::AspectEntry> entries = Commands::DefaultAspectEntries(*m_design, selected);
        const int chosen = element ? element->selectedItem : -1;
        // The index comes from the ribbon while the list is built afresh, so it is range-checked.
        // It is -1 without a ribbon element. The index fits the list because Refresh fills the
        // combo from the same DefaultAspectEntries.
        if (chosen >= 0 && size_t(chosen) < entries.size())
            changed = Commands::SetDefaultAspect(*m_design, *entries[size_t(chosen)].aspect);
        break;
    }
    case Ids::kAddAspect: {
        // A new aspect starts with the model's default size.
        const VQPresentationAspect fresh;
        std::string name = VQStageString(VQStageText::kNewAspectName).ToUtf8();
        int32_t width = 0, height = 0;
        fresh.GetSizeInPixels(width, height);
        // The dialog edits the three values in place. If it returns false, && skips AddAspect and
        // the theme stays as it was.
        changed = VQAppDialogEditAspect::Edit(m_services.frame, name, width, height) &&
                  Commands::AddAspect(*m_design, VQString::FromUtf8(name), width, height);
        break;
    }
    case Ids::kEditAspect: {
        const VQPresentationAspect* aspect = m_design->GetTheme()->GetDefaultAspect();
        std::string name = aspect->GetName().ToUtf8();
        int32_t width = 0, height = 0;
        aspect->GetSizeInPixels(width, height);
        changed = VQAppDialogEditAspect::Edit(m_services.frame, name, width, height) &&
                  Commands::EditDefaultAspect(*m_design, VQString::FromUtf8(name), width, height);
        break;
    }
    case Ids::kDeleteAspect: changed = Commands::DeleteDefaultAspect(*m_design); break;
    case Ids::kDefaultBackgroundColor:
        if (!element || !element->colorPicker) break;
        // The button's 0xFF8000, for example, becomes the COLORREF 0x0080FF.
        changed = Commands::SetThemeBackgroundColor(*m_design, SwappedRedAndBlue(element->colorPicker->initialColor));
        // The theme's colour again: a beep, nothing recorded.
        if (!changed) VQToolkitBeep();
        break;
    default: break;
    }
    // This runs even when nothing changed, because the combo or the button may show a value the
    // theme did not take.
    Refresh();
    return changed;
}

void VQDesignerThemeAspects::Refresh() {
    if (!m_ribbon) return;
    VQRibbonModel& model = m_ribbon->GetModel();
    bool relayout = false;
    if (VQRibbonElement* combo = model.FindElement(int32_t(Ids::kDefaultAspect))) {
        int selected = -1;
        std::vector<std::string> names;
        if (m_design)
            for (const Commands::AspectEntry& entry : Commands::DefaultAspectEntries(*m_design, selected))
                names.push_back(entry.name.ToUtf8());
        if (names != combo->items || selected != combo->selectedItem) {
            combo->items = std::move(names);
            combo->selectedItem = selected;
            // The list was moved from names, so the text must be read from combo->items. With no
            // selection the index is -1 and the text is empty.
            combo->text = selected >= 0 ? combo->items[size_t(selected)] : std::string();
            relayout = true;
        }
    }
    if (VQRibbonElement* button = model.FindElement(int32_t(Ids::kDefaultBackgroundColor));
        button && button->colorPicker) {
        // The button shows white without a design, as it starts.
        const uint32_t rgb = m_design ? SwappedRedAndBlue(Commands::ThemeBackgroundColorRef(*m_design)) : 0xFFFFFF;
        if (button->colorPicker->initialColor != rgb) {
            button->colorPicker->initialColor = rgb;
            relayout = true;
        }
    }
    if (relayout && m_services.relayoutRibbon) m_services.relayoutRibbon();
}

void VQDesignerThemeAspects::WriteState(std::ostream& out) const {
    const VQCAssetTheme* theme = m_design ? m_design->GetTheme() : nullptr;
    if (!theme || !theme->GetAspects()) return;
    out << "theme-aspects " << theme->GetAspects()->GetCount() << " "
        << (theme->GetDefaultAspect() ? theme->GetDefaultAspect()->GetName().ToUtf8() : std::string()) << "\n";
    // Six digits and the ending zero fit, since the swapped colour has no bits above the low 24.
    char rgb[8];
    snprintf(rgb, sizeof rgb, "%06X", unsigned(SwappedRedAndBlue(Commands::ThemeBackgroundColorRef(*m_design))));
    out << "theme-background " << rgb << "\n";
}
