#pragma once
// The plug-in editor's ribbon, built into the Studio's ribbon object: the Home category
// (the editing run's own commands, undo and redo), the Settings category (the panes'
// toggles), the contextual categories of the selected actor, a Help button in the tab
// row, and the application menu as the tab row's first button. The Studio's main
// categories, its publishing contexts and its quick access commands are not here.

#include <cstdint>
#include <vector>

class VQStudioRibbon;

class VQPluginRibbon {
public:
    // The editor frame's own commands.
    static constexpr uint32_t kSaveAndClose = 33349;
    static constexpr uint32_t kSaveWithoutClosing = 33348;
    static constexpr uint32_t kCloseWithoutSaving = 33347;
    static constexpr uint32_t kTestMovie = 33367;
    // The workspace commands of the Studio the frame shows ticked.
    static constexpr uint32_t kWorkspaceCommands[] = {33531, 33421};

    static void Build(VQStudioRibbon& ribbon);

    // The application menu's entries, in order (0: a separator).
    static std::vector<uint32_t> ApplicationMenuCommands();
    // The entries the editing run answers: the stage's printing, Exit and the editing
    // run's own. Every other one (new, open, the file commands that would write or close
    // the design while the host holds it, and those with nothing behind them) is off.
    static bool IsApplicationMenuCommandLive(uint32_t command);
};
