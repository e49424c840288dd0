#pragma once
// VQRenderActionTextField: the script TextField (type 26), the display object of a
// DefineEditText character or of a field made by script. It keeps its text as a list of
// character records, each with its own TextFormat, lays them out into lines, draws them
// through its definition's drawing (it is the drawing's text-field state), and takes
// keyboard and mouse input when it is an input field.
//
// The operations are spread over several files: VQRenderActionTextField.cpp (the object,
// its definition, re-layout requests, variable binding, the drawing state),
// VQTextFieldFormats.cpp (format runs, the exchange with block lists),
// VQTextFieldLayout.cpp (measuring, wrapping, alignment, scroll limits, hit testing),
// VQTextFieldEditing.cpp (caret, selection, keys, mouse, scrolling, edit mode),
// VQTextFieldHtml.cpp (htmlText) and VQTextFieldPrototype.cpp (the script interface).
//
// Units: twips inside the field; script sizes are pixels.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/change/VQChangeListener.h"
#include "foundation/html/VQHTMLReader.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "player/text/VQCountedFormat.h"
#include "player/text/VQRenderCharacterLine.h"
#include "player/text/VQTextCharList.h"
#include "render/raster/VQRasterFillStyle.h"
#include "render/text/VQTextFieldDrawState.h"
#include "script/builtins/VQRenderActionTextFormat.h"

class VQRenderActionTextFormatBlockList;
class VQRenderFontDef;
class VQRenderTextFieldDef;

