// Editing an input field through the player's key entry (key codes and characters as a
// host hands them over): typing, deleting, moving and selecting with the caret, maxChars
// and restrict, scrolling the caret into view, focus, the mouse, and random edits checked
// step by step against a plain model of the text.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <unistd.h>

#include "player/headless/VQHeadlessPlayer.h"
#include "player/tests/text_test_support.h"
#include "script/builtins/VQRenderActionSelection.h"

namespace {

using Field = VQRenderActionTextField;
using Value = VQRenderActionObject;

// Windows virtual-key codes.
enum : uint16_t {
    kBackspace = 8, kEnter = 13, kShift = 16, kControl = 17, kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kUp = 0x26,
    kRight = 0x27, kDown = 0x28, kInsert = 45, kDelete = 0x2E,
};

class TextEditing : public ::testing::Test {
protected:
    Field* InputField(const char16_t* text, int32_t width = 200, int32_t height = 100, bool wrap = false) {
        Field* field = player.AddField("f", 1, width, height);
        field->SetMember(u"type", Value(u"input"));
        field->SetMember(u"selectable", Value(true));
        field->SetMember(u"wordWrap", Value(wrap));
        field->SetMember(u"text", Value(text));
        player.GetSelectionObject()->SetFocus(field);
        return field;
    }
    // A key down and up as the host hands it over.
    void Key(uint16_t key, uint16_t character = 0) {
        player.OnKey(key, character, 6, nullptr);
        player.OnKey(key, 0, 7, nullptr);
    }
    void Type(const char* text) {
        for (const char* p = text; *p; ++p) Key(uint16_t(std::toupper(*p)), uint16_t(*p));
    }
    void WithShift(uint16_t key) {
        player.keysDown.insert(kShift);
        Key(key);
        player.keysDown.erase(kShift);
    }
    // Counts the field's "onChanged" calls in the traces.
    void TraceChanges() {
        VQActionAssembler body;
        body.Push("changed").Trace();
        VQActionAssembler a;
        a.Push("f").GetVariable().Push("onChanged").DefineFunction("", {}, body).SetMember();
        RunScript(player, a);
    }

