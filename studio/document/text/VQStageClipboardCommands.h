#pragma once
// VQStageClipboardCommands: Select All, Cut, Copy and Paste of the stage: formatted text
// while an actor's text is edited in place (plain text in and out as well), whole actors
// otherwise (an actor pastes only into a presentation of the same theme).

#include <cstdint>

class VQAppThemeDoc;
class VQClipboardAccess;
class VQStageEditor;
class VQStageHost;
class VQTextEditor;

class VQStageClipboardCommands {
public:
    static constexpr uint32_t kSelectAll = 57642;
    static constexpr uint32_t kCut = 57635;
    static constexpr uint32_t kCopy = 57634;
    static constexpr uint32_t kPaste = 57637;

    VQStageClipboardCommands(VQAppThemeDoc& document, VQStageEditor& stage, VQTextEditor& text,
                             VQStageHost& host, VQClipboardAccess& clipboard);

    void OnSelectAll();
    void OnCopy();
    void OnCut();
    // What Paste did: an information beep (refused: no scene to paste into, a show
    // playing, or a clipboard read that failed or was too large), a theme mismatch
    // message, or nothing.
    enum class PasteResult { kPasted, kNothing, kRefused, kThemeMismatch };
    PasteResult OnPaste();
    bool CanSelectAll() const;
    bool CanCopy() const;
    bool CanPaste() const;

    bool RunCommand(uint32_t id);
    bool IsCommandEnabled(uint32_t id) const;

private:
    bool IsTextCase() const;
    PasteResult Refuse();
    bool CopyText();
    bool CopyActor();

    VQAppThemeDoc& m_document;
    VQStageEditor& m_stage;
    VQTextEditor& m_text;
    VQStageHost& m_host;
    VQClipboardAccess& m_clipboard;
};
