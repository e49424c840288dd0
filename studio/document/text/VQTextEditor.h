#pragma once
// VQTextEditor: the in-place editing of an actor's text on the stage, without a toolkit.
// The text field the theme placed in the actor goes into the player's own editing mode;
// the player then handles caret, selection and typing, while this class starts and ends
// the edit, routes the stage's pointer and keys to the field, keeps a current text format
// that mirrors the selection, and carries the character and paragraph commands of the
// "Text Tools" ribbon and the mini toolbar.
//
// The formatting commands change the live field only; the edit enters the presentation
// when it is committed (FinishTextEditing), as one undo step that stores the field's text
// and runs into the actor's text data. Undoing it gives the old runs back.
//
// The stage editor hands its pointer, keys and double clicks here first (it holds this as
// its VQStageTextInput); the ribbon asks GetCommands() like the stage's own table.
// VQTextEditor.cpp holds the edit's start, input and commit; VQTextCharacterCommands.cpp
// the character formats; VQTextParagraphCommands.cpp the paragraph and block formats and
// the command table.

#include <cstdint>
#include <span>

#include "foundation/geometry/VQPoint.h"
#include "foundation/text/VQString.h"
#include "player/text/VQCountedFormat.h"
#include "studio/document/stage/VQStageTextInput.h"

class VQActionData;
class VQFont;
class VQPlayerDisplayObject;
class VQPresentationPointAction;
class VQRenderActionTextField;
class VQRenderActionTextFormat;
class VQRenderFontDef;
class VQStageEditor;
class VQStageHost;
class VQTextEditHost;

class VQTextEditor : public VQStageTextInput {
public:
    // The commands of the text tools.
    enum CommandId : uint32_t {
        kBold = 32786,
        kChangeCase = 32787,
        kClearFormatting = 32788,
        kFontColor = 32789,
        kFontBox = 32790,
        kSizeBox = 32791,
        kGrowFont = 32792,
        kItalic = 32793,
        kShrinkFont = 32794,
        kUnderline = 32799,
        kAlignLeft = 32915,
        kAlignRight = 32916,
        kTextBlockBorder = 32917,
        kBullets = 32918,
        kAlignCenter = 32919,
        kDecreaseIndent = 32920,
        kIncreaseIndent = 32926,
        kJustify = 32927,
        kLineSpacing = 32928,
        kRemoveSpaceAfter = 32934,
        kAddSpaceBefore = 32935,
        kMultilevelList = 32937,
        kNumbering = 32939,
        kTextBlockBackground = 32941,
        kThemes = 33081,
        kNoBackground = 33360,
        kNoBorder = 33361,
        kFormatPainter = 32784,
    };
    // Virtual keys that end an edit.
    static constexpr uint16_t kVirtualKeyReturn = 0x0D;
    static constexpr uint16_t kVirtualKeyEscape = 0x1B;
    static constexpr uint16_t kVirtualKeyShift = 0x10, kVirtualKeyControl = 0x11;
    // The text cursor the stage shows while editing.
    static constexpr int32_t kTextCursor = 339;

    // Registers itself as the stage's text input; it goes before the stage editor does.
    VQTextEditor(VQStageEditor& stage, VQStageHost& stageHost, VQTextEditHost& host);
    ~VQTextEditor() override;
    VQTextEditor(const VQTextEditor&) = delete;
    VQTextEditor& operator=(const VQTextEditor&) = delete;

    bool IsEditing() const { return m_active; }
    // The edited field, looked up by its path (null when none is edited).
    VQRenderActionTextField* GetEditedField() const;
    VQRenderActionTextFormat* GetCurrentFormat() const { return m_format.Get(); }
    int32_t GetMaximumPointSize() const { return m_maxPointSize; }
    // The format state the toggles show.
    bool IsBoldAvailable() const { return m_boldAvailable; }
    bool IsBoldOn() const { return m_boldOn; }
    bool IsItalicAvailable() const { return m_italicAvailable; }
    bool IsItalicOn() const { return m_italicOn; }
    bool IsUnderlineOn() const { return m_underlineOn; }
    bool IsBulletOn() const { return m_bulletOn; }

    // ---- start and end ----
    // The text field of a hit object (itself, when it is one), or null.
    static VQRenderActionTextField* FindTextFieldOf(VQPlayerDisplayObject* object);
    // A field without an edit-text definition, or whose definition is read-only.
    static bool IsTextFieldReadOnly(VQRenderActionTextField* field);
    static bool IsTextFieldMultiline(VQRenderActionTextField* field);
    // A clip's dotted path relative to the presentation clip (everything up to and
    // including "_level0.mPresentationMovieClip." removed); another path is kept whole.
    static VQString RelativeClipPath(const VQString& path);
    // Starts editing the field with the caret at the point (view pixels); the double
    // click selects the field first and selects all of a text never committed. False
    // (with a beep) for a read-only field or one without an instance name.
    bool BeginTextEditAtPoint(VQRenderActionTextField* field, VQPoint point, bool doubleClick);
    // The data holding the edited field's text in the current scene (and its action), or
    // null.
    VQActionData* FindTextFieldData(VQPresentationPointAction** outAction) const;
    // Ends the edit; with keep the text and runs go into the actor's text data as one
    // undo step. The actor's instance id, or -1 when nothing was stored.
    int32_t FinishTextEditing(bool keep, VQPoint point);

