/*
 * Routes Select All, Cut, Copy and Paste to the text field being edited or, when no text is
 * edited, to the selected actor. RunCommand checks that a command is enabled before running it,
 * and the copy and paste paths check again what they need, since they can also be called directly.
 * The bytes are made and parsed by the VQStageClipboard functions. After a text change the format
 * controls are refreshed first, then a redraw is requested.
 */
#include "studio/document/text/VQStageClipboardCommands.h"

#include "assets/theme/VQCAssetTheme.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "player/text/VQRenderActionTextField.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/studio/VQCPresentation.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/document/text/VQStageClipboard.h"
#include "studio/document/text/VQTextEditor.h"
#include "studio/document/text/VQTextStrings.h"

using namespace VQStageClipboard;

VQStageClipboardCommands::VQStageClipboardCommands(VQAppThemeDoc& document, VQStageEditor& stage, VQTextEditor& text,
                                                   VQStageHost& host, VQClipboardAccess& clipboard)
    : m_document(document), m_stage(stage), m_text(text), m_host(host), m_clipboard(clipboard) {}

bool VQStageClipboardCommands::IsTextCase() const { return m_text.IsEditing() && m_text.GetEditedField(); }

bool VQStageClipboardCommands::CanSelectAll() const { return IsTextCase(); }

void VQStageClipboardCommands::OnSelectAll() {
    if (VQRenderActionTextField* field = m_text.GetEditedField()) {
        field->SelectAll();
        m_text.RefreshTextFormat();
        m_stage.RequestRedraw();
    }
}

bool VQStageClipboardCommands::CanCopy() const {
    // While text is edited the actor is not considered: a caret without a selection disables Copy
    // instead of copying the actor around it.
    if (m_text.IsEditing()) return IsTextCase() && m_text.GetCurrentFormat() && m_text.HasTextSelection();
    VQPlayerDisplayObject* selected = m_stage.GetSelectedActor();
    // The search for a VQActor member must end at the selected object itself. A part inside an
    // actor, where it ends at an ancestor, cannot be copied.
    return selected && selected->FindAncestorWithMember(VQString(u"VQActor"), true, true) == selected &&
           m_document.GetTheme();
}

bool VQStageClipboardCommands::CopyText() {
    VQRenderActionTextField* field = m_text.GetEditedField();
    if (!field || !m_text.HasTextSelection()) return false;
    VQRenderActionTextFormatBlockList runs;
    field->ExportSelection(&runs, false);
    // Both formats go in one call because SetData replaces the clipboard's contents; a second call
    // would drop the first format.
    m_clipboard.SetData({{kTextBlockFormat, WriteTextBlock(runs)}, {kPlainTextFormat, FieldTextToPlain(runs.text)}});
    return true;
}

bool VQStageClipboardCommands::CopyActor() {
    VQCPresentation* p = m_stage.GetPresentation();
    VQCAssetTheme* theme = m_document.GetTheme();
    const int32_t id = m_stage.GetSelectedActorId();
    if (!p || !theme || id == -1 || !CanCopy()) return false;
    // The action that adds the actor supplies the label: its asset's name if it has an asset,
    // otherwise the action's own name. Without that action nothing is copied.
    VQPresentationPointAction* add = p->FindActorAction(id, u"VQAddActor", false);
    if (!add) return false;
    auto* studio = dynamic_cast<VQCPresentationPointAction*>(add);
    const VQString label = studio && studio->GetAsset() ? studio->GetAssetName() : add->GetActionName();
    m_clipboard.SetData({{kLifetimeFormat, WriteLifetime(theme->GetThemeId(), label, *p, id)}});
    return true;
}

void VQStageClipboardCommands::OnCopy() {
    if (m_text.IsEditing()) CopyText();
    else CopyActor();
}

void VQStageClipboardCommands::OnCut() {
    if (m_text.IsEditing()) {
        // Nothing is deleted unless the copy was made, so a cut without a selection leaves the
        // text as it was.
        if (!CopyText()) return;
        m_text.GetEditedField()->DeleteSelectedText();
        m_text.RefreshTextFormat();
        m_stage.RequestRedraw();
        return;
    }
    if (CopyActor()) m_stage.OnCutActor();
}

bool VQStageClipboardCommands::CanPaste() const {
    VQCPresentation* p = m_stage.GetPresentation();
    if (!p || m_stage.IsPresentationPlaying() || !p->GetCurrentPoint()) return false;
    if (m_text.IsEditing())
        return IsTextCase() && (m_clipboard.HasFormat(kTextBlockFormat) || m_clipboard.HasFormat(kPlainTextFormat));
    return m_clipboard.HasFormat(kLifetimeFormat);
}