    TextPlayer player;
};

// U+FFFF in a field's text (from a script, or pasted from another program) is a character
// like any other: it used to become the character list's end marker, so the text after
// it went from the field's text and the caret's reach.
TEST_F(TextEditing, AnFFFFCharacterIsTextNotTheEndOfTheText) {
    Field* field = InputField(u"a\uFFFFbc");
    EXPECT_EQ(field->GetText(), VQString(u"a\uFFFFbc"));
    Key(kEnd);
    Type("d");
    EXPECT_EQ(field->GetText(), VQString(u"a\uFFFFbcd"));
    field->InsertText(VQString(u"\uFFFF!"));
    EXPECT_EQ(field->GetText(), VQString(u"a\uFFFFbcd\uFFFF!"));
    // One end marker, the last record.
    int markers = 0;
    for (const VQTextCharList::Node* node = field->GetCharacters().GetHead(); node;
         node = field->GetCharacters().Next(node))
        markers += node->record.IsEndMarker() ? 1 : 0;
    EXPECT_EQ(markers, 1);
    EXPECT_TRUE(field->GetCharacters().GetTail()->record.IsEndMarker());
}

TEST_F(TextEditing, KeysEditTheTextAroundTheCaret) {
    Field* field = InputField(u"abc");
    // The focus selects all with the caret after it; Home collapses to the start.
    EXPECT_EQ(EditState(*field), "[abc]|");
    const struct {
        uint16_t key, character;
        bool shift;
        const char* state;
    } steps[] = {
        {kHome, 0, false, "|abc"},
        {kRight, 0, false, "a|bc"},
        {'X', 'x', false, "ax|bc"},
        {kRight, 0, true, "ax[b]|c"},
        {kRight, 0, true, "ax[bc]|"},
        {'Y', 'y', false, "axy|"},
        {kBackspace, kBackspace, false, "ax|"},
        {kLeft, 0, false, "a|x"},
        {kDelete, 0, false, "a|"},
        {kDelete, 0, false, "a|"},
        {kHome, 0, true, "|[a]"},
        {kRight, 0, false, "a|"},
        {kEnd, 0, false, "a|"},
        {kEnter, kEnter, false, "a~|"},
        {kUp, 0, false, "|a~"},
        {kDown, 0, false, "a~|"},
    };
    for (const auto& step : steps) {
        if (step.shift) {
            WithShift(step.key);
        } else {
            Key(step.key, step.character);
        }
        EXPECT_EQ(EditState(*field), step.state) << "after key " << step.key;
    }
}

TEST_F(TextEditing, ShiftRightTwiceSelectsTwoAndRightCollapsesToTheEndThenMoves) {
    Field* field = InputField(u"abcdef");
    Key(kHome);
    Key(kRight);
    WithShift(kRight);
    WithShift(kRight);
    EXPECT_EQ(EditState(*field), "a[bc]|def");
    Key(kRight);
    EXPECT_EQ(EditState(*field), "abcd|ef");
    // Left collapses to the begin first.
    WithShift(kLeft);
    WithShift(kLeft);
    Key(kLeft);
    EXPECT_EQ(EditState(*field), "a|bcdef");
}

TEST_F(TextEditing, BackspaceAndDeleteSendOnChangedOnlyWhenTheyRemoveSomething) {
    // Regression too: a handler called from native code at top level let the safe point at
    // its end free the newest object, which the call then read as its young-garbage mark.
    Field* field = InputField(u"ab");
    TraceChanges();
    Key(kHome);
    Key(kBackspace, kBackspace);
    EXPECT_EQ(player.TakeText(), "");
    Key(kDelete);
    EXPECT_EQ(player.TakeText(), "changed\n");
    Key('Q', 'q');
    EXPECT_EQ(player.TakeText(), "changed\n");
    EXPECT_EQ(EditState(*field), "q|b");
}

TEST_F(TextEditing, MaxCharsHoldsInInsertAndOverwriteModeAndForParagraphBreaks) {
    Field* field = InputField(u"abc");
    field->SetMember(u"maxChars", Value(3));
    field->SetMember(u"multiline", Value(true));
    Key(kHome);
    Type("x");
    Key(kEnter, kEnter);
    EXPECT_EQ(EditState(*field), "|abc");
    // Overwrite mode replaces the character at the caret...
    player.toggledKeys.insert(kInsert);
    Type("xy");
    EXPECT_EQ(EditState(*field), "xy|c");
    // ...but the end is no character to replace: nothing is added there, not even a
    // paragraph break.
    Key(kEnd);
    Type("z");
    Key(kEnter, kEnter);
    EXPECT_EQ(EditState(*field), "xyc|");
    EXPECT_EQ(MemberOf(field, u"length").ToNumber(), 3);
}

TEST_F(TextEditing, EnterTypesAParagraphBreakOnlyInAMultilineField) {
    Field* field = InputField(u"ab");
    Key(kEnd);
    field->SetMember(u"multiline", Value(false));
    Key(kEnter, kEnter);
    EXPECT_EQ(EditState(*field), "ab|");
    field->SetMember(u"multiline", Value(true));
    Key(kEnter, kEnter);
    EXPECT_EQ(EditState(*field), "ab~|");
}

TEST_F(TextEditing, RestrictAdmitsItsRangesAndACaretExcludesWhatFollows) {
    const struct {
        const char16_t* restrict;
        const char* typed;
        const char* kept;
    } cases[] = {
        {u"a-z", "aZ0-z", "azz"},
        {u"^0-9", "a1-b", "a-b"},
        {u"0-9\\-", "a1-b2", "1-2"},
        {u"A-Z^X", "AXZx", "AZ"},
        {u"", "a1", "a1"},
    };
    for (const auto& c : cases) {
        Field* field = InputField(u"");
        field->SetMember(u"restrict", Value(c.restrict));
        Type(c.typed);
        EXPECT_EQ(TextOf(*field), c.kept) << VQString(c.restrict).ToUtf8();
    }
}

TEST_F(TextEditing, TheCaretIsKeptInViewWhileTyping) {
    // A one-line field 20 pixels wide: the area holds 2 letters.
    Field* field = InputField(u"", 20, 100);
    Type("abcdefgh");
    const VQRect box = field->GetCaretBounds();
    EXPECT_GE(box.left, field->GetTextArea().left);
    EXPECT_LE(box.left, field->GetTextArea().right);
    EXPECT_GT(Value(MemberOf(field, u"hscroll")).ToNumber(), 0);
    Key(kHome);
    EXPECT_EQ(MemberOf(field, u"hscroll").ToNumber(), 0);

    // A multiline field scrolls down to the line being typed.
    Field* lines = InputField(u"", 100, 30);
    lines->SetMember(u"multiline", Value(true));
    for (int i = 0; i < 4; ++i) {
        Type("a");
        Key(kEnter, kEnter);
    }
    EXPECT_EQ(MemberOf(lines, u"scroll").ToNumber(), 4);
    EXPECT_EQ(MemberOf(lines, u"bottomScroll").ToNumber(), 5);
}

TEST_F(TextEditing, KeysReachOnlyTheFocusedInputField) {
    Field* dynamic = player.AddField("d", 2, 100, 100);
    dynamic->SetMember(u"text", Value(u"ab"));
    player.GetSelectionObject()->SetFocus(dynamic);
    Type("x");
    EXPECT_EQ(TextOf(*dynamic), "ab");
    Field* input = InputField(u"ab");
    player.GetSelectionObject()->SetFocus(nullptr);
    Type("x");
    EXPECT_EQ(TextOf(*input), "ab");
}

TEST_F(TextEditing, FocusSelectsAllAndLosingItCollapses) {
    Field* field = InputField(u"abc");
    EXPECT_EQ(EditState(*field), "[abc]|");
    EXPECT_EQ(field->GetSelectionBegin(), 0);
    player.GetSelectionObject()->SetFocus(nullptr);
    EXPECT_EQ(EditState(*field), "|abc");
    EXPECT_FALSE(field->HasRange());
}

TEST_F(TextEditing, ReplaceSelReplacesTheSelectionAndSetSelectionSelects) {
    Field* field = InputField(u"abcdef");
    field->SetSelection(1, 3);
    EXPECT_EQ(EditState(*field), "a[bc]|def");
    CallMethod(player, field, u"replaceSel", {Value(u"XY")});
    EXPECT_EQ(TextOf(*field), "aXYdef");
    // A text that is not a string replaces nothing.
    field->SetSelection(0, 1);
    CallMethod(player, field, u"replaceSel", {Value(5)});
    EXPECT_EQ(TextOf(*field), "aXYdef");
}

// ---- the mouse ----

class TextMouse : public TextEditing {
protected:
    // The stage mouse at a point of the field (twips), and the press, move or release.
    void MouseAt(int32_t x, int32_t y) { player.SetStageMousePosition(VQPoint(x, y)); }
    void Press(Field* field, int32_t x, int32_t y) {
        MouseAt(x, y);
        field->FireButtonEvent(4);
    }
};

TEST_F(TextMouse, APressPlacesTheCaretAndAShortDragSelectsNothing) {
    Field* field = InputField(u"abcdef");
    field->SetMember(u"selectable", Value(true));
    Press(field, 40 + 250, 100);
    EXPECT_EQ(EditState(*field), "ab|cdef");
    MouseAt(40 + 250 + 100, 100);
    field->OnMouseEvent(true, false);
    EXPECT_FALSE(field->HasRange());
    MouseAt(40 + 450, 100);
    field->OnMouseEvent(true, false);
    // The selection takes the record under the mouse too; the caret follows the mouse.
    EXPECT_EQ(EditState(*field), "ab[cd|e]f");
    field->OnMouseEvent(false, false);
    EXPECT_FALSE(field->GetFieldFlags() & Field::kMouseHeld);
}

TEST_F(TextMouse, ADoubleClickSelectsTheWord) {
    // Regression: the character after the word was selected too.
    Field* field = InputField(u"ab cd  ef");
    field->SetMember(u"selectable", Value(true));
    MouseAt(40 + 320, 100);  // inside "cd"
    field->OnMouseEvent(true, true);
    EXPECT_EQ(EditState(*field).find("[cd]"), std::string("ab [cd]").find("[cd]"));
    // On white space: the next word.
    MouseAt(40 + 520, 100);
    field->OnMouseEvent(true, true);
    EXPECT_NE(EditState(*field).find("[ef]"), std::string::npos);
    // Letters beyond ASCII belong to the word (the C library's classes in the C locale
    // knew none of them); marks end it.
    for (const auto& [text, word] : {std::pair{u"ab caf\u00E9 x", u"caf\u00E9"}, std::pair{u"ab c\u0434\u043E\u043C x", u"c\u0434\u043E\u043C"},
                                     std::pair{u"ab cd\u2014ef", u"cd"}, std::pair{u"ab cd\u3001ef", u"cd"}}) {
        field->SetMember(u"text", Value(text));
        MouseAt(40 + 320, 100);  // the first letter of the second word
        field->OnMouseEvent(true, true);
        VQString selected;
        field->GetSelectedText(selected);
        EXPECT_EQ(selected, VQString(word)) << VQString(text).ToUtf8();
    }
}

TEST_F(TextEditing, AScriptSelectionEndsBeforeItsHigherIndexAndTheCaretStandsAtTheSecond) {
    // Regression: the end was inclusive, so replaceSel over (2, 5) took the space too,
    // and getCaretIndex counted the character after the caret.
    const struct {
        double first, last;
        int32_t begin, caret, end;
        const char* replaced;  // replaceSel("X")
    } cases[] = {
        {2, 5, 2, 5, 5, "heX world"},
        {5, 2, 2, 2, 5, "heX world"},
        {-1, 1, 0, 1, 1, "Xello world"},
        {2, 2, 2, 2, 2, "heXllo world"},
        {0, 11, 0, 11, 11, "X"},
        {6, 99, 6, 11, 11, "hello X"},
    };
    for (const auto& c : cases) {
        Field* field = InputField(u"hello world");
        field->SetSelection(c.first, c.last);
        const std::string at = std::to_string(c.first) + ", " + std::to_string(c.last);
        EXPECT_EQ(field->GetSelectionBegin(), c.begin) << at;
        EXPECT_EQ(field->GetCaretIndex(), c.caret) << at;
        EXPECT_EQ(field->GetSelectionEnd(), c.end) << at;
        CallMethod(player, field, u"replaceSel", {Value(u"X")});
        EXPECT_EQ(TextOf(*field), c.replaced) << at;
        // The caret follows what was put in, the selection is gone.
        EXPECT_EQ(field->GetCaretIndex(), c.begin + 1) << at;
        EXPECT_FALSE(field->HasRange()) << at;
    }
}

TEST_F(TextEditing, TheCaretIndexCountsTheCharactersBeforeTheCaret) {
    Field* field = InputField(u"abc");
    // The focus puts the caret after the selected text.
    EXPECT_EQ(field->GetCaretIndex(), 3);
    Key(kHome);
    EXPECT_EQ(field->GetCaretIndex(), 0);
    Key(kRight);
    EXPECT_EQ(field->GetCaretIndex(), 1);
    Key(kEnd);
    EXPECT_EQ(field->GetCaretIndex(), 3);
    // Soft line breaks are not characters.
    Field* wrapped = InputField(u"ab cd ef", 40, 100, true);
    ASSERT_GT(LineTexts(*wrapped).size(), 1u);
    Key(kEnd);
    Key(kEnd);
    EXPECT_EQ(wrapped->GetCaretIndex(), 8);
    // Focus and replaceSel: the whole text goes.
    CallMethod(player, wrapped, u"replaceSel", {Value(u"|")});
    player.GetSelectionObject()->SetFocus(nullptr);
    player.GetSelectionObject()->SetFocus(wrapped);
    CallMethod(player, wrapped, u"replaceSel", {Value(u"|")});
    EXPECT_EQ(TextOf(*wrapped), "|");
}

TEST_F(TextEditing, TypingOverASelectionInAFullFieldReplacesIt) {
    // Regression: maxChars refused the character before the selection was taken away.
    Field* field = InputField(u"abc");
    field->SetMember(u"maxChars", Value(3));
    field->SetSelection(1, 2);
    Type("x");
    EXPECT_EQ(TextOf(*field), "axc");
    // Without a selection the full field takes nothing.
    Type("y");
    EXPECT_EQ(TextOf(*field), "axc");
    // A selection of everything takes a character in its place.
    player.GetSelectionObject()->SetFocus(nullptr);
    player.GetSelectionObject()->SetFocus(field);
    Type("z");
    EXPECT_EQ(TextOf(*field), "z");
}

TEST_F(TextEditing, RestrictReadsItsStringAsTheStandardPlayerDoes) {
    // Typed: lower and upper case letters, digits, marks, and letters beyond ASCII.
    const char16_t* typed = u"abcABC012^\\-* &\u0105\u03B4\u0104\u0394";
    const struct {
        const char16_t* restrict;
        const char16_t* kept;
    } cases[] = {
        // A later "^" switches back to including; excluding comes first.
        {u"a^b^c", u"acac"},
        {u"a^b^c^A^B", u"aBcaBc"},
        {u"a-zA-Z^bC", u"aBcABc"},
        {u"^a\u0105", u"AbcABC012^\\-* &\u03B4\u0104\u0394"},
        // A letter the string refuses is taken in its other (ASCII) case.
        {u"a-z", u"abcabc"},
        {u"aB*\u0394", u"aBaB*\u0394"},
        // A reversed range holds nothing; the character before it stays.
        {u"b-a", u"bb"},
        {u"\\^-\\\\", u"^"},
        // A range starts at code 0 at the start and after a range; dashes run together.
        {u"-b", u"abCABC012^\\-* &"},
        {u"-----b", u"abCABC012^\\-* &"},
        {u"a-b-A", u"abAb012-* &"},
        {u"-", u""},
        {u"b-----", u"bb"},
        {u"\\\\-\\^", u"^\\"},
        {u"a\\-z", u"aa-"},
        // Nothing to include: everything not excluded.
        {u"^", typed},
        {u"^\\^", u"abcABC012\\-* &\u0105\u03B4\u0104\u0394"},
    };
    for (const auto& c : cases) {
        Field* field = InputField(u"");
        field->SetMember(u"restrict", Value(c.restrict));
        for (const char16_t* p = typed; *p; ++p) Key(0, *p);
        EXPECT_EQ(field->GetText(), VQString(c.kept)) << VQString(c.restrict).ToUtf8();
    }
    // Undefined, null and the empty string restrict nothing and read back as null; other
    // values restrict as their text.
    Field* field = InputField(u"");
    for (const Value& none : {Value(), Value(nullptr), Value(u"")}) {
        field->SetMember(u"restrict", none);
        EXPECT_TRUE(MemberOf(field, u"restrict").IsNull());
        EXPECT_TRUE(field->IsCharAllowed(u'q'));
    }
    field->SetMember(u"restrict", Value(1));
    EXPECT_EQ(MemberOf(field, u"restrict").ToText(), VQString(u"1"));
    EXPECT_FALSE(field->IsCharAllowed(u'2'));
}

TEST_F(TextEditing, TheHeadlessPlayerTypesCharactersBeyondTheFirstPlaneAsSurrogatePairs) {
    // Regression: a character beyond the first plane was dropped.
    VQHeadlessPlayer stage;
    std::string error;
    const std::filesystem::path movie = std::filesystem::path(VQ_CORPUS_DIR) / "avm1/edittext_focus_selection/test.swf";
    if (!std::filesystem::exists(movie)) GTEST_SKIP() << "no corpus movie " << movie;
    ASSERT_TRUE(stage.Load(movie.string(), error)) << error;
    const std::filesystem::path input = std::filesystem::temp_directory_path() /
                                        ("vq_text_surrogate_input_" + std::to_string(::getpid()) + ".json");
    {
        std::ofstream out(input);
        out << "[{\"type\": \"Wait\"}, {\"type\": \"TextInput\", \"codepoint\": \"\xF0\x9F\x98\x80\"},"
               " {\"type\": \"TextInput\", \"codepoint\": \"\xC3\xA9\"}]";
    }
    ASSERT_TRUE(stage.LoadInput(input.string(), error)) << error;
    stage.PlayFrames(1);
    auto* field = dynamic_cast<Field*>(
        dynamic_cast<VQRenderActionButton*>(stage.GetPlayer().GetLevelInstance(0))->FindChildByName(VQString(u"text")));
    ASSERT_NE(field, nullptr);
    field->SetMember(u"type", Value(u"input"));
    field->SetMember(u"text", Value(u""));
    stage.GetPlayer().GetSelectionObject()->SetFocus(field);
    stage.PlayFrames(1);
    EXPECT_EQ(field->GetText(), VQString(u"\U0001F600\u00E9"));
}

// ---- random edits against a model ----

// The text, the caret and the selection as the rules of the keys give them.
struct EditModel {
    std::u16string text;
    size_t caret = 0;
    bool anchored = false;  // a selection started by a shifted key
    size_t anchor = 0;

