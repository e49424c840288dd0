/*
 * Carries out the commands that the ribbon and the mini toolbar send to the stage, and passes what
 * the text editor, the clipboard commands and the property controls ask for on to the frame. A
 * command id is sorted by kind, goes to the helper that owns it, and ends in AfterCommand, which
 * reports the change and gives the pane the focus while text is edited. Calls the other way arrive
 * through the private host interfaces and RibbonControls, which look up the frame's ribbon anew at
 * each call. WriteState prints the resulting state as text lines for the window tests.
 */
#include "studio/shell/text/VQStageTextTools.h"

#include <cstdio>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/text/VQRenderActionTextField.h"
#include "presentation/data/VQActionData.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "script/builtins/VQRenderActionTextFormat.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/document/text/VQTextStrings.h"
#include "studio/shell/app/VQStudioStagePane.h"

// The order of the members in the class matters: the clipboard commands take m_text, and the
// property controls take both m_controls and m_text, so these must be built first. The editor and
// the clipboard commands receive this object before m_stageOrigin, m_afterCommand and the
// clipboard flag are initialised, so their constructors must not call back into it.
VQStageTextTools::VQStageTextTools(VQStudioStagePaneHost& parent, VQAppThemeDoc& document, VQStageEditor& stage,
                                   VQStageHost& stageHost)
    : m_parent(parent),
      m_stage(stage),
      m_stageHost(stageHost),
      m_controls(parent, stage),
      m_text(stage, stageHost, static_cast<VQTextEditHost&>(*this)),
      m_clipboard(document, stage, m_text, stageHost, static_cast<VQClipboardAccess&>(*this)),
      m_properties(std::make_unique<VQCustomPropertyControls>(stage, m_controls, &m_text)) {}

// Members go in reverse order, so the property controls are destroyed while the editor and the
// ribbon controls they point to still exist.
VQStageTextTools::~VQStageTextTools() = default;

// ---- commands ----

namespace {

bool IsClipboardCommand(uint32_t command) {
    return command == VQStageClipboardCommands::kCut || command == VQStageClipboardCommands::kCopy ||
           command == VQStageClipboardCommands::kPaste || command == VQStageClipboardCommands::kSelectAll;
}

bool IsPropertyCommand(uint32_t command) {
    // Both ends belong to the range, so a new control id must lie between them to be routed here.
    return command >= VQCustomPropertyControls::kFirstControlId && command <= VQCustomPropertyControls::kLastControlId;
}

bool IsCreateCommand(uint32_t command) {
    return command >= VQCustomPropertyControls::kFirstCreateId && command <= VQCustomPropertyControls::kLastCreateId;
}

}  // namespace

// Must accept the same ids as the branches of GetCommandState and RunCommand; a new kind of
// command has to be added in all three.
bool VQStageTextTools::Handles(uint32_t command) {
    return IsClipboardCommand(command) || IsPropertyCommand(command) || IsCreateCommand(command);
}

std::optional<std::pair<bool, bool>> VQStageTextTools::GetCommandState(uint32_t command) {
    if (IsClipboardCommand(command)) {
        // Reading the system clipboard's formats waits for the program that holds it, in
        // a loop of its own: the states asked at every pause never do. Paste is on when
        // a paste could take something; what there is shows when it runs.
        m_assumeClipboardHasAll = true;
        // The helper asks back through HasFormat, which sees the flag. It is raised for this one
        // call only, so that RunCommand's own check still reads the real clipboard.
        const bool enabled = m_clipboard.IsCommandEnabled(command);
        m_assumeClipboardHasAll = false;
        return std::make_pair(enabled, false);
    }
    // Creating an action does not depend on the selection here, so these commands are on at all
    // times and never checked.
    if (IsCreateCommand(command)) return std::make_pair(true, false);
    if (IsPropertyCommand(command)) {
        // Unknown to the selected action: the control keeps its default, enabled state.
        const VQCustomPropertyControls::State state = m_properties->GetCommandState(command);
        if (!state.known) return std::make_pair(true, false);
        return std::make_pair(state.enabled, state.checked);
    }
    // No value means that the command belongs to someone else, which differs from a command of
    // ours that is off.
    return std::nullopt;
}

