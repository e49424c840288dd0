#pragma once
// What a program built from the Studio's application adds to it (the Designer is one):
// its name, its own menu and commands, what it puts into the document's frame when the
// frame is made, and its state for the window tests. The Studio itself runs without one.

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text/VQString.h"
#include "platform/toolkit/VQToolkit.h"
#include "studio/shell/startpage/VQStartPageKind.h"

class VQAppThemeFrame;
class VQCommandDispatcher;
class VQSettingsStore;
class VQStudioRibbon;
class VQToolkitFrame;

// What the application offers a program's parts: the settings where its windows keep
// their arrangements (under the profile key), and the ribbon's main category chosen
// (-1: none) while the document's frame shows, and where the ribbon shows an element.
struct VQStudioAddOnServices {
    VQSettingsStore* store = nullptr;
    VQString profileKey;
    std::function<void(int32_t index)> selectMainCategory;
    // Where the ribbon shows a command's element on the screen (x, y, width, height);
    // false when no shown category has it.
    std::function<bool(int32_t command, int32_t rect[4])> ribbonElementRect;
    // The main frame, the parent of the program's dialogs.
    VQToolkitFrame* frame = nullptr;
    // The ribbon's elements changed (a combo's items): it is laid out and drawn again.
    std::function<void()> relayoutRibbon;
    // A command of the program changed the document: the stage shows it again.
    std::function<void()> documentChanged;
};

class VQStudioAddOn {
public:
    virtual ~VQStudioAddOn() = default;
    // The toolkit's program name ("corvantide-designer") and the product's name in the
    // title ("Corvantide Designer").
    virtual const char* GetProgramName() const = 0;
    virtual std::string GetProductName() const = 0;
    // The last part of the program's settings key ("...\Corvantide\2011\Studio"): its
    // recent files, workspaces and toolbars are its own.
    virtual std::string GetProfileName() const { return "Studio"; }
    // The Open and Save dialogs' filters of its documents ("Name (*.ext)|*.ext"); empty:
    // the Studio's.
    virtual std::string GetOpenFilter() const { return {}; }
    virtual std::string GetSaveFilter() const { return {}; }
    // Its start page in place of the Studio's recent presentations (left as it is: the
    // Studio's).
    virtual void DescribeStartPage(VQStartPageKind& /*kind*/) const {}
    // Menus after the Studio's.
    virtual std::vector<VQToolkitMenu> GetMenus() const { return {}; }
    // The ribbon was built: the program's own categories and changes go in.
    virtual void OnRibbonBuilt(VQStudioRibbon& /*ribbon*/) {}
    virtual void SetServices(const VQStudioAddOnServices& /*services*/) {}
    // New makes a blank document of the program's own (true), not a presentation on an
    // installed theme.
    virtual bool NewMakesBlankDocument() const { return false; }
    // The document's frame is arranged by the program's own modes and workspaces, never
    // by the Studio's edit-mode workspaces.
    virtual bool HasOwnWorkspaces() const { return false; }
    // The main category the document's frame shows when its workspace comes.
    virtual int32_t GetAuthoringMainCategory() const { return 1; }
    // Binds its commands.
    virtual void BindCommands(VQCommandDispatcher& /*dispatcher*/) {}
    // The state (enabled, checked) of a command the document's frame or the program
    // decides, when it is one of the program's own; nothing otherwise.
    virtual std::optional<std::pair<bool, bool>> GetCommandState(uint32_t /*id*/) const { return std::nullopt; }
    // Whether a command of the open document that is otherwise on is held back.
    virtual bool IsDocumentCommandHeld(uint32_t /*id*/) const { return false; }
    // The document's frame was made, or goes (its panes first).
    virtual void OnThemeFrameMade(VQAppThemeFrame& /*frame*/) {}
    // The frame was made before the main frame's view had its lasting size, and has now
    // laid its own panes out for it (VQAppThemeFrame::OnViewSettled): the program's panes
    // follow.
    virtual void OnThemeFrameSettled(VQAppThemeFrame& /*frame*/) {}
    virtual void OnThemeFrameClosing() {}
    // Lines of its own in the window tests' state, and the call that writes the state
    // again after a change of its own.
    virtual void WriteTestState(std::ostream& /*out*/) const {}
    virtual void SetStateChanged(std::function<void()> /*changed*/) {}
};