    bool HasRange() const { return anchored && anchor != caret; }
    size_t Begin() const { return std::min(anchor, caret); }
    size_t End() const { return std::max(anchor, caret); }
    void DeleteRange() {
        text.erase(Begin(), End() - Begin());
        caret = Begin();
        anchored = false;
    }
    void Type(char16_t c) {
        if (HasRange()) DeleteRange();
        anchored = false;
        text.insert(text.begin() + long(caret), c);
        ++caret;
    }
    void Backspace() {
        if (HasRange()) return DeleteRange();
        anchored = false;
        if (caret > 0) text.erase(--caret, 1);
    }
    void Delete() {
        if (HasRange()) return DeleteRange();
        anchored = false;
        if (caret < text.size()) text.erase(caret, 1);
    }
    void Move(uint16_t key, bool shift) {
        if (shift) {
            if (!HasRange()) {
                anchored = true;
                anchor = caret;
            }
        } else if (HasRange()) {
            caret = (key == kLeft || key == kHome) ? Begin() : End();
            anchored = false;
        } else {
            anchored = false;
        }
        if (key == kLeft && caret > 0) --caret;
        if (key == kRight && caret < text.size()) ++caret;
        if (key == kHome) caret = 0;
        if (key == kEnd) caret = text.size();
    }
    std::string State() const {
        std::string out;
        for (size_t i = 0; i <= text.size(); ++i) {
            if (HasRange() && i == End()) out += ']';
            if (i == caret) out += '|';
            if (HasRange() && i == Begin()) out += '[';
            if (i < text.size()) out += char(text[i]);
        }
        return out;
    }
};

TEST_F(TextEditing, RandomEditsAgreeWithTheModel) {
    Field* field = InputField(u"", 60, 100);
    Key(kHome);
    EditModel model;
    std::mt19937 random(20240607);
    const uint16_t moves[] = {kLeft, kRight, kHome, kEnd};
    for (int step = 0; step < 1500; ++step) {
        const int action = int(random() % 10);
        std::string what;
        if (action < 4) {
            const char16_t c = char16_t(u'a' + random() % 6);
            Key(uint16_t(std::toupper(int(c))), c);
            model.Type(c);
            what = "type";
        } else if (action == 4) {
            Key(kBackspace, kBackspace);
            model.Backspace();
            what = "backspace";
        } else if (action == 5) {
            Key(kDelete);
            model.Delete();
            what = "delete";
        } else {
            const uint16_t key = moves[random() % 4];
            const bool shift = random() % 2 == 0;
            if (shift)
                WithShift(key);
            else
                Key(key);
            model.Move(key, shift);
            what = shift ? "shift move" : "move";
        }
        ASSERT_EQ(EditState(*field), model.State()) << "step " << step << " (" << what << ")";
        // The caret stays in the text area.
        const VQRect box = field->GetCaretBounds();
        ASSERT_GE(box.left, field->GetTextArea().left) << "step " << step;
        ASSERT_LE(box.right, field->GetTextArea().right + 20) << "step " << step;
        if (model.text.size() > 40) {
            // Keep the text short enough for many edits at every place.
            player.GetSelectionObject()->SetFocus(nullptr);
            field->SetMember(u"text", Value(u""));
            player.GetSelectionObject()->SetFocus(field);
            model = EditModel();
        }
    }
}

}  // namespace