bool VQStageTextTools::RunCommand(uint32_t command) {
    bool ran = false;
    if (IsClipboardCommand(command) && command != VQStageClipboardCommands::kPaste) {
        ran = m_clipboard.RunCommand(command);
    } else if (command == VQStageClipboardCommands::kPaste) {
        // The flag is down here, so this asks for the formats really present: a Paste that was
        // shown as enabled can still end here with nothing done. Once this passes, ran stays true
        // even if the paste is refused or the themes differ, and AfterCommand follows.
        ran = m_clipboard.IsCommandEnabled(command);
        // A refused paste answers with the information beep; an actor of another theme
        // with the message that says why.
        const VQStageClipboardCommands::PasteResult result =
            ran ? m_clipboard.OnPaste() : VQStageClipboardCommands::PasteResult::kNothing;
        if (result == VQStageClipboardCommands::PasteResult::kRefused) m_stageHost.Beep();
        if (result == VQStageClipboardCommands::PasteResult::kThemeMismatch)
            m_parent.ShowInformation(VQTextString(VQTextText::kThemeMismatch).ToUtf8());
    } else if (IsCreateCommand(command)) {
        ran = m_properties->OnCreateCustomAction(command);
    } else if (IsPropertyCommand(command)) {
        m_properties->OnCustomPropertyCommand(command);
        ran = true;
    }
    AfterCommand(ran);
    return ran;
}

bool VQStageTextTools::RunTextCommand(uint32_t id) {
    // A text command needs an open field as well as its own enabled state; a refused one returns
    // before AfterCommand, so neither the window nor the focus is touched.
    if (!m_text.IsEditing() || !m_text.IsCommandEnabled(id)) return false;
    const bool ran = m_text.RunCommand(id);
    AfterCommand(ran);
    return ran;
}

void VQStageTextTools::WriteState(std::ostream& out) const {
    // Null while no field is edited: the text then reads "-", and the selection and runs lines are
    // left out.
    VQRenderActionTextField* field = m_text.GetEditedField();
    std::string text = field ? field->GetText().ToUtf8() : std::string("-");
    // Keeps the text on one output line: "ab\rcd" becomes "ab|cd", and a CR LF pair would give two
    // bars.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = '|';
    out << "stage-text-editing " << (m_text.IsEditing() ? 1 : 0) << "\n"
        << "stage-text " << text << "\n"
        << "stage-text-bold " << (m_text.IsBoldOn() ? 1 : 0) << "\n"
        << "stage-text-underline " << (m_text.IsUnderlineOn() ? 1 : 0) << "\n";
    // The actors on the stage, which an actor's paste adds to.
    int actors = 0;
    // Only direct children of the presentation clip are looked at. One counts when the search for
    // the member ends at the child itself, not at a clip above it.
    if (VQPresentationRenderer* renderer = m_stage.GetRenderer())
        for (auto* e = renderer->GetPresentationClip()->GetChildren().GetHead(); e; e = e->next)
            actors += e->instance->FindAncestorWithMember(VQString(u"VQActor"), true, true) == e->instance ? 1 : 0;
    out << "stage-actors " << actors << "\n";
    // The characters selected, first and past the last (the same while only the caret shows).
    if (field) out << "stage-text-selection " << field->GetSelectionBegin() << " " << field->GetSelectionEnd() << "\n";
    if (field) out << "stage-text-runs " << DescribeRuns(*field) << "\n";
    // A digest of the stored bytes of the edited field's text data (as saved, not as
    // typed so far): an undo gives them back exactly.
    if (VQActionData* data = m_text.FindTextFieldData(nullptr)) {
        VQMemoryFile file(0x10000);
        try {
            VQArchive archive(&file, VQArchive::store, false, 4096);
            data->Serialize(archive);
            // Closed before the length and the bytes are read below, so that nothing the archive
            // still buffers is left out of the digest.
            archive.Close();
        } catch (const std::exception& e) {
            // A failed save takes the place of the digest line; the lines already written stay
            // valid, and nothing else would follow.
            out << "stage-text-data error " << e.what() << "\n";
            return;
        }
        // This is 64-bit FNV-1a: start at the offset basis, then XOR each byte in and multiply by
        // the prime, wrapping at 64 bits. Data of no bytes would print the basis itself,
        // cbf29ce484222325.
        uint64_t digest = 14695981039346656037ull;
        for (uint32_t i = 0; i < file.GetLength(); ++i) digest = (digest ^ file.GetData()[i]) * 1099511628211ull;
        // The stream belongs to the caller, so it is set back to decimal after the digest.
        out << "stage-text-data " << file.GetLength() << " " << std::hex << digest << std::dec << "\n";
    } else {
        out << "stage-text-data -\n";
    }
}

