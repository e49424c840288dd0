#pragma once
// The theme settings view ("Theme Asset" tab) without its window: the identity of the
// theme under design (name, version with the auto-increment flag, unique id) and its
// designer (name, company, contact, notes). Each commit that changes something is one
// undo step under its own text; the form follows the theme's changes so that undo and
// redo show in it. The window gives the form its controls (VQThemeSettingsControls) and
// calls Commit when an edit is committed (Return or leaving it) or a button clicked.

#include <cstdint>
#include <string>

#include "foundation/change/VQChangeListener.h"

class VQCAssetTheme;

// The form's controls, by id: the window's edits and check box.
class VQThemeSettingsControls {
public:
    virtual ~VQThemeSettingsControls() = default;
    virtual std::string GetText(int32_t id) const = 0;
    virtual void SetText(int32_t id, const std::string& text) = 0;
    virtual bool IsChecked(int32_t id) const = 0;
    virtual void SetChecked(int32_t id, bool on) = 0;
};

class VQThemeSettingsForm : public VQChangeListener {
public:
    // The controls of form 461.
    enum Control : int32_t {
        kVersionMajor = 1010,
        kVersionMinor = 1012,
        kVersionBuild = 1014,
        kAutoIncrement = 1017,
        kDesignerNotes = 1021,
        kIdFirst = 1026,
        kIdSecond = 1027,
        kIdThird = 1028,
        kGenerateId = 1030,
        kThemeName = 1031,
        kDesignerName = 1032,
        kDesignerCompany = 1033,
        kDesignerContact = 1034,
        kSplashGroup = 1043,
        kDesignerGroup = 1044,
        kThemeGroup = 1045,
        kNotesGroup = 1023,
    };

    explicit VQThemeSettingsForm(VQThemeSettingsControls& controls);
    ~VQThemeSettingsForm() override;
    VQThemeSettingsForm(const VQThemeSettingsForm&) = delete;
    VQThemeSettingsForm& operator=(const VQThemeSettingsForm&) = delete;

    // The initial update: the theme's values into the controls, and the form listens to
    // the theme (null: none; the document detaches the form before it replaces its theme).
    void Attach(VQCAssetTheme* theme);
    VQCAssetTheme* GetTheme() const { return m_theme; }
    // A control committed: an edit's Return or lost focus, the check box or the button.
    void Commit(int32_t control);

    // Widening the view: the right edge of the groups and of the wide edits (the theme
    // name and the notes) for a client width, from their initial rectangles; never
    // narrower than those.
    struct WideRight {
        int32_t groups;
        int32_t edits;
    };
    static WideRight RightEdges(int32_t clientWidth, int32_t groupLeft, int32_t groupInitialRight,
                                int32_t editInitialRight);

    void OnChange(VQChangeObject* sender, int code, void* parameter) override;

private:
    void RefreshName();
    void RefreshUniqueId();
    void RefreshVersion();
    void RefreshDesigner(int32_t control);
    void CommitName();
    void CommitDesigner(int32_t control);
    void CommitVersion();
    void CommitAutoIncrement();
    void GenerateUniqueId();

    VQThemeSettingsControls& m_controls;
    VQCAssetTheme* m_theme = nullptr;
};
