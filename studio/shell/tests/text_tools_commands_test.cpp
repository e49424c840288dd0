// The text tools through the command table: off while no text is edited, the edited
// text's states and handlers while it is.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "studio/shell/commands/VQCommandDispatcher.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/commands/VQTextToolsCommands.h"

namespace {

// Edited text where Bold is on and Decrease Indent is off; it records what runs.
class EditedText : public VQTextToolsTarget {
public:
    bool editing = true;
    std::vector<uint32_t> ran;
    bool IsEditingText() const override { return editing; }
    bool RunTextCommand(uint32_t id) override {
        ran.push_back(id);
        return true;
    }
    bool IsTextCommandEnabled(uint32_t id) const override { return id != VQTextCommands::kDecreaseIndent; }
    bool IsTextCommandChecked(uint32_t id) const override { return id == VQTextCommands::kBold; }
};

class Program : public VQCommandContext {
public:
    VQTextToolsTarget* target = nullptr;
    std::optional<VQCommandState> GetTextToolsState(uint32_t id) const override {
        return VQTextToolsCommands::StateOf(target, id);
    }
};

}  // namespace

TEST(TextToolsCommands, TheEditedTextDecidesAndWithoutItTheToolsAreOff) {
    Program program;
    VQCommandDispatcher dispatcher(program);
    EditedText text;
    EXPECT_EQ(VQTextToolsCommands::Bind(dispatcher, [&program] { return program.target; }), 42);
    // Nothing edited: every tool is off, on the ribbon and in menus, and runs nothing.
    for (uint32_t id : {VQTextCommands::kBold, VQTextCommands::kChangeCase, VQTextCommands::kSpacing200}) {
        EXPECT_EQ(dispatcher.GetState(id, VQCommandSurface::ribbon), (VQCommandState{false, false}));
        EXPECT_FALSE(dispatcher.Execute(id));
    }
    program.target = &text;
    EXPECT_EQ(dispatcher.GetState(VQTextCommands::kBold, VQCommandSurface::ribbon), (VQCommandState{true, true}));
    EXPECT_EQ(dispatcher.GetState(VQTextCommands::kDecreaseIndent, VQCommandSurface::ribbon),
              (VQCommandState{false, false}));
    EXPECT_TRUE(dispatcher.Execute(VQTextCommands::kBold));
    EXPECT_FALSE(dispatcher.Execute(VQTextCommands::kDecreaseIndent));
    EXPECT_EQ(text.ran, std::vector<uint32_t>{VQTextCommands::kBold});
    text.editing = false;
    EXPECT_FALSE(dispatcher.Execute(VQTextCommands::kBold));
}