// Turns each character's format into a string and counts equal neighbours. Comparing the printed
// form means that two separate format objects with the same values still share a run.
std::string VQStageTextTools::DescribeRuns(const VQRenderActionTextField& field) {
    using F = VQRenderActionTextFormat;
    auto value = [](const VQRenderActionTextFormat& format, F::Property p) {
        VQString text;
        format.GetProperty(p).Dereference()->ToString(text);
        return text.ToUtf8();
    };
    // Neighbouring characters that read the same make one run.
    std::vector<std::pair<int, std::string>> runs;
    const VQTextCharList& chars = field.GetCharacters();
    for (VQTextCharList::Node* node = chars.GetHead(); node; node = chars.Next(node)) {
        // Soft breaks are neither counted nor allowed to split a run, so the lengths can add up to
        // less than the number of records.
        if (node->record.IsSoftBreak()) continue;
        const VQRenderActionTextFormat* format = field.FormatOf(node->record);
        // The field's closing record has no format of its own.
        if (!format) continue;
        std::string run;
        {
            // Room for six hex digits and the terminator; the mask below keeps the colour to six
            // digits.
            char color[8];
            std::snprintf(color, sizeof color, "%06x",
                          unsigned(format->GetProperty(F::kColor).Dereference()->ToNumber()) & 0xFFFFFFu);
            VQString ratio;
            format->GetLeadingRatio().Dereference()->ToString(ratio);
            // An empty ratio is written as "-" so that the last column is never blank.
            run = value(*format, F::kSize) + " " + color + " " + value(*format, F::kAlign) + " " +
                  value(*format, F::kBullet) + " " + (ratio.IsEmpty() ? std::string("-") : ratio.ToUtf8());
        }
        // A new run starts at length 0 and the next line counts the character, so the first one
        // and the later ones take the same path.
        if (runs.empty() || runs.back().second != run) runs.emplace_back(0, run);
        ++runs.back().first;
    }
    std::string out;
    // Three characters that read R followed by two that read S give "3 R, 2 S"; a field without
    // formatted characters gives an empty string.
    for (const auto& [length, run] : runs) out += (out.empty() ? "" : ", ") + std::to_string(length) + " " + run;
    return out;
}

// The callback runs before the focus moves. Editing is tested after the command, so one that
// closed the field does not pull the focus back to the pane.
void VQStageTextTools::AfterCommand(bool ran) {
    if (!ran) return;
    if (m_afterCommand) m_afterCommand();
    // Typing goes on in the field after a tool of the ribbon or the mini toolbar.
    if (m_text.IsEditing()) m_parent.FocusPane();
}

// ---- what the text tools ask of the ribbon ----

VQString VQStageTextTools::GetChosenFont(uint32_t boxId) {
    VQPropertyControl control;
    // Hidden controls are read too, because visibleOnly is false. A missing control and a ribbon
    // not yet built both give empty text.
    return m_controls.GetControl(boxId, false, control) ? control.text : VQString();
}

