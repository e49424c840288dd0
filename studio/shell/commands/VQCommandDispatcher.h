#pragma once
// Commands run and asked for their state through the command table: a handler is bound
// to a command once, its conditions are the table's, answered by the program's state
// (VQCommandContext). A command that its condition turns off never reaches its handler,
// whichever way it came (a menu, a key, the ribbon, a caption button, a posted id).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "studio/shell/commands/VQCommandTable.h"

struct VQCommandState {
    bool enabled = true;
    bool checked = false;
    bool operator==(const VQCommandState&) const = default;
};

// The program's state the conditions ask about. The answers given here are those of a
// program with no document, no web frame and no workspace chosen.
class VQCommandContext {
public:
    virtual ~VQCommandContext() = default;
    virtual bool IsDocumentOpen() const { return false; }
    // Whether the program holds back a command of the open document (the Designer's save
    // and close while its sample presentation plays).
    virtual bool IsDocumentCommandHeld(uint32_t /*id*/) const { return false; }
    virtual bool CanUndo() const { return false; }
    virtual bool CanRedo() const { return false; }
    virtual bool IsWorkspaceEnabled(uint32_t /*id*/) const { return true; }
    virtual bool IsCurrentWorkspace(uint32_t /*id*/) const { return false; }
    virtual bool IsCurrentLook(uint32_t /*id*/) const { return false; }
    // The active web frame's state of a command; nothing without a web frame.
    virtual std::optional<VQCommandState> GetWebFrameState(uint32_t /*id*/) const { return std::nullopt; }
    // The open document's frame's state of a command; nothing without that frame.
    virtual std::optional<VQCommandState> GetDocumentFrameState(uint32_t /*id*/) const { return std::nullopt; }
    // The state of a text tool from the text edited on the stage; nothing when no text is
    // edited.
    virtual std::optional<VQCommandState> GetTextToolsState(uint32_t /*id*/) const { return std::nullopt; }
    // The stage's state of one of its commands; nothing without a stage.
    virtual std::optional<VQCommandState> GetStageState(uint32_t /*id*/) const { return std::nullopt; }
    // The state of a command of the program built on the Studio; nothing without one.
    virtual std::optional<VQCommandState> GetProgramState(uint32_t /*id*/) const { return std::nullopt; }
};

// Where a state is shown: a menu item has no state of its own, a ribbon element or a
// caption button has (a command whose conditions leave it alone keeps what it shows).
enum class VQCommandSurface { menu, ribbon };

class VQCommandDispatcher {
public:
    using Handler = std::function<void(uint32_t id)>;

    explicit VQCommandDispatcher(const VQCommandContext& context) : m_context(context) {}

    // Binds the handler of a command of the table (of every id of a generated range, which
    // the handler is given); false (and nothing bound) when the table has no such command
    // or it has a handler already.
    bool Bind(uint32_t id, Handler handler);
    // Whether the id reaches a handler: the question the checks of the program's controls
    // ask of the dispatcher it builds (the dispatch itself looks the handler up once).
    bool IsBound(uint32_t id) const;

    // The state of a command on a surface; nothing when nothing decides it there (a
    // command outside the table, or one left as drawn).
    std::optional<VQCommandState> GetState(uint32_t id, VQCommandSurface surface) const;
    // A menu's answers: on unless the conditions turn it off; the check mark.
    bool IsEnabled(uint32_t id) const;
    bool IsChecked(uint32_t id) const;

    // Runs the command's handler; false when it has none or its conditions turn it off.
    bool Execute(uint32_t id);

private:
    const VQCommandContext& m_context;
    std::map<uint32_t, Handler> m_handlers;
};