TEST_F(TextEditing, UpAndDownKeepTheCaretsPlaceInTheLine) {
    Field* field = InputField(u"abcd\rxy\rlmnop");
    Key(kLeft);
    Key(kRight);
    Key(kRight);
    ASSERT_EQ(EditState(*field), "ab|cd~xy~lmnop");
    const struct {
        uint16_t key;
        const char* state;
    } steps[] = {
        {kDown, "abcd~xy|~lmnop"},  // the short line's last place
        {kDown, "abcd~xy~lm|nop"},  // the place kept from that line
        {kUp, "abcd~xy|~lmnop"},
        {kUp, "ab|cd~xy~lmnop"},
    };
    for (const auto& step : steps) {
        Key(step.key);
        EXPECT_EQ(EditState(*field), step.state) << "after key " << step.key;
    }
}

// A character that typing pushes onto the last line repaints that line, though the line
// stands where it stood and none of its records was measured again (a word wider than the
// field is broken between characters).
TEST_F(TextEditing, TypingThatPushesACharacterDownRepaintsTheLineItJoins) {
    Field* field = InputField(u"aaaaaaaaaaaaaaaa", 55, 300, true);
    Key(kHome);  // the caret at the start, nothing selected
    const std::vector<std::string> before = LineTexts(*field);
    ASSERT_GE(before.size(), 2u);
    player.Tick(player.GetTime() + 1, true);
    ASSERT_TRUE(player.GetDirtyUnion().IsEmpty());
    Key('X', 'x');
    const std::vector<std::string> after = LineTexts(*field);
    ASSERT_EQ(after.size(), before.size()) << "the last line should have room for one more";
    ASSERT_EQ(after.back(), "a" + before.back());
    const VQRect last = field->GetLineRect(int32_t(after.size()) - 1);
    const VQRect dirty = player.GetDirtyUnion();
    EXPECT_LE(dirty.top, last.top);
    EXPECT_GE(dirty.bottom, last.bottom);
}

TEST_F(TextEditing, TypingALineBreakRepaintsTheLinesItMovesDown) {
    Field* field = InputField(u"a\rb\rc");
    Key(kLeft);
    player.Tick(player.GetTime() + 1, true);
    ASSERT_TRUE(player.GetDirtyUnion().IsEmpty());
    Key(kEnter, kEnter);
    ASSERT_EQ(field->GetLines().size(), 4u);
    // The field stands at the stage's origin: its line rectangles are stage twips.
    const VQRect last = field->GetLineRect(3);
    const VQRect dirty = player.GetDirtyUnion();
    EXPECT_LE(dirty.top, field->GetLineRect(1).top);
    EXPECT_GE(dirty.bottom, last.bottom);
}