class VQRenderActionTextField : public VQPlayerDisplayObject,
                                public VQChangeListener,
                                public VQHTMLReaderEvents,
                                public VQTextFieldDrawState {
public:
    // The property values, in their order.
    enum Property {
        kAutoSize,
        kBackground,
        kBackgroundColor,
        kBorder,
        kBorderColor,
        kBottomScroll,
        kCondenseWhite,
        kEmbedFonts,
        kHScroll,
        kHtml,
        kHtmlText,
        kLength,
        kMaxChars,
        kMaxHScroll,
        kMaxScroll,
        kMultiline,
        kPassword,
        kRestrict,
        kScroll,
        kSelectable,
        kText,
        kTextColor,
        kTextHeight,
        kTextWidth,
        kType,
        kVariable,
        kWordWrap,
        kOnChanged,
        kOnKillFocus,
        kOnScroller,
        kOnSetFocus,
        kUniformScaling,
        kPropertyCount
    };
    static const char16_t* const kPropertyNames[kPropertyCount];

    // Field flags.
    enum : uint32_t {
        kMouseHeld = 0x1,         // a mouse selection is in progress
        kOwnsDefinition = 0x2,
        kExclusiveEnd = 0x8,      // the selection was started at the caret
        kDragStarted = 0x10,
        kEditMode = 0x80,
    };
    // Layout request bits.
    enum : uint32_t {
        kRebuildText = 0x1,
        kParseHtml = 0x2,
        kLayout = 0x4,
        kLayoutFormats = 0x8,
        kBackgroundChanged = 0x10,
        kBorderChanged = 0x20,
        kAutoSizeChanged = 0x40,
    };
    // The edit callback of the authoring stage: told of the current format.
    using EditCallback = std::function<void(void* cookie, VQRenderActionTextFormat* format)>;
    using Node = VQTextCharList::Node;
    using Line = VQRenderCharacterLine;
    using Record = VQRenderCharacterRecord;

    // A field for a placement: rect is the box of a field made by script (twips), null for
    // one that displays its DefineEditText.
    static VQRenderActionTextField* Create(VQRenderer* player, VQRenderActionButton* parent,
                                           const VQRenderPlaceObject& placement, VQRenderDictionary* dictionary,
                                           const VQRect* rect);
    // A field without parent or definition (new TextField() in script).
    static VQRenderActionTextField* CreateDetached(VQRenderer* player);
    // The text field a value refers to, or null (never another kind of object).
    static VQRenderActionTextField* From(VQRenderActionObject* value);
    ~VQRenderActionTextField() override;

    // ---- the script value and display object ----
    void Clear() override;
    void VisitReferences(VQActionReferenceVisitor& visitor) override;
    void KillFocus() override;
    void SetFocus() override;
    bool SetCaretVisible(bool visible) override { return UpdateCaret(visible); }
    void OnKeyEvent(int event) override;
    int32_t GetSelectionBegin() const override;
    int32_t GetCaretIndex() const override;
    int32_t GetSelectionEnd() const override;
    void SetSelection(double first, double last) override;
    void OnEnterFrame() override;
    VQRect GetBounds() override { return m_bounds; }
    VQRect GetEdgeBounds() override { return m_bounds; }
    bool SetDefinition(VQRenderDefinition* definition) override;
    void Detach() override;
    void Render(const VQDrawState& state) override;
    void SetWidth(double pixels) override;
    void SetHeight(double pixels) override;
    // The cursor the player shows over the field: the text cursor.
    int GetCursorKind() const override { return 3; }

    // ---- definition changes ----
    void OnChange(VQChangeObject* sender, int code, void* parameter) override;

    // ---- the script interface (VQTextFieldPrototype.cpp) ----
    static void InitPrototype(VQRenderActionObject* prototype);
    const VQRenderActionObject& GetPropertyValue(Property p) const { return m_properties[p]; }
    // The accessor's write: stores the value and runs what the property asks.
    void SetPropertyValue(Property p, const VQRenderActionObject& value);
    // The accessor's read: "text" and "length" are rebuilt from the records first.
    void GetPropertyForScript(Property p, VQRenderActionObject& out);

    // ---- operations of the object ----
    void Relayout(uint32_t bits);
    void SetText(const VQString& text);
    VQString GetText();
    void MakeInput() { SetPropertyValue(kType, VQRenderActionObject(u"input")); }
    void MakeSelectable() { SetPropertyValue(kSelectable, VQRenderActionObject(true)); }
    bool AddListener(const VQRenderActionObject& listener);
    bool RemoveListener(const VQRenderActionObject& listener);
    // Calls the field's own handler of the event, then every listener's.
    void SendEvent(Property handler, const char16_t* name);
    // "onScroller" when the scroll changed and the field has the focus; never from
    // within its own handlers: a change they make is sent in the next frame.
    void SendScrollerIfDue();
    // The "text" value built from the records.
    void RebuildTextValue();

    // ---- format runs (VQTextFieldFormats.cpp) ----
    void SetNewTextFormat(VQRenderActionTextFormat* format, bool copy, bool resolveFont);
    // setNewTextFormat: the format becomes current, and text set later takes it.
    void SetNewTextFormatFromScript(VQRenderActionTextFormat* format);
    void SyncFormat();
    VQRenderFontDef* FindFont(const VQString& name, bool bold, bool italic);
    VQRenderActionTextFormat* NewTextFormatObject();
    VQRenderActionTextFormat* GetRangeTextFormat(int32_t begin, int32_t end);
    void ApplyTextFormat(VQRenderActionTextFormat* format, int32_t begin, int32_t end);
    void ApplyFormatToRange(VQRenderActionTextFormat* format, Node* first, Node* stop, bool relayout);
    void SetSelectionFormat(VQRenderActionTextFormat* format);
    void ApplyNewFormatToAll();
    // textColor: the whole text, the default format and the current format take the
    // colour (0xRRGGBB).
    void Recolor(int32_t rgb);
    void NormaliseFormats();
    void ExportTextData(VQRenderActionTextFormatBlockList* list, bool stripFonts);
    void ImportTextData(const VQRenderActionTextFormatBlockList* list);
    void ExportSelection(VQRenderActionTextFormatBlockList* list, bool stripFonts);
    void PasteTextData(const VQRenderActionTextFormatBlockList* list);

    // ---- layout (VQTextFieldLayout.cpp) ----
    void MeasureRecord(Record& record, bool forceFormat);
    // The advance a record measures (before justification) and the width of its ink: the
    // larger of that advance and its glyph's right edge at its size.
    void MeasuredWidths(const Record& record, int32_t& advance, int32_t& ink) const;
    int32_t InkWidthOf(const Record& record) const;
    void RebuildFromText();
    // followCaret: a focused field scrolls its caret into view (a pass that only brings
    // values up to date for a script's read leaves the scroll as the script put it).
    void LayoutPass(bool repaint, bool followCaret = true);
    void LayoutLines();
    void LayoutVertical();
    void AlignLine(Line& line);
    bool ApplyAutoSize(int mode);
    void UpdateScrollLimits();
    void UpdateBottomScroll();
    // -1 none, 0 left, 1 right, 2 centre.
    int GetAutoSizeMode() const;
    // The glyph shape a record draws, or null.
    VQRenderDefinition* GlyphOf(const Record& record) const;
    // The line a record was laid out on, or null when that line is gone.
    const Line* LineOf(const Record& record) const;
    // Its index, -1 for none.
    int32_t LineIndexOf(const Record& record) const;
    // The left edge of a record after alignment: what drawing and hit tests use.
    int32_t XOf(const Record& record) const;
    // The left edge of a record of the line.
    int32_t XOnLine(const Record& record, const Line& line) const;
    // The left edges of the records of a line, in their order.
    void LineXs(const Line& line, std::vector<int32_t>& xs) const;
    VQRect GetRecordRect(const Record& record, bool advance) const;
    VQRect GetLineRectOf(const Line& line) const;
    // The record index at a point in field coordinates (twips).
    int32_t CharIndexAtPoint(const VQPoint& point) const;
    void InvalidateDirtyLines();
    void MarkDirtyFrom(Node* node);

    // ---- editing (VQTextFieldEditing.cpp) ----
    void SetCaretRecord(Node* node);
    void ComputeCaretBox();
    VQRect GetCaretBounds() const;
    bool UpdateCaret(bool visible);
    void EnsureVisible(Node* node);
    void SelectAll();
    void CollapseSelection(bool toBegin);
    Node* DeleteSelection();
    void GetSelectedText(VQString& out) const;
    bool InsertChar(uint16_t code);
    void DeleteChar(bool backward);
    void InsertText(const VQString& text);
    void DeleteSelectedText() { DeleteSelection(); }
    void SetScroll(double line);
    void SetHScroll(double columns);
    void SetRestrict(const VQRenderActionObject& value);
    // The code restrict lets a typed character in as (the other case of a letter the
    // restriction refuses), 0 when it refuses it.
    uint16_t AllowedCode(uint16_t code) const;
    bool IsCharAllowed(uint16_t code) const { return AllowedCode(code) != 0; }
    void UpdateSelectionFlags();
    void MoveCaretToLine(int32_t line);
    // The mouse: a button transition (the player's state machine) and the mouse's own
    // events while held or on a double click; true when the field took the event.
    void FireButtonEvent(int transition) override;
    bool OnMouseEvent(bool buttonDown, bool doubleClick);
    // The player's state machine, after the field's own selection by the mouse.
    bool OnMouseEvent(VQPlayerDisplayObject* under, bool buttonDown, bool doubleClick, bool& changed) override;
    bool IsMouseTarget() const override;
    void BeginEditing(EditCallback callback, void* cookie);
    void EndEditing();
    // The field's own background flag: what the background is outside the editing mode
    // (which shows one of its own) and what the field's text data stores.
    bool GetBackgroundFlag() const { return m_savedBackground; }
    void SetBackgroundFlag(bool on) { m_savedBackground = on; }

    // ---- htmlText (VQTextFieldHtml.cpp) ----
    void ParseHtml();
    void BeginParse(uintptr_t user, bool* abort) override;
    void StartTag(VQHTMLTag* tag, uintptr_t user, bool* abort) override;
    void EndTag(VQHTMLTag* tag, uintptr_t user, bool* abort) override;
    void Characters(const VQString* text, uintptr_t user, bool* abort) override;
    void Comment(const VQString* text, uintptr_t user, bool* abort) override;
    void EndParse(uintptr_t user, bool aborted) override;

    // ---- the drawing's state ----
    VQRect GetFieldBox() override { return m_bounds; }
    int32_t GetScrollX() override { return m_translation.x; }
    int32_t GetScrollY() override { return m_translation.y; }
    bool IsUniformScaling() override { return m_properties[kUniformScaling].Dereference()->ToBoolean(); }
    bool HasBackground() override { return m_properties[kBackground].Dereference()->ToBoolean(); }
    bool HasBorder() override { return m_properties[kBorder].Dereference()->ToBoolean(); }
    uint32_t GetBackgroundColor() override { return m_backgroundColor; }
    uint32_t GetBorderColor() override { return m_borderColor; }
    int32_t GetColorCount() override { return int32_t(m_colors.size()); }
    uint32_t GetColorAt(int32_t index) override;
    uint32_t GetCaretColor() override;
    VQRasterFillStyle* GetClipRecord() override;
    int32_t GetLineCount() override { return int32_t(m_lines.size()); }
    VQRect GetLineRect(int32_t line) override;
    const std::vector<VQTextGlyphRecord>& GetRunRecords(int32_t line) override;
    const std::vector<VQTextGlyphRecord>& GetCharRecords(int32_t line) override;
    VQRect GetCharRect(const VQTextGlyphRecord& record) override;
    VQRect GetUnderlineRect(const VQTextGlyphRecord& record) override;
    VQRect GetCaretBox() override { return GetCaretBounds(); }
    VQRect GetUpdateRect() override;
    bool IsDrawingAll() override { return true; }

    // ---- state for tests and the authoring stage ----
    const VQTextCharList& GetCharacters() const { return m_chars; }
    const std::vector<Line>& GetLines() const { return m_lines; }
    Node* GetCaret() const { return m_caret; }
    VQRenderActionTextFormat& GetDefaultFormat() { return m_defaultFormat; }
    VQRenderActionTextFormat* GetCurrentFormat() const { return m_currentFormat.Get(); }
    const VQRect& GetTextArea() const { return m_textArea; }
    const VQRect& GetContentRect() const { return m_contentRect; }
    const VQRect& GetDefinitionRect() const { return m_definitionRect; }
    void SetDefinitionRect(const VQRect& rect) { m_definitionRect = rect; }
    const VQPoint& GetTranslation() const { return m_translation; }
    uint32_t GetFieldFlags() const { return m_fieldFlags; }
    uint32_t GetRequestBits() const { return m_requests; }
    int32_t GetSelectionBeginIndex() const { return m_selectionBegin; }
    int32_t GetSelectionEndIndex() const { return m_selectionEnd; }
    bool IsCaretVisible() const { return m_caretVisible; }
    uint32_t GetTextColorWord() const { return m_textColor; }
    // The format of a record of the field (a bullet's own, or the character list's).
    VQRenderActionTextFormat* FormatOf(const Record& record) const {
        return record.IsBullet() ? static_cast<const VQRenderCharacterBullet&>(record).format.Get()
                                 : m_chars.FormatOf(record);
    }
    void SetFormatOf(Record& record, VQRenderActionTextFormat* format) {
        if (record.IsBullet())
            static_cast<VQRenderCharacterBullet&>(record).format.Set(format);
        else
            m_chars.SetFormat(record, format);
    }
    // A record's size in twips and its colour's index in the colour map (0 when the map
    // lacks it), from its format over the default format.
    int32_t SizeOf(const Record& record) const;
    uint16_t ColorIndexOf(const Record& record) const;
    // The colour index of a colour (0xRRGGBBAA), or -1 when it is not in the map.
    int32_t FindColorIndex(uint32_t color) const;
    bool HasRange() const { return m_selectionEnd - m_selectionBegin >= 1; }
    bool IsInput() const;
    bool IsSelectable() const { return m_properties[kSelectable].Dereference()->ToBoolean(); }
    // The player's key entry reaches this with the key and character codes it stored.
    bool HandleKey(uint16_t keyCode, uint16_t charCode);

private:
    explicit VQRenderActionTextField(VQRenderer* player);
    void ResetFields(bool releaseFormat);
    void InitFromDefinition();
    void ResetDefaultFont();
    // _width (width) or _height set to a number of pixels: the definition rectangle takes
    // it and the text is laid out again.
    void Resize(double pixels, bool width);
    VQRenderTextFieldDef* GetFieldDefinition() const;
    void LeaveDefinition();
    // The colour index for a colour, added at the end of the map when new.
    uint16_t ColorIndexOf(uint32_t color);
    // The colour (0xRRGGBBAA) a format gives, over the default format.
    uint32_t FormatColor(const VQRenderActionTextFormat* format) const;
    void SeedColorMap();
    // Sets a property value with the player as owner.
    void StoreProperty(Property p, const VQRenderActionObject& value);
    void SetTranslation();
    void SetCaretFlags(bool shift, bool hadRange);
    void StartSelectionAtCaret();
    void ExtendSelectionToCaret();
    void MoveCaretForKey(uint16_t keyCode, bool control);
    void PageScroll(bool down);
    void MousePress();
    void MouseDrag();
    void SelectWordAtMouse();
    VQPoint MouseInField() const;
    // New records for the characters, before a node (null: at the tail), a line feed
    // becoming a paragraph break; each takes the current format.
    void InsertCharacters(const VQString& text, Node* before);
    // The end marker after the records; the caret at the first record, no selection.
    void EndRecords();
    // Removes a record, moving the caret off it first.
    void RemoveNode(Node* node);
    Node* NodeAtCharIndex(int32_t index) const;
    int32_t CharIndexOf(const Node* node) const;
    // htmlText: the format a start tag writes its values to (a copy of the current one,
    // made the first time the tag changes it), and the break and tab records of tags.
    VQRenderActionTextFormat& FormatForTag();
    void AddBreakRecord(uint16_t code);
    // Text is about to take the current format: a format a tag made that equals one the
    // parse's text took lately is replaced by that one.
    void ShareParsedFormat();
    // Keeps a format the parse is about to let go of for reuse, when nothing else holds it.
    void SpareParsedFormat(VQRenderActionTextFormat* format);
    // Rebuilds the glyph record of a record of a line for drawing.
    void FillGlyphRecord(VQTextGlyphRecord& out, const Record& record, int32_t x, const Line& line);
    VQRect RecordRectAt(const Record& record, int32_t x, const Line* line, bool advance) const;
    VQRect UnderlineRectAt(const Record& record, int32_t x, const Line* line) const;
    const Record* ScratchRecordOf(const VQTextGlyphRecord& glyph, const Line*& line) const;
    // Whether the field is the player's edited field (edit mode of the authoring stage).
    bool IsEditedField() const;
    // The player forgets the field as its edited field (when it is that field).
    void LeaveEditedField();
    void RefreshEditBackground();
    // A new counted format: base with the given one's values merged in. It shares the tab
    // stops it takes from base, and from the given format when that is one of the field's
    // own (fieldFormat; never a format a script holds).
    VQRenderActionTextFormat* MergedCopy(const VQRenderActionTextFormat& base, const VQRenderActionTextFormat& format,
                                         bool fieldFormat = false);
    // A format of the field's own with the values of one a script may hold, for the runs
    // to share (with the tab stops given before, when they are equal).
    VQRenderActionTextFormat* FieldCopy(const VQRenderActionTextFormat& format);
    // Gives a format the font its name and style find (kept when it has that font
    // already); the default format's font when the name finds none.
    void ResolveFont(VQRenderActionTextFormat& format);

    VQRasterFillStyle m_textFill;
    VQRasterFillStyle m_hitFill;
    VQRasterFillStyle* m_clipRecord = nullptr;  // from the active rasterizer, this draw only
    VQRect m_bounds;
    bool m_caretVisible = false;
    Node* m_caret = nullptr;
    VQRect m_caretBox;
    uint32_t m_requests = 0;
    VQTextCharList m_chars;
    VQRenderActionTextFormat m_defaultFormat;
    VQRect m_definitionRect;
    VQRect m_contentRect;
    uint32_t m_fieldFlags = 0;
    std::unordered_map<uint32_t, uint16_t> m_colorMap;
    std::vector<uint32_t> m_colors;  // by index
    std::vector<Line> m_lines;
    // The vertical values of the lines of the last pass, while the next pass runs.
    struct LineGeometry {
        int32_t top = 0, bottom = 0, baseline = 0;
        uint32_t drawnHash = 0;
    };
    // The left edges of the records of justified lines (Line::justifiedAt).
    std::vector<int32_t> m_justifiedX;
    mutable std::vector<int32_t> m_xScratch;
    mutable size_t m_lineHint = 0;  // the line LineIndexOf found last
    std::vector<LineGeometry> m_previousLines;
    std::vector<VQRenderActionObject> m_listeners;  // references
    VQCountedFormat m_currentFormat;
    // What setNewTextFormat gave since the text was last set (merged into the default
    // format when new text is set).
    VQCountedFormat m_scriptNewFormat;
    // The field's copy of the tab stops a script gave last: equal ones given later (one
    // setTextFormat a character) share them.
    VQCountedFormat m_givenTabStops;
    struct RestrictRange {
        bool include;
        char16_t first, last;
    };
    std::vector<RestrictRange> m_restrict;
    uint32_t m_backgroundColor = 0xFFFFFFFF;
    uint32_t m_borderColor = 0x000000FF;
    uint32_t m_textColor = 0;
    VQPoint m_pressPoint{0, 0};
    int32_t m_selectionAnchor = -1, m_selectionFocus = -1, m_selectionBegin = -1, m_selectionEnd = -1;
    bool m_scrollChanged = false;
    bool m_sendingScroller = false;  // the onScroller handlers run
    bool m_scrollerNextFrame = false;  // the change the handlers made waits for the next frame
    VQRect m_textArea;
    int32_t m_widestLine = 0;  // the widest line's right before alignment
    VQPoint m_baseOffset{0, 0}, m_translation{0, 0}, m_scrollOffset{0, 0};
    VQRenderActionObject m_properties[kPropertyCount];
    bool m_savedAutoSize = false;
    bool m_savedBackground = false;
    EditCallback m_editCallback;
    void* m_editCookie = nullptr;
    uint32_t m_savedBackgroundColor = 0xFFFFFFFF;
    bool m_parsing = false;   // an htmlText parse is running
    // The start tags open during a parse, each with the format its end tag restores and
    // whether the tag has a format of its own yet.
    struct Opened {
        VQString name;
        std::unique_ptr<VQCountedFormat> before;
    };
    std::vector<Opened> m_formatStack;
    // The format the start tag being read made, until text takes it.
    VQRenderActionTextFormat* m_tagFormat = nullptr;
    // The formats the text of the parse took last (see ShareParsedFormat).
    std::deque<VQCountedFormat> m_parseFormats;
    // Formats the parse made and let go of, for the next tags to reuse.
    std::deque<VQCountedFormat> m_spareFormats;
    bool m_detached = false;  // cleared or detached: no definition of its own is made
    bool m_htmlCurrent = false;  // the records are what htmlText last gave
    // The drawing's glyph records of the line asked for last.
    std::vector<VQTextGlyphRecord> m_runScratch, m_charScratch;
    std::vector<const Record*> m_charScratchRecords;
    const Record* m_runScratchRecord = nullptr;
    int32_t m_runScratchLine = -1, m_charScratchLine = -1;  // the lines of the scratch lists
    // The size and colour index of the format drawn last.
    const VQRenderActionTextFormat* m_drawnFormat = nullptr;
    int32_t m_drawnSize = 0;
    uint16_t m_drawnColorIndex = 0;
};