    // ---- VQStageTextInput: the stage's input while editing ----
    bool OnDoubleClick(uint32_t keyFlags, VQPoint point) override;
    bool OnMouseMove(uint32_t keyFlags, VQPoint point) override;
    bool OnLButtonDown(uint32_t keyFlags, VQPoint point) override;
    bool OnLButtonUp(uint32_t keyFlags, VQPoint point) override;
    bool OnKeyDown(uint16_t keyCode, uint16_t character, uint32_t keyFlags) override;
    bool OnKeyUp(uint16_t keyCode, uint16_t character) override;
    bool HasPendingEdit() const override { return m_active; }
    void CommitPendingEdit() override;

    // ---- the current format ----
    void RefreshTextFormat();
    void SetCurrentTextFormat(VQRenderActionTextFormat* format);
    void ApplyCurrentTextFormat();
    bool HasTextSelection() const;
    void RefreshBoldState();
    void RefreshItalicState();
    void RefreshUnderlineState();
    void RefreshBulletState();
    void RefreshBackgroundButton();
    void RefreshBorderButton();

    // ---- character formats (VQTextCharacterCommands.cpp) ----
    // The family chosen in the font box: its face for the format's bold and italic;
    // apply: the format takes the face and goes to the field.
    const VQFont* SelectFontFace(VQRenderActionTextFormat* format, uint32_t boxId, bool apply);
    // The engine's font definition of a face (made once and kept for the process).
    static VQRenderFontDef* GetFontDefinition(const VQString& family, const VQFont* face);
    void SetFontSize(int32_t points);
    void OnFont();
    void OnFontSize();
    void OnGrowFont() { GrowOrShrink(true); }
    void OnShrinkFont() { GrowOrShrink(false); }
    void OnFontColor();
    void OnBold() { ToggleStyle(true); }
    void OnItalic() { ToggleStyle(false); }
    void OnUnderline();
    void OnClearFormatting();

    // ---- paragraph and block formats (VQTextParagraphCommands.cpp) ----
    void OnAlign(const char16_t* alignment);
    void OnAlignLeft() { OnAlign(u"left"); }
    void OnAlignCenter() { OnAlign(u"center"); }
    void OnAlignRight() { OnAlign(u"right"); }
    void OnJustify() { OnAlign(u"justify"); }
    void OnIncreaseIndent();
    void OnDecreaseIndent();
    void OnBullets();
    void OnLineSpacing(uint32_t itemId);
    void OnTextBlockBackground();
    void OnNoBackground();
    void OnTextBlockBorder();
    void OnNoBorder();

    // ---- the command table ----
    struct Command {
        uint32_t id;
        void (VQTextEditor::*run)();
        bool (VQTextEditor::*enabled)() const;
        bool (VQTextEditor::*checked)() const;  // null: never checked
    };
    static std::span<const Command> GetCommands();
    // The line-spacing items run through RunCommand too.
    bool RunCommand(uint32_t id);
    bool IsCommandEnabled(uint32_t id) const;
    bool IsCommandChecked(uint32_t id) const;
    // The commands of the floating mini toolbar, in its order (Format Painter has no
    // element and is left out).
    static std::span<const uint32_t> MiniToolbarCommands();

    // Conditions of the table.
    bool AlwaysEnabled() const { return true; }
    bool HasFormat() const { return m_format.Get() != nullptr; }
    bool HasField() const { return GetEditedField() != nullptr; }
    bool CanBold() const { return HasFormat() && m_boldAvailable; }
    bool CanItalic() const { return HasFormat() && m_italicAvailable; }
    bool CanDecreaseIndent() const;
    bool IsAlignLeft() const { return IsAlignment(u"left"); }
    bool IsAlignCenter() const { return IsAlignment(u"center"); }
    bool IsAlignRight() const { return IsAlignment(u"right"); }
    bool IsJustify() const { return IsAlignment(u"justify"); }
    bool HasNoBackground() const;
    bool HasNoBorder() const;

private:
    void ResetTextEditing();
    void BeginTextEditing(VQRenderActionTextField* field);
    void RepaintEditedText();
    bool IsAlignment(const char16_t* alignment) const;
    // The maximum point size notice, with the size box showing the cap.
    void ShowSizeCapNotice();
    void GrowOrShrink(bool grow);
    void ToggleStyle(bool bold);
    // A fresh format with every property null, for a paragraph change.
    VQRenderActionTextFormat* NewEmptyFormat() const;
    void ApplyParagraphFormat(VQRenderActionTextFormat* format);
    // Counts the selected characters by a boolean property: true when those that have
    // it outnumber the others. family: only characters whose family has that face count.
    enum class Face { kNone, kBold, kItalic };
    bool MajorityOf(int property, Face face, bool* available) const;
    // Calls f(format, begin, end) for each run of the selection: selected characters
    // sharing one format object.
    template <typename F>
    void ForEachRun(F&& f) const;
    static int32_t InstanceIdOf(VQPlayerDisplayObject* clip);
    static VQPlayerDisplayObject* ActorClipOf(VQPlayerDisplayObject* object);

    VQStageEditor& m_stage;
    VQStageHost& m_stageHost;
    VQTextEditHost& m_host;
    bool m_active = false;
    bool m_ignoreNextPointer = false;
    bool m_sizeNoticeGuard = false;
    VQString m_fieldPath;
    VQCountedFormat m_format;
    int32_t m_maxPointSize = -1;
    bool m_boldAvailable = false, m_boldOn = false, m_bulletOn = false;
    bool m_italicAvailable = false, m_italicOn = false, m_underlineOn = false;
    bool m_pointerDown = false;
    // The text block's background colour the author chose while editing: the player's
    // editing mode shows a colour of its own and puts the old one back when it ends, so
    // the commit applies this one after it.
    struct BlockBackground {
        bool set = false;
        uint32_t rgb = 0;
    } m_blockBackground;
};
