#pragma once
// What a program built from the Studio's application adds to it (the Designer is one):
// its name, its own menu and commands, what it puts into the document's frame when the
// frame is made, and its state for the window tests. The Studio itself runs without one.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/toolkit/VQToolkit.h"

class VQAppThemeFrame;
class VQCommandDispatcher;

class VQStudioAddOn {
public:
    virtual ~VQStudioAddOn() = default;
    // The toolkit's program name ("corvantide-designer") and the product's name in the
    // title ("Corvantide Designer").
    virtual const char* GetProgramName() const = 0;
    virtual std::string GetProductName() const = 0;
    // The Open and Save dialogs' filters of its documents ("Name (*.ext)|*.ext"); empty:
    // the Studio's.
    virtual std::string GetOpenFilter() const { return {}; }
    virtual std::string GetSaveFilter() const { return {}; }
    // Menus after the Studio's.
    virtual std::vector<VQToolkitMenu> GetMenus() const { return {}; }
    // Binds its commands.
    virtual void BindCommands(VQCommandDispatcher& /*dispatcher*/) {}
    // The document's frame was made, or goes (its panes first).
    virtual void OnThemeFrameMade(VQAppThemeFrame& /*frame*/) {}
    virtual void OnThemeFrameClosing() {}
    // Lines of its own in the window tests' state, and the call that writes the state
    // again after a change of its own.
    virtual void WriteTestState(std::ostream& /*out*/) const {}
    virtual void SetStateChanged(std::function<void()> /*changed*/) {}
};
