#pragma once
// The "Theme Aspects" panel of the Designer's ribbon over the open design: the default
// aspect combo and the canvas colour button show the theme's, and the panel's commands
// (33381, 33379, 33378, 33380, 33269) change the theme through the document's
// theme-aspect commands, each one undo step.

#include <cstdint>
#include <optional>
#include <ostream>
#include <utility>

#include "studio/shell/window/VQStudioAddOn.h"

class VQDesignerDoc;
class VQStudioRibbon;

class VQDesignerThemeAspects {
public:
    explicit VQDesignerThemeAspects(const VQStudioAddOnServices& services) : m_services(services) {}

    void SetRibbon(VQStudioRibbon* ribbon) { m_ribbon = ribbon; }
    void SetDesign(VQDesignerDoc* design);

    static bool IsCommand(uint32_t id);
    // Enabled when the design has a theme the command can act on (Delete: two aspects or
    // more); nothing for another command.
    std::optional<std::pair<bool, bool>> GetState(uint32_t id) const;
    // Runs the command (the Add and Edit dialogs first); false when nothing changed.
    bool Run(uint32_t id);
    // The combo's entries and the colour button follow the theme.
    void Refresh();
    // "theme-aspects <count> <default's name>" and "theme-background <RRGGBB>" for the
    // window tests.
    void WriteState(std::ostream& out) const;

private:
    const VQStudioAddOnServices& m_services;
    VQStudioRibbon* m_ribbon = nullptr;
    VQDesignerDoc* m_design = nullptr;
};
