#pragma once
// The theme settings view, the Designer's "Theme Asset" page of the theme view: the form
// of the theme's identity and its designer (VQThemeSettingsForm) as the toolkit's labels,
// edits, check box and button, laid out as form 461 (dialog units of an 8-point font).
// An edit commits on Return and when it loses the focus.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "designer/settings/VQThemeSettingsForm.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "studio/shell/window/VQAppThemeView.h"

class VQCAssetTheme;

class VQAppThemeSettingsView : public VQAppSlotContent, private VQThemeSettingsControls {
public:
    // Made over the page's window, filling it.
    explicit VQAppThemeSettingsView(VQToolkitDialog& page);
    ~VQAppThemeSettingsView() override;

    // The design's theme (null: none; the form empties its listening).
    void Attach(VQCAssetTheme* theme);
    void OnSlotSize(int32_t width, int32_t height) override;
    void Show(bool on);
    // For the window tests: the theme's version and designer's name as the form shows
    // them, and the centres on the screen of the edits they type into.
    void WriteState(std::ostream& out) const override;

private:
    std::string GetText(int32_t id) const override;
    void SetText(int32_t id, const std::string& text) override;
    bool IsChecked(int32_t id) const override;
    void SetChecked(int32_t id, bool on) override;
    void Build();
    // Widens the controls whose texts the font does not fit in the form's units, and the
    // theme group's first size with them (nothing once they fit).
    void FitTexts();

    VQToolkitDialog m_window;
    VQThemeSettingsForm m_form{*this};
    VQToolkitRect m_groupInitial{};
    VQToolkitRect m_nameInitial{};
    VQToolkitRect m_notesInitial{};
    VQToolkitRect m_notesGroupInitial{};
};
