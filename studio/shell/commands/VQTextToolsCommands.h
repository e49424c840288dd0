#pragma once
// The text tools of the ribbon and of the floating mini toolbar, bound to the text
// edited on the stage: each tool's command runs there, and its state is the edited
// text's (off while no text is edited). The stage's window answers as the target (it
// hands the calls to the document's text editor, VQTextEditor).

#include <cstdint>
#include <functional>
#include <optional>

#include "studio/shell/commands/VQCommandDispatcher.h"

class VQTextToolsTarget {
public:
    virtual ~VQTextToolsTarget() = default;
    virtual bool IsEditingText() const = 0;
    virtual bool RunTextCommand(uint32_t id) = 0;
    virtual bool IsTextCommandEnabled(uint32_t id) const = 0;
    virtual bool IsTextCommandChecked(uint32_t id) const = 0;
};

namespace VQTextToolsCommands {

// The target that edits text now, or null.
using ActiveTarget = std::function<VQTextToolsTarget*()>;

// Binds every text tool of the command table to the active target; the number bound.
int Bind(VQCommandDispatcher& dispatcher, ActiveTarget active);
// The state of a text tool for a target: nothing when it is null or edits no text.
std::optional<VQCommandState> StateOf(const VQTextToolsTarget* target, uint32_t id);

}  // namespace VQTextToolsCommands
