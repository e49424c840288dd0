#pragma once
// VQCustomPropertyControls: the controls a theme's custom action describes for its
// parameters (ribbon controls with ids from 51000-54999), kept in step with the selected
// sequence action's variables, and the control changes written back to those variables
// as undo steps labelled from the parameters' titles. Also creates a custom action for
// the selected actor (the create buttons, 55000-56999).
//
// The controls themselves are the ribbon's; VQPropertyControlHost reads and sets them by
// command id. A control keeps in its keys the dotted path of the parameter it edits (a
// text format's property as "parameter.property"); alignment buttons keep their
// alignment in their menu keys, indent buttons "increase" or "decrease".

#include <cstdint>
#include <string>

#include "foundation/text/VQString.h"
#include "studio/document/stage/VQStageActionControls.h"

class VQPresentationPointAction;
class VQRenderActionObject;
class VQStageEditor;
class VQTextEditor;

enum class VQPropertyControlKind { kNone, kButton, kCheckBox, kEdit, kComboBox, kFontComboBox, kSlider, kColorButton,
                                   kGallery, kDateTime };

// What a control shows when it is read.
struct VQPropertyControl {
    VQPropertyControlKind kind = VQPropertyControlKind::kNone;
    std::string keys;
    std::string menuKeys;
    VQString text;          // edit boxes and editable combos; a font combo's chosen family
    int32_t selected = -1;  // combos and galleries
    uint32_t color = 0;     // 0xRRGGBB
    int32_t position = 0;   // sliders
    bool thumbHeld = false; // sliders: the thumb is being dragged
    int64_t time = 0;       // date and time: milliseconds since 1970, UTC
};

class VQPropertyControlHost {
public:
    virtual ~VQPropertyControlHost() = default;
    // The control with that id (visible ones only, or any); false when there is none.
    virtual bool GetControl(uint32_t id, bool visibleOnly, VQPropertyControl& out) = 0;
    virtual void SetSelected(uint32_t id, int32_t index) = 0;
    virtual void SetText(uint32_t id, const VQString& text) = 0;
    virtual void SetColor(uint32_t id, uint32_t rgb) = 0;
    virtual void SetPosition(uint32_t id, int32_t position) = 0;
    virtual void SetTime(uint32_t id, int64_t unixMilliseconds) = 0;
    // The actor is rendered again and the stage repainted at once.
    virtual void RenderActor(int32_t actorId) { (void)actorId; }
};

class VQCustomPropertyControls : public VQStageActionControls {
public:
    static constexpr uint32_t kFirstControlId = 51000, kLastControlId = 54999;
    static constexpr uint32_t kFirstCreateId = 55000, kLastCreateId = 56999;

    VQCustomPropertyControls(VQStageEditor& stage, VQPropertyControlHost& host, VQTextEditor* text = nullptr);

    // The action whose controls these are: the one the timeline or the stage selected
    // (null: the stage's selected action). One reference is held.
    void SetAction(VQPresentationPointAction* action);
    ~VQCustomPropertyControls() override;
    VQCustomPropertyControls(const VQCustomPropertyControls&) = delete;
    VQCustomPropertyControls& operator=(const VQCustomPropertyControls&) = delete;

    // Whether the selected action's own category is shown: only then do the controls
    // take their states from it. The stage editor says so as the category comes and goes.
    void SetCategoryShown(bool shown) { m_categoryShown = shown; }
    bool IsCategoryShown() const { return m_categoryShown; }
    void OnActionCategoryShown(bool shown) override;
    void OnActionRefreshed() override;

    // Every control of the selected action from its variables.
    void RefreshCustomActionControls();
    // The control of one parameter (path: "name" or "name.property").
    void RefreshCustomActionControl(const VQString& path);
    // A control changed: the variable takes its value as one undo step. True when the
    // variable changed.
    bool OnCustomPropertyCommand(uint32_t id);
    struct State {
        bool known = false;  // false: the control keeps its default state
        bool enabled = true;
        bool checked = false;
    };
    State GetCommandState(uint32_t id) const;
    // A create button: a new action of that custom action for the selected actor.
    bool OnCreateCustomAction(uint32_t id);

    // The undo label of a change: "Change <title>", or "Change Custom Property" without
    // a title.
    static VQString UndoLabel(const VQRenderActionObject& value, const VQRenderActionObject* parent);

private:
    VQPresentationPointAction* Selected() const;
    void SetControlFrom(uint32_t id, const VQRenderActionObject& value, const VQPropertyControl& control);
    void RefreshTextFormatControls(const VQRenderActionObject& format);
    // A control of a text-format parameter's property: the parameter takes a new format
    // with the property changed (one undo step that gives the old format back).
    bool ChangeFormatProperty(VQPresentationPointAction* action, const VQString& path,
                              class VQRenderActionTextFormat& format, const VQString& property,
                              const VQPropertyControl& control, uint32_t id);

    VQStageEditor& m_stage;
    VQPropertyControlHost& m_host;
    VQTextEditor* m_text;
    VQPresentationPointAction* m_action = nullptr;
    bool m_categoryShown = false;
    bool m_sliderChangeOpen = false;
    int32_t m_sliderMemo = 0;
};