void VQStageTextTools::ShowFont(uint32_t boxId, const VQString& text) { m_controls.SetText(boxId, text); }

VQString VQStageTextTools::GetSizeText(uint32_t boxId) { return GetChosenFont(boxId); }

void VQStageTextTools::ShowSize(uint32_t boxId, const VQString& text) { m_controls.SetText(boxId, text); }

uint32_t VQStageTextTools::GetButtonColor(uint32_t id) {
    VQPropertyControl control;
    // 0 is also the value of black, so the caller cannot tell a missing button from a black one.
    return m_controls.GetControl(id, false, control) ? control.color : 0;
}

void VQStageTextTools::ShowButtonColor(uint32_t id, uint32_t rgb) { m_controls.SetColor(id, rgb); }

void VQStageTextTools::ShowTextTools(bool show) { m_parent.ShowTextTools(show); }

void VQStageTextTools::OpenMiniToolbar(VQPoint viewPoint) {
    // The editor works in stage coordinates and the frame in pane pixels: with the stage at (6,
    // 6), a point (100, 40) opens the toolbar at (106, 46).
    m_parent.OpenMiniToolbar(viewPoint.x + m_stageOrigin.x, viewPoint.y + m_stageOrigin.y,
                             VQTextEditor::MiniToolbarCommands());
}

// ---- the system clipboard ----

bool VQStageTextTools::HasFormat(const std::string& format) {
    // The flag is tested first, so the frame's clipboard is not touched at all while it is up.
    return m_assumeClipboardHasAll || m_parent.HasClipboardFormat(format);
}

std::optional<std::vector<uint8_t>> VQStageTextTools::GetData(const std::string& format, size_t maxBytes) {
    return m_parent.GetClipboardData(format, maxBytes);
}

void VQStageTextTools::SetData(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& formats) {
    m_parent.SetClipboardData(formats);
}

// ---- the ribbon's controls ----

bool VQStageTextTools::RibbonControls::GetControl(uint32_t id, bool visibleOnly, VQPropertyControl& out) {
    // The pointer must not be kept between calls, since the ribbon may be built later. Without one
    // the answer is false and out is left as it was.
    VQPropertyControlHost* ribbon = m_parent.GetRibbonControls();
    return ribbon && ribbon->GetControl(id, visibleOnly, out);
}

void VQStageTextTools::RibbonControls::SetSelected(uint32_t id, int32_t index) {
    // A value set before the ribbon exists is dropped, not stored for later; the setters below
    // behave the same way.
    if (VQPropertyControlHost* ribbon = m_parent.GetRibbonControls()) ribbon->SetSelected(id, index);
}

void VQStageTextTools::RibbonControls::SetText(uint32_t id, const VQString& text) {
    if (VQPropertyControlHost* ribbon = m_parent.GetRibbonControls()) ribbon->SetText(id, text);
}

void VQStageTextTools::RibbonControls::SetColor(uint32_t id, uint32_t rgb) {
    if (VQPropertyControlHost* ribbon = m_parent.GetRibbonControls()) ribbon->SetColor(id, rgb);
}

void VQStageTextTools::RibbonControls::SetPosition(uint32_t id, int32_t position) {
    if (VQPropertyControlHost* ribbon = m_parent.GetRibbonControls()) ribbon->SetPosition(id, position);
}

void VQStageTextTools::RibbonControls::SetTime(uint32_t id, int64_t unixMilliseconds) {
    if (VQPropertyControlHost* ribbon = m_parent.GetRibbonControls()) ribbon->SetTime(id, unixMilliseconds);
}

// The actor id is ignored: the whole stage is refreshed, whichever actor changed.
void VQStageTextTools::RibbonControls::RenderActor(int32_t) {
    // The stage shows the model again (the changed variable reaches the actor's clip).
    m_stage.RefreshStage(false);
    m_stage.RequestRedraw();
}
