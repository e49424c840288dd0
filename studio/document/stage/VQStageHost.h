#pragma once
// What the stage editor asks of the windows around it: the timeline's highlight,
// one-time notices, the keyboard focus, the panes a running show disables and the
// command states. The Studio's windows answer over the toolkit; tests answer in code.
// Every call has a plain default, so a host implements only what it shows.
//
// What the stage itself shows (the cursor, whether to repaint, the selection outline,
// whether the mouse is captured) is not asked for: the view reads it from the editor
// after each call (VQStageEditor).

#include <cstdint>

#include "foundation/text/VQString.h"

class VQCAsset;
class VQPresentationPointAction;

class VQStageHost {
public:
    virtual ~VQStageHost() = default;

    // The actor row the timeline highlights (-1 for none).
    virtual void HighlightTimelineActor(int32_t actorId) { (void)actorId; }
    // The action the timeline selects (null: none), whenever the stage's changes.
    virtual void SelectTimelineAction(VQPresentationPointAction* action) { (void)action; }
    // The current act's preview and the timeline's scroll bars, enabled outside a show;
    // the stage's background darkens while a show plays.
    virtual void EnablePlayingPanes(bool enable) { (void)enable; }
    // A notice the author can turn off for good ("Warning Flags" bit flagBit).
    virtual void ShowOneTimeNotice(uint32_t stringId, uint32_t flagBit, const VQString& text) {
        (void)stringId;
        (void)flagBit;
        (void)text;
    }
    // A ribbon edit box's text and a slider's position, by command id.
    virtual void SetControlText(uint32_t id, const VQString& text) {
        (void)id;
        (void)text;
    }
    virtual void SetControlValue(uint32_t id, int32_t value) {
        (void)id;
        (void)value;
    }
    // The answer to a value typed into a ribbon box that is refused.
    virtual void Beep() {}
    // The enabled and checked states of every command are asked for again.
    virtual void RefreshCommandStates() {}
    // The stage window takes the keyboard focus.
    virtual void TakeFocus() {}
    // A contextual category of the ribbon (the tools of what is selected) is shown and
    // made active, or hidden.
    virtual void ShowContextCategory(int32_t id, bool show) {
        (void)id;
        (void)show;
    }
    // The category the ribbon made for a theme asset (a design element's actions, a
    // sequence action's own controls) is shown and made active, or hidden; false when the
    // ribbon has none for it.
    virtual bool ShowAssetCategory(VQCAsset& asset, bool show) {
        (void)asset;
        (void)show;
        return false;
    }
};
