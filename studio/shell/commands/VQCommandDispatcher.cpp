/*
 * Decides whether a command may run, and runs it. Each question starts with the command's table
 * row, whose conditions say which part of the context to ask. GetState turns the answers into an
 * enabled and checked pair, or into nothing when the surface should keep what it shows. IsEnabled,
 * IsChecked and Execute build on it with the menu's view. The context is held by reference and
 * must outlive the dispatcher.
 */
#include "studio/shell/commands/VQCommandDispatcher.h"

// Handlers are kept by their row's first id: one handler serves a range of generated ids.
bool VQCommandDispatcher::Bind(uint32_t id, Handler handler) {
    const VQCommand* command = VQCommandTable::Find(id);
    if (!command || !handler) return false;
    // emplace leaves an existing entry alone, so a second handler for the same row is refused and
    // the first stays.
    return m_handlers.emplace(command->id, std::move(handler)).second;
}

bool VQCommandDispatcher::IsBound(uint32_t id) const {
    const VQCommand* command = VQCommandTable::Find(id);
    return command && m_handlers.count(command->id) != 0;
}

std::optional<VQCommandState> VQCommandDispatcher::GetState(uint32_t id, VQCommandSurface surface) const {
    const VQCommand* command = VQCommandTable::Find(id);
    if (!command) return std::nullopt;
    const VQCommandContext& c = m_context;
    VQCommandState state;
    // Some cases set only state.enabled and go on to the check mark below; the others return a
    // finished state, or nothing, at once.
    switch (command->enabled) {
        case VQCommandEnabled::kAsDrawn: return std::nullopt;
        case VQCommandEnabled::kAlways: break;
        case VQCommandEnabled::kDocumentOpen: state.enabled = c.IsDocumentOpen() && !c.IsDocumentCommandHeld(id); break;
        case VQCommandEnabled::kUndoAvailable: state.enabled = c.IsDocumentOpen() && c.CanUndo(); break;
        case VQCommandEnabled::kRedoAvailable: state.enabled = c.IsDocumentOpen() && c.CanRedo(); break;
        case VQCommandEnabled::kWorkspace: state.enabled = c.IsWorkspaceEnabled(id); break;
        case VQCommandEnabled::kWebFrame:
        case VQCommandEnabled::kWebFrameOnly:
        case VQCommandEnabled::kDocumentFrame: {
            const bool documentFrame = command->enabled == VQCommandEnabled::kDocumentFrame;
            // The frame's answer carries its own check mark, so it is returned whole and the row's
            // checked rule is not consulted.
            if (const std::optional<VQCommandState> frame =
                    documentFrame ? c.GetDocumentFrameState(id) : c.GetWebFrameState(id))
                return frame;
            // Without the frame: off; a ribbon element that only the frame answers for
            // keeps what it shows.
            if (command->enabled != VQCommandEnabled::kWebFrameOnly && surface == VQCommandSurface::ribbon)
                return std::nullopt;
            return VQCommandState{false, false};
        }
        case VQCommandEnabled::kNotBuilt: return VQCommandState{false, false};
        case VQCommandEnabled::kTextTools: {
            if (const std::optional<VQCommandState> text = c.GetTextToolsState(id)) return text;
            return VQCommandState{false, false};
        }
        case VQCommandEnabled::kStage: return c.GetStageState(id).value_or(VQCommandState{false, false});
        case VQCommandEnabled::kProgram: return c.GetProgramState(id).value_or(VQCommandState{false, false});
    }
    // Reached only by rows whose enabled rule did not return. For kWebFrame and kTextTools the
    // mark stays off here, since it comes with the states returned above.
    switch (command->checked) {
        case VQCommandChecked::kNever:
        case VQCommandChecked::kWebFrame:
        case VQCommandChecked::kTextTools: break;
        case VQCommandChecked::kCurrentWorkspace: state.checked = c.IsCurrentWorkspace(id); break;
        case VQCommandChecked::kCurrentLook: state.checked = c.IsCurrentLook(id); break;
    }
    return state;
}

bool VQCommandDispatcher::IsEnabled(uint32_t id) const {
    const std::optional<VQCommandState> state = GetState(id, VQCommandSurface::menu);
    // No state counts as enabled, so a command left as drawn can still run. A kDocumentFrame
    // command without its frame has no state on the ribbon but is off as a menu item, so Execute
    // refuses it.
    return !state || state->enabled;
}

bool VQCommandDispatcher::IsChecked(uint32_t id) const {
    const std::optional<VQCommandState> state = GetState(id, VQCommandSurface::menu);
    return state && state->checked;
}

bool VQCommandDispatcher::Execute(uint32_t id) {
    const VQCommand* command = VQCommandTable::Find(id);
    const auto found = command ? m_handlers.find(command->id) : m_handlers.end();
    // An id outside the table takes the same exit as a command with no handler.
    if (found == m_handlers.end() || !IsEnabled(id)) return false;
    // A copy: the handler may bind or close what holds this dispatcher.
    const Handler handler = found->second;
    // The handler gets the id that was sent, not the row's first id, so one bound to a range can
    // tell which command was meant.
    handler(id);
    return true;
}