VQStageClipboardCommands::PasteResult VQStageClipboardCommands::Refuse() {
    m_host.Beep();
    return PasteResult::kRefused;
}

// Tells its failures apart for the caller: kRefused also beeps, kThemeMismatch asks for a message,
// and kNothing is silent. The document is not touched until the bytes have been read and parsed.
VQStageClipboardCommands::PasteResult VQStageClipboardCommands::OnPaste() {
    VQCPresentation* p = m_stage.GetPresentation();
    if (!p || m_stage.IsPresentationPlaying() || !p->GetCurrentPoint()) return Refuse();
    if (m_text.IsEditing()) {
        VQRenderActionTextField* field = m_text.GetEditedField();
        if (!field) return PasteResult::kNothing;
        // The formatted block is preferred because it carries the runs. If it is present but
        // malformed the paste ends there, without falling back to the plain text.
        if (m_clipboard.HasFormat(kTextBlockFormat)) {
            const std::optional<std::vector<uint8_t>> bytes = m_clipboard.GetData(kTextBlockFormat, kMaxPasteBytes);
            // The size is tested here as well, so the limit holds even if an implementation of
            // GetData returns more than it was asked for.
            if (!bytes || bytes->size() > kMaxPasteBytes) return Refuse();
            std::unique_ptr<VQRenderActionTextFormatBlockList> runs = ReadTextBlock(*bytes);
            if (!runs) return PasteResult::kNothing;
            field->PasteTextData(runs.get());
        } else if (m_clipboard.HasFormat(kPlainTextFormat)) {
            const std::optional<std::vector<uint8_t>> bytes = m_clipboard.GetData(kPlainTextFormat, kMaxPasteBytes);
            if (!bytes || bytes->size() > kMaxPasteBytes) return Refuse();
            bool valid = false;
            const VQString text = PlainTextToField(*bytes, &valid);
            if (!valid) return PasteResult::kNothing;
            field->InsertText(text);
        } else {
            return PasteResult::kNothing;
        }
        m_text.RefreshTextFormat();
        m_stage.RequestRedraw();
        return PasteResult::kPasted;
    }
    if (!m_clipboard.HasFormat(kLifetimeFormat)) return PasteResult::kNothing;
    VQCAssetTheme* theme = m_document.GetTheme();
    const std::optional<std::vector<uint8_t>> bytes = m_clipboard.GetData(kLifetimeFormat, kMaxPasteBytes);
    if (!bytes || bytes->size() > kMaxPasteBytes) return Refuse();
    VQUniqueID id;
    // The id is read on its own first, so an actor from another theme is reported as a mismatch
    // before its chain is read with this theme as context.
    if (!theme || !ReadLifetimeThemeId(*bytes, id)) return PasteResult::kNothing;
    if (!(id == theme->GetThemeId())) return PasteResult::kThemeMismatch;
    std::unique_ptr<Lifetime> lifetime = ReadLifetime(*bytes, theme);
    if (!lifetime || !lifetime->chain) return PasteResult::kNothing;
    bool pasted = false;
    {
        // The transaction covers the deselection and the paste, and ends with this block, before
        // the pending updates are flushed.
        VQUndoTransaction step(VQTextStringWith(VQTextText::kPasteActor, lifetime->label).c_str());
        m_stage.SelectDisplayObject(nullptr, false, true, true);
        pasted = p->PasteActions(lifetime->chain);
    }
    m_stage.FlushPendingUpdates();
    m_stage.SelectDisplayObject(nullptr, false, true, true);
    m_stage.RefreshStage(true);
    m_stage.RequestRedraw();
    return pasted ? PasteResult::kPasted : PasteResult::kNothing;
}

bool VQStageClipboardCommands::RunCommand(uint32_t id) {
    // True means that the command was run, not that it changed anything: the result of OnPaste is
    // dropped here.
    if (!IsCommandEnabled(id)) return false;
    switch (id) {
        case kSelectAll: OnSelectAll(); return true;
        case kCut: OnCut(); return true;
        case kCopy: OnCopy(); return true;
        case kPaste: OnPaste(); return true;
        default: return false;
    }
}

bool VQStageClipboardCommands::IsCommandEnabled(uint32_t id) const {
    switch (id) {
        case kSelectAll: return CanSelectAll();
        case kCut:
        case kCopy: return CanCopy();
        case kPaste: return CanPaste();
        default: return false;
    }
}
