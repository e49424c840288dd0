// The text field object: its defaults, what it takes from a DefineEditText, its script
// properties and methods, listeners and events, variable binding, and the format runs
// read, applied, exported and imported.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "player/tests/text_test_support.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "script/builtins/VQRenderActionArray.h"
#include "script/builtins/VQRenderActionSelection.h"
#include "swf/text/VQRenderTextFieldDef.h"

namespace {

using Field = VQRenderActionTextField;
using TF = VQRenderActionTextFormat;
using Value = VQRenderActionObject;

// A counted format with one property set.
Value NewFormat(VQRenderer& player, TF::Property p, const Value& value) {
    // The new format goes straight into a Value, which holds it from then on; TF::From only
    // borrows the pointer back out to set the property. Callers pass the returned Value on as a
    // script argument and keep no bare pointer.
    Value held(TF::Create(&player));
    TF::From(&held)->SetProperty(p, value);
    return held;
}

// A null format gives -1, a size no test here expects, so a character without a format fails the
// comparison instead of crashing the run.
double Size(const TF* format) { return format ? format->GetProperty(TF::kSize).Dereference()->ToNumber() : -1; }

// Each test gets a new player, so names such as "f" and the depths passed to AddField can repeat
// from test to test without clashing.
class TextFieldObject : public ::testing::Test {
protected:
    TextPlayer player;
};

TEST_F(TextFieldObject, AFieldMadeByScriptStartsWithTheDocumentedDefaults) {
    Field* field = player.AddField("f", 1, 100, 100);
    const struct {
        const char16_t* name;
        const char* text;
    } cases[] = {
        {u"type", "dynamic"},       {u"multiline", "true"},  {u"wordWrap", "false"},
        {u"selectable", "false"},   {u"maxChars", "0"},       {u"embedFonts", "true"},
        {u"backgroundColor", "16777215"}, {u"borderColor", "0"}, {u"text", ""},
        {u"length", "0"},           {u"border", "false"},     {u"html", "false"},
        {u"password", "false"},     {u"autoSize", "false"},   {u"textColor", "0"},
    };
    // Every default is compared as text, which lets one table hold strings, numbers and booleans.
    // The white background therefore appears in decimal: 0xFFFFFF is 16777215.
    for (const auto& c : cases) EXPECT_EQ(MemberOf(field, c.name).ToText().ToUtf8(), c.text) << VQString(c.name).ToUtf8();
    // An unbound field reads undefined here, not an empty string. The table above compares text
    // only, so the type is checked separately.
    EXPECT_TRUE(MemberOf(field, u"variable").IsUndefined());
    EXPECT_EQ(field->GetType(), kActionTextField);
}

TEST_F(TextFieldObject, ColourPropertiesKeepTheScriptValueAndAnOpaqueColourWord) {
    Field* field = player.AddField("f", 1, 100, 100);
    field->SetMember(u"backgroundColor", Value(0xFF0000));
    field->SetMember(u"borderColor", Value(0x00FF00));
    field->SetMember(u"textColor", Value(0x0000FF));
    // Script gives a colour as RRGGBB, while the field keeps a word of RRGGBBAA with full alpha:
    // 0xFF0000 shifted left by eight bits plus 0xFF is 0xFF0000FF. Reading the property back drops
    // the alpha again.
    EXPECT_EQ(field->GetBackgroundColor(), 0xFF0000FFu);
    EXPECT_EQ(field->GetBorderColor(), 0x00FF00FFu);
    EXPECT_EQ(field->GetTextColorWord(), 0x0000FFFFu);
    EXPECT_EQ(MemberOf(field, u"backgroundColor").ToNumber(), 0xFF0000);
    // Read-only properties refuse what script writes.
    field->SetMember(u"textWidth", Value(99));
    // The field holds no text, so its true length is 0; a stored 99 would show up in the next
    // read.
    field->SetMember(u"length", Value(99));
    EXPECT_EQ(MemberOf(field, u"length").ToNumber(), 0);
}

TEST_F(TextFieldObject, SettingTheSameTextAgainKeepsTheRecordsAndTheirFormats) {
    Field* field = player.AddField("f", 1, 100, 100);
    field->SetMember(u"text", Value(u"abc"));
    Value big = NewFormat(player, TF::kSize, Value(30));
    // With no index before it, the format goes to the whole text. Assigning an equal "abc" must
    // then leave size 30 in place, while "abd" differs, builds new records and falls back to the
    // default size of 10.
    CallMethod(player, field, u"setTextFormat", {big});
    field->SetMember(u"text", Value(u"abc"));
    EXPECT_EQ(Size(FormatAt(*field, 0)), 30);
    field->SetMember(u"text", Value(u"abd"));
    EXPECT_EQ(Size(FormatAt(*field, 0)), 10);
    // A number is stored as given and shown as its text.
    field->SetMember(u"text", Value(42));
    EXPECT_EQ(MemberOf(field, u"text").ToText(), VQString(u"42"));
}

TEST_F(TextFieldObject, HtmlTextReadsBackAsAssignedAndTextAsThePlainCharacters) {
    Field* field = player.AddField("f", 1, 100, 100);
    field->SetMember(u"htmlText", Value(u"<p>a<b>b</b></p>"));
    EXPECT_EQ(MemberOf(field, u"htmlText").ToText(), VQString(u"<p>a<b>b</b></p>"));
    EXPECT_EQ(MemberOf(field, u"text").ToText(), VQString(u"ab"));
    // Assigning the same string after the text was changed parses it again.
    field->SetMember(u"text", Value(u"x"));
    field->SetMember(u"htmlText", Value(u"<p>a<b>b</b></p>"));
    EXPECT_EQ(MemberOf(field, u"text").ToText(), VQString(u"ab"));
}

TEST_F(TextFieldObject, RemoveTextFieldRemovesOnlyFieldsAtADepthOfZeroOrMore) {
    // The two fields differ in the sign of their depth: 5 may be removed by script, -5 may not. No
    // frame runs between the calls and the lookups, so the removal has to take effect at once.
    Field* scripted = player.AddField("scripted", 5, 100, 100);
    Field* low = player.AddField("low", -5, 100, 100);
    CallMethod(player, low, u"removeTextField", {});
    CallMethod(player, scripted, u"removeTextField", {});
    EXPECT_EQ(player.Child(player.Root(), "scripted"), nullptr);
    EXPECT_EQ(player.Child(player.Root(), "low"), low);
}

TEST_F(TextFieldObject, AListenerIsKeptOnce) {
    Field* field = player.AddField("f", 1, 100, 100);
    Value listener(VQRenderActionObject::NewObject(&player));
    // Removing a listener that was never added answers a real boolean false, not undefined, so the
    // type is checked before the value.
    const Value answer = CallMethod(player, field, u"removeListener", {listener});
    EXPECT_EQ(answer.GetType(), kActionBoolean);
    EXPECT_FALSE(answer.ToBoolean());
    CallMethod(player, field, u"addListener", {listener});
    // The second add of the same object must change nothing. One removal then answers true and the
    // next false; with two entries kept, the second removal would find one more and answer true as
    // well.
    CallMethod(player, field, u"addListener", {listener});
    EXPECT_TRUE(CallMethod(player, field, u"removeListener", {listener}).ToBoolean());
    EXPECT_FALSE(CallMethod(player, field, u"removeListener", {listener}).ToBoolean());
}

TEST_F(TextFieldObject, TheVariableBoundToAFieldShowsItsValueAfterTheNextFrame) {
    Field* field = player.AddField("f", 1, 100, 100);
    // The binding is set before the variable exists. Assigning the variable does not touch the
    // field at once: the text stays empty until a frame has run, and then the number 42 is shown
    // as "42".
    field->SetMember(u"variable", Value(u"v"));
    player.Root()->SetMember(u"v", Value(42));
    EXPECT_EQ(MemberOf(field, u"text").ToText(), VQString(u""));
    player.Frames(1);
    EXPECT_EQ(MemberOf(field, u"text").ToText(), VQString(u"42"));
    // The binding is one-way: the field's text does not write the variable.
    field->SetMember(u"text", Value(u"typed"));
    EXPECT_EQ(MemberOf(player.Root(), u"v").ToNumber(), 42);
    // A path names a variable of another timeline.
    field->SetMember(u"variable", Value(u"_root.w"));
    player.Root()->SetMember(u"w", Value(u"there"));
    player.Frames(1);
    EXPECT_EQ(MemberOf(field, u"text").ToText(), VQString(u"there"));
}

TEST_F(TextFieldObject, TextFieldMethodsAndAccessorsLeaveOtherObjectsAlone) {
    // Regression: a method borrowed by another object treated it as a text field.
    Field* field = player.AddField("f", 1, 100, 100);
    field->SetMember(u"text", Value(u"keep"));
    Value other(VQRenderActionObject::NewObject(&player));
    for (const char16_t* method : {u"replaceSel", u"setTextFormat", u"getTextFormat", u"setNewTextFormat",
                                   u"addListener", u"removeTextField", u"getNewTextFormat", u"removeListener"}) {
        // The function is looked up on a real field but called with a plain object as its this.
        // One argument list serves all the methods, since each has to give up on the wrong kind of
        // object before its arguments matter.
        const Value function = MemberOf(field, method);
        ASSERT_EQ(function.GetType(), kActionNativeFunction) << VQString(method).ToUtf8();
        const Value result = CallNative(player, function, other.GetTarget(), {Value(u"x"), Value(1), Value(2)});
        EXPECT_TRUE(result.IsUndefined()) << VQString(method).ToUtf8();
        // A movie clip is no text field either.
        CallNative(player, function, player.Root(), {Value(u"x")});
    }
    // The field the methods were borrowed from must be untouched too: a replaceSel that fell back
    // on it would have put "x" into its text.
    EXPECT_EQ(MemberOf(field, u"text").ToText(), VQString(u"keep"));
}

TEST_F(TextFieldObject, NewTextFieldMakesAFieldWithoutParentAndCreateTextFieldPlacesOne) {
    // Declared outside the block so that it still holds the new object after the class, prototype
    // and allocator values are gone; textField is a bare pointer and relies on it.
    Value made;
    VQRenderActionObject* textField = nullptr;
    {
        Value cls = MemberOf(player.GetGlobalObject(), u"TextField");
        Value prototype = MemberOf(cls.Dereference(), u"prototype");
        Value allocator = MemberOf(prototype.Dereference(), u"allocator");
        made = CallNative(player, allocator, player.Root(), {});
        textField = made.Dereference();
    }
    EXPECT_EQ(textField->GetType(), kActionTextField);
    EXPECT_EQ(MemberOf(textField, u"type").ToText(), VQString(u"dynamic"));

    // Fewer than six arguments create nothing.
    CallMethod(player, player.Root(), u"createTextField", {Value(u"t"), Value(3), Value(1), Value(2), Value(30)});
    EXPECT_EQ(player.Child(player.Root(), "t"), nullptr);
    // The arguments are name, depth, x, y, width and height, with the measures in pixels. The
    // definition rectangle is in twips, 20 to a pixel, so 30 by 40 becomes 600 by 800, while _x
    // and _width read back in pixels.
    CallMethod(player, player.Root(), u"createTextField",
               {Value(u"t"), Value(3), Value(10), Value(20), Value(30), Value(40)});
    auto* field = Field::From(player.Child(player.Root(), "t"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetDepth(), 3);
    EXPECT_EQ(field->GetDefinitionRect(), VQRect(0, 0, 600, 800));
    EXPECT_EQ(MemberOf(field, u"_x").ToNumber(), 10);
    EXPECT_EQ(MemberOf(field, u"_width").ToNumber(), 30);
}

// ---- a DefineEditText ----

struct EditTextCase {
    // Only the bits that differ from case to case; the test adds the font, text colour and maximum
    // length bits itself.
    uint32_t flags;
    // A null pointer leaves the initial text unset. A text given without flagHasText is still
    // stored in the definition, but the field must not show it.
    const char16_t* text;
    const char* type;
    bool selectable, border, password, wordWrap;
    // What the text property reads: tags are gone for an HTML text, and a password reads as its
    // real letters.
    const char* shown;
};

class EditText : public ::testing::TestWithParam<EditTextCase> {};

TEST_P(EditText, TheFieldTakesWhatItsDefinitionSays) {
    const EditTextCase& c = GetParam();
    // The callback fills the movie, putting the definition into the dictionary under id 2 and then
    // placing that id on the root. The test later finds the resulting field by its name "placed".
    TextPlayer player([&](TestMovie& movie) {
        auto* definition = new VQRenderTextFieldDef;
        definition->SetRefCounted();
        definition->SetId(2);
        definition->SetBounds(VQRect(0, 0, 2000, 1000));
        // The three added bits announce the font, colour and length values set below. flagHasText
        // is deliberately left to the case, because one case checks that text without the bit is
        // ignored.
        definition->SetEditFlags(c.flags | VQRenderTextFieldDef::flagHasFont | VQRenderTextFieldDef::flagHasTextColor |
                                 VQRenderTextFieldDef::flagHasMaxLength);
        definition->SetFontId(1);
        // Heights are in twips, so 200 is the size of 10 that the default format is expected to
        // report below.
        definition->SetFontHeight(200);
        definition->SetTextColor(0x336699FF);
        definition->SetMaxLength(7);
        definition->SetVariableName(u"bound");
        if (c.text) definition->SetInitialText(c.text);
        movie.dictionary->SetDefinition(2, definition);
        movie.Place(movie.root, 0, 2, 16385, "placed");
    });
    auto* field = Field::From(player.Child(player.Root(), "placed"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(MemberOf(field, u"type").ToText().ToUtf8(), c.type);
    EXPECT_EQ(MemberOf(field, u"selectable").ToBoolean(), c.selectable);
    EXPECT_EQ(MemberOf(field, u"border").ToBoolean(), c.border);
    // The definition has one border bit, and it switches on the background together with the
    // border, so both are compared with the same expected value.
    EXPECT_EQ(MemberOf(field, u"background").ToBoolean(), c.border);
    EXPECT_EQ(MemberOf(field, u"password").ToBoolean(), c.password);
    EXPECT_EQ(MemberOf(field, u"wordWrap").ToBoolean(), c.wordWrap);
    EXPECT_EQ(MemberOf(field, u"maxChars").ToNumber(), 7);
    EXPECT_EQ(MemberOf(field, u"variable").ToText(), VQString(u"bound"));
    EXPECT_EQ(MemberOf(field, u"text").ToText().ToUtf8(), c.shown);
    // The text area is the bounds drawn in by 40 twips, or 2 pixels, on every side: 2000 by 1000
    // gives 40 to 1960 across and 40 to 960 down.
    EXPECT_EQ(field->GetTextArea(), VQRect(40, 40, 1960, 960));
    // A definition's colour already carries its alpha byte and arrives unchanged, unlike a colour
    // from script, which gains 0xFF.
    EXPECT_EQ(field->GetDefaultFormat().GetColorWord(), 0x336699FFu);
    EXPECT_EQ(Size(&field->GetDefaultFormat()), 10);
    // The definition's password bit masks every character with the font's "*".
    const VQTextCharList::Node* first = field->GetCharacters().GetHead();
    // The list has a head even when the field is empty: it is then the end marker, which stands
    // for no character. That is why the marker is ruled out before a glyph is asked for.
    ASSERT_NE(first, nullptr);
    if (c.password && !first->record.IsEndMarker()) {
        auto* font = field->GetDefaultFormat().GetFontDef();
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(field->GlyphOf(first->record), font->PeekGlyph(font->GlyphIndexOfCode(u'*')));
    }
}

// The read-only bit makes the field dynamic and its absence makes it an input field. The no-select
// bit turns selectable off. Masking changes glyphs only, so the password case still reads
// "secret", and the HTML case reads "bold text" once its tags are parsed.
INSTANTIATE_TEST_SUITE_P(
    Flags, EditText,
    ::testing::Values(
        EditTextCase{VQRenderTextFieldDef::flagReadOnly | VQRenderTextFieldDef::flagHasText, u"hi", "dynamic", true,
                     false, false, false, "hi"},
        EditTextCase{VQRenderTextFieldDef::flagNoSelect | VQRenderTextFieldDef::flagBorder |
                         VQRenderTextFieldDef::flagWordWrap,
                     u"ignored", "input", false, true, false, true, ""},
        EditTextCase{VQRenderTextFieldDef::flagPassword | VQRenderTextFieldDef::flagHasText, u"secret", "input", true,
                     false, true, false, "secret"},
        EditTextCase{VQRenderTextFieldDef::flagHTML | VQRenderTextFieldDef::flagHasText, u"<b>bold</b> text",
                     "input", true, false, false, false, "bold text"}));

// ---- format runs ----

class TextFormatRuns : public ::testing::Test {
protected:
    // Every test of this fixture starts from six characters in the default size of 10, so a size
    // other than 10 shows where a format was applied.
    TextFormatRuns() {
        field = player.AddField("f", 1, 200, 100);
        field->SetMember(u"text", Value(u"abcdef"));
    }
    // Gives one size per character, in text order. The walk stops at the end marker, which has a
    // record but is no character, so "abcdef" yields six entries and not seven.
    std::vector<double> Sizes() const {
        std::vector<double> sizes;
        for (const VQTextCharList::Node* node = field->GetCharacters().GetHead(); node && !node->record.IsEndMarker();
             node = field->GetCharacters().Next(node))
            sizes.push_back(Size(field->GetCharacters().FormatOf(node->record)));
        return sizes;
    }

    TextPlayer player;
    Field* field = nullptr;
};

// One index names a single character; two name a range whose end is exclusive, so 1 and 3 reach
// characters 1 and 2. No index means the whole text, and an end past the text is cut back: 4 and
// 100 reach characters 4 and 5.
TEST_F(TextFormatRuns, SetTextFormatReachesExactlyTheCharactersItNames) {
    const struct {
        std::vector<Value> where;
        std::vector<double> sizes;
    } cases[] = {
        {{Value(2)}, {10, 10, 20, 10, 10, 10}},
        {{Value(1), Value(3)}, {10, 20, 20, 10, 10, 10}},
        {{}, {20, 20, 20, 20, 20, 20}},
        {{Value(4), Value(100)}, {10, 10, 10, 10, 20, 20}},
    };
    for (const auto& c : cases) {
        // Assigning the text a field already has keeps its formats, so the previous case's sizes
        // would leak into this one. Going through "x" forces new records at the default size.
        field->SetMember(u"text", Value(u"x"));
        field->SetMember(u"text", Value(u"abcdef"));
        std::vector<Value> arguments = c.where;
        // The format is the last argument whatever comes before it, so the indexes of the case go
        // first and it is appended.
        arguments.push_back(NewFormat(player, TF::kSize, Value(20)));
        CallMethod(player, field, u"setTextFormat", arguments);
        EXPECT_EQ(Sizes(), c.sizes);
    }
    // The last argument must be a TextFormat.
    CallMethod(player, field, u"setTextFormat", {Value(0), Value(u"not a format")});
    // The last case of the table left character 0 at size 10, so a change to it could only come
    // from the call with the wrong argument.
    EXPECT_EQ(Sizes().front(), 10);
}

TEST_F(TextFormatRuns, GetTextFormatGivesWhatTheCharactersShareAndNullWhereTheyDiffer) {
    Value big = NewFormat(player, TF::kSize, Value(20));
    // Characters 0 and 1 become 20 and the other four stay 10. Over the whole text the size
    // therefore has no common value and reads null, while font and bold agree and are reported.
    CallMethod(player, field, u"setTextFormat", {Value(0), Value(2), big});
    Value format = CallMethod(player, field, u"getTextFormat", {});
    TF* shared = TF::From(&format);
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->GetProperty(TF::kSize).Dereference()->IsNull());
    EXPECT_EQ(shared->GetProperty(TF::kFont).ToText(), VQString(u"_serif"));
    EXPECT_FALSE(shared->GetProperty(TF::kBold).ToBoolean());
    Value one = CallMethod(player, field, u"getTextFormat", {Value(1)});
    EXPECT_EQ(Size(TF::From(&one)), 20);
    // The range from 2 to 6 begins just after the enlarged characters, so all four share size 10
    // and a number comes back instead of null.
    Value range = CallMethod(player, field, u"getTextFormat", {Value(2), Value(6)});
    EXPECT_EQ(Size(TF::From(&range)), 10);
    // Script sees a TextFormat with its class's prototype.
    EXPECT_EQ(MemberOf(one.Dereference(), u"size").ToNumber(), 20);
}

TEST_F(TextFormatRuns, SetNewTextFormatGivesTheFormatToTextThatComesLater) {
    CallMethod(player, field, u"setNewTextFormat", {NewFormat(player, TF::kSize, Value(30))});
    Value current = CallMethod(player, field, u"getNewTextFormat", {});
    EXPECT_EQ(Size(TF::From(&current)), 30);
    field->SetMember(u"text", Value(u"new"));
    EXPECT_EQ(Sizes(), (std::vector<double>{30, 30, 30}));
}

TEST_F(TextFormatRuns, ExportedRunsComeBackInAnEmptyField) {
    // Sizes become 10, 20, 20, 20, 10, 10, which makes three runs: 0 to 1, 1 to 4 and 4 to 6. Run
    // ends are exclusive, so the first one ends at 1.
    CallMethod(player, field, u"setTextFormat", {Value(1), Value(4), NewFormat(player, TF::kSize, Value(20))});
    VQRenderActionTextFormatBlockList list;
    field->ExportTextData(&list, false);
    EXPECT_EQ(list.text, VQString(u"abcdef"));
    ASSERT_EQ(list.blocks.size(), 3u);
    EXPECT_EQ(list.blocks.front().end, 1);
    Field* other = player.AddField("g", 2, 200, 100);
    other->ImportTextData(&list);
    EXPECT_EQ(other->GetText(), VQString(u"abcdef"));
    std::vector<double> sizes;
    for (int i = 0; i < 6; ++i) sizes.push_back(Size(FormatAt(*other, i)));
    EXPECT_EQ(sizes, (std::vector<double>{10, 20, 20, 20, 10, 10}));
    // An empty text empties the field and keeps its colours.
    other->SetMember(u"backgroundColor", Value(0x123456));
    VQRenderActionTextFormatBlockList empty;
    // The list carries a background colour of its own, white here, so the test can tell whether an
    // import without text takes it. The field must keep the 0x123456 that script gave it.
    empty.backgroundColor = 0xFFFFFFFF;
    other->ImportTextData(&empty);
    EXPECT_EQ(other->GetText(), VQString(u""));
    EXPECT_EQ(other->GetBackgroundColor(), 0x123456FFu);
}

TEST_F(TextFormatRuns, PastedRunsFormatExactlyThePastedCharacters) {
    field->SetMember(u"text", Value(u"xy"));
    field->SetSelection(1, 1);  // the caret before "y"
    VQRenderActionTextFormatBlockList list;
    list.text = u"ab";
    VQRenderActionTextFormatBlock* block = list.AddBlock();
    // Run positions count from the start of the pasted text, not of the field. Pasted at caret 1,
    // the run from 0 to 2 lands on characters 1 and 2 of "xaby".
    block->begin = 0;
    block->end = 2;
    block->format.SetProperty(TF::kSize, Value(20));
    // Pasting inserts at the caret, so the expectations below mean something only if the caret
    // really stands at 1.
    ASSERT_EQ(field->GetCaretIndex(), 1);
    field->PasteTextData(&list);
    EXPECT_EQ(field->GetText(), VQString(u"xaby"));
    EXPECT_EQ(Sizes(), (std::vector<double>{10, 20, 20, 10}));
    // A list with no text and no runs must leave the field as it is.
    VQRenderActionTextFormatBlockList nothing;
    field->PasteTextData(&nothing);
    EXPECT_EQ(field->GetText(), VQString(u"xaby"));
}

TEST_F(TextFormatRuns, AnExportedSelectionCoversTheSameCharactersAsItsText) {
    // Regression: an inclusive (mouse) selection exported its text whole but stopped its
    // last run one character short.
    CallMethod(player, field, u"setTextFormat", {Value(3), Value(6), NewFormat(player, TF::kSize, Value(20))});
    field->SetSelection(1, 5);  // a script selection's end is exclusive
    VQRenderActionTextFormatBlockList list;
    field->ExportSelection(&list, false);
    EXPECT_EQ(list.text, VQString(u"bcde"));
    ASSERT_EQ(list.blocks.size(), 2u);
    // Positions count from the start of the selection. The larger size begins at field index 3 and
    // the selection at 1, so the second run begins at 2. It ends at 4, the length of "bcde"; an
    // end of 3 would leave the "e" without its format.
    EXPECT_EQ(list.blocks.back().begin, 2);
    EXPECT_EQ(list.blocks.back().end, 4);
}

TEST_F(TextFormatRuns, RunsShareTheirTabStopsAndScriptsHoldTheirOwn) {
    // Regression: every run kept a copy of its tab stops, so a thousand stops given to
    // thousands of differently coloured runs took memory of runs times stops (1.17 GB
    // before the script was stopped).
    Value source(TF::Create(&player));
    Value format(TF::Create(&player));
    // This pointer leads to the array inside the source format, so the stops appended below go
    // directly into it and need no second SetProperty on source.
    VQRenderActionArray* given = VQRenderActionArray::From(&TF::From(&source)->GetProperty(TF::kTabStops));
    for (int i = 1; i <= 1000; ++i) given->AppendValue(Value(i * 4));
    TF::From(&format)->SetProperty(TF::kTabStops, TF::From(&source)->GetProperty(TF::kTabStops));
    for (int32_t i = 0; i < 6; ++i) {
        // A different colour for every character keeps the six formats from being equal, so each
        // character has a format of its own while the stops given to all of them are the same.
        TF::From(&format)->SetProperty(TF::kColor, Value(i * 0x10));
        CallMethod(player, field, u"setTextFormat", {Value(i), Value(i + 1), format});
    }
    // The sets collect addresses, so their sizes count distinct objects. Six formats with one
    // array and one block of converted stops prove that the stops are shared and not merely equal.
    std::set<const TF*> formats;
    std::set<const void*> arrays, twips;
    for (int32_t i = 0; i < 6; ++i) {
        formats.insert(FormatAt(*field, i));
        arrays.insert(FormatAt(*field, i)->GetTabStopsArray());
        twips.insert(FormatAt(*field, i)->GetTabStops().data());
        ASSERT_EQ(FormatAt(*field, i)->GetTabStops().size(), 1000u) << i;
    }
    EXPECT_EQ(formats.size(), 6u);
    EXPECT_EQ(arrays.size(), 1u);
    EXPECT_EQ(twips.size(), 1u);
    // The arrays scripts hold are their own: changing them changes no run.
    const Value formatStops = MemberOf(format.Dereference(), u"tabStops");
    // Shrinks the array that script still holds after the format was applied. Had the runs kept
    // that very array, the read of character 2 below would find one stop instead of 1000.
    VQRenderActionArray::From(&formatStops)->SetSize(1);
    Value read = CallMethod(player, field, u"getTextFormat", {Value(2)});
    const Value readValue = MemberOf(read.Dereference(), u"tabStops");
    VQRenderActionArray* readStops = VQRenderActionArray::From(&readValue);
    ASSERT_EQ(readStops->GetCount(), 1000);
    // The same check in the other direction: emptying the array handed out by getTextFormat must
    // not reach the run it was read from.
    readStops->SetSize(0);
    EXPECT_EQ(FormatAt(*field, 2)->GetTabStopsArray()->GetCount(), 1000);
    // A run given other stops takes them alone.
    Value other(TF::Create(&player));
    const Value otherStops = MemberOf(other.Dereference(), u"tabStops");
    VQRenderActionArray::From(&otherStops)->AppendValue(Value(5));
    CallMethod(player, field, u"setTextFormat", {Value(2), Value(3), other});
    // Stops are given in points and kept in twips, so 5 becomes 100. Only character 2 changes; its
    // neighbours 1 and 3 go on with the thousand shared stops, so a change for one run must never
    // edit the shared array in place.
    EXPECT_EQ(FormatAt(*field, 2)->GetTabStops(), (std::vector<int32_t>{100}));
    EXPECT_EQ(FormatAt(*field, 3)->GetTabStops().size(), 1000u);
    EXPECT_EQ(FormatAt(*field, 1)->GetTabStopsArray()->GetCount(), 1000);
}

TEST_F(TextFormatRuns, EqualFormatsAreSharedAfterNormalising) {
    CallMethod(player, field, u"setTextFormat", {Value(0), Value(3), NewFormat(player, TF::kSize, Value(20))});
    // Setting the size to 20 and back to 10 leaves the first three characters with a format equal
    // in value to that of the others but a separate object. NormaliseFormats has to merge the two,
    // which is why pointers are compared and not properties.
    CallMethod(player, field, u"setTextFormat", {Value(0), Value(3), NewFormat(player, TF::kSize, Value(10))});
    EXPECT_NE(FormatAt(*field, 0), FormatAt(*field, 4));
    field->NormaliseFormats();
    EXPECT_EQ(FormatAt(*field, 0), FormatAt(*field, 4));
}

}  // namespace

namespace {
TEST_F(TextFormatRuns, SettingsThatBringNoTextKeepTheRecordsAndTheirFormats) {
    // Regression: wordWrap, password, maxChars, html and embedFonts rebuilt the records
    // from the stored text, which dropped their formats and emptied an htmlText field.
    CallMethod(player, field, u"setTextFormat", {Value(0), Value(2), NewFormat(player, TF::kSize, Value(20))});
    const struct {
        const char16_t* name;
        Value value;
    } settings[] = {{u"wordWrap", Value(true)}, {u"maxChars", Value(3)}, {u"html", Value(true)},
                    {u"embedFonts", Value(false)}, {u"password", Value(true)}};
    // The settings add up, as none is undone before the next. A maxChars of 3 is below the six
    // characters present and still must not cut them, since the sizes are checked for all six.
    for (const auto& setting : settings) {
        field->SetMember(setting.name, setting.value);
        EXPECT_EQ(Sizes(), (std::vector<double>{20, 20, 10, 10, 10, 10})) << VQString(setting.name).ToUtf8();
    }
    Field* html = player.AddField("h", 2, 200, 100);
    html->SetMember(u"htmlText", Value(u"<b>secret</b>"));
    // The text of this field came from htmlText. Switching on the mask must leave those characters
    // in place and must not change what the text reads as.
    html->SetMember(u"password", Value(true));
    EXPECT_EQ(html->GetText(), VQString(u"secret"));
}
}  // namespace

namespace {
// A focused input field "f" whose onScroller handler traces "scrolled" and appends the
// given text: f.onScroller = function () { trace("scrolled"); f.text += appended; }
Field* FocusedFieldWhoseOnScrollerAppends(TextPlayer& player, const char* appended) {
    Field* field = player.AddField("f", 1, 200, 30);
    field->SetMember(u"type", Value(u"input"));
    VQActionAssembler body;
    body.Push("scrolled").Trace();
    // Pushes the object f and the name "text", then computes f.text plus the appended string on
    // top of them. SetMember takes the three as value, name and object, so the order of the pushes
    // matters.
    body.Push("f").GetVariable().Push("text").Push("f").GetVariable().Push("text").GetMember().Push(appended).StringAdd();
    body.SetMember();
    VQActionAssembler a;
    a.Push("f").GetVariable().Push("onScroller").DefineFunction("", {}, body).SetMember();
    RunScript(player, a);
    player.GetSelectionObject()->SetFocus(field);
    EXPECT_TRUE(field->HasFlag(VQPlayerDisplayObject::kFocused));
    // Discards what the setup itself may have traced, so that a test sees only the events it
    // causes.
    player.TakeText();
    return field;
}

TEST_F(TextFieldObject, OnScrollerIsSentOncePerChangeWhenAHandlerEditsTheText) {
    // Regression: the scroll-changed flag was cleared after the handlers ran, so a handler
    // that edits the text got the same change again, down to the engine's depth limit.
    Field* field = FocusedFieldWhoseOnScrollerAppends(player, "x");
    field->SetMember(u"wordWrap", Value(true));
    // More lines than fit: maxscroll changes.
    field->SetMember(u"text", Value(u"a\nb\nc\nd\ne\nf"));
    EXPECT_EQ(player.TakeText(), "scrolled\n");
    // The handler's "x" lengthens the last line without adding one, so the number of lines and
    // with it maxscroll stay the same, and no second event is due.
    EXPECT_EQ(TextOf(*field), "a\nb\nc\nd\ne\nfx");
    EXPECT_TRUE(player.traces.reports.empty());
}

TEST_F(TextFieldObject, AnOnScrollerHandlerThatAddsALineHearsOfItAtTheNextFrame) {
    // Regression: the handler's own line changed maxscroll inside the text setter, which
    // sent onScroller again from within the handler, down to the engine's depth limit.
    Field* field = FocusedFieldWhoseOnScrollerAppends(player, "\nline");
    // These four lines change maxscroll and send the first event at once. The handler then adds a
    // fifth line, a further change that must wait for the next frame instead of calling the
    // handler from within itself.
    field->SetMember(u"text", Value(u"a\nb\nc\nd"));
    EXPECT_EQ(player.TakeText(), "scrolled\n");
    EXPECT_EQ(TextOf(*field), "a\nb\nc\nd\nline");
    // The line the handler added is a change of its own: one event in the next frame.
    for (int frame = 0; frame < 2; ++frame) {
        // Each frame delivers the one waiting event, and the handler adds another line that leaves
        // an event for the frame after. One line from the setter and one from each of two frames
        // make the three at the end.
        player.Frames(1);
        EXPECT_EQ(player.TakeText(), "scrolled\n") << frame;
    }
    EXPECT_EQ(TextOf(*field), "a\nb\nc\nd\nline\nline\nline");
    EXPECT_TRUE(player.traces.reports.empty());
}

TEST_F(TextFieldObject, TextColorRecoloursTheTextAndIsWhatGetTextFormatReports) {
    // Regression: textColor was stored and drawn with nowhere.
    Field* field = player.AddField("f", 1, 200, 100);
    // The middle character has a colour of its own, so the loop shows that textColor overrides
    // colours set in the markup and not just the default one.
    field->SetMember(u"htmlText", Value(u"a<font color='#00ff00'>b</font>c"));
    field->SetMember(u"textColor", Value(0xFF0000));
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(FormatAt(*field, i)->GetColorWord(), 0xFF0000FFu) << i;
        EXPECT_EQ(field->ColorIndexOf(field->GetCharacters().NodeAt(i)->record), field->FindColorIndex(0xFF0000FF)) << i;
    }
    // Without an index the whole text is read. A colour comes back and not null only because all
    // three characters now share it.
    EXPECT_EQ(MemberOf(CallMethod(player, field, u"getTextFormat", {}).Dereference(), u"color").ToNumber(), 0xFF0000);
    EXPECT_EQ(MemberOf(field, u"textColor").ToNumber(), 0xFF0000);
    // New text takes the colour too.
    field->SetMember(u"text", Value(u"new"));
    EXPECT_EQ(FormatAt(*field, 0)->GetColorWord(), 0xFF0000FFu);
}

TEST_F(TextFieldObject, ColoursThatAreNotFiniteNumbersAreBlack) {
    // Regression: Infinity and NaN were converted to integers (undefined behaviour).
    Field* field = player.AddField("f", 1, 100, 100);
    const double infinity = std::numeric_limits<double>::infinity();
    for (double value : {infinity, -infinity, std::numeric_limits<double>::quiet_NaN(), 1e300}) {
        field->SetMember(u"backgroundColor", Value(value));
        field->SetMember(u"borderColor", Value(value));
        field->SetMember(u"textColor", Value(value));
        EXPECT_EQ(field->GetBackgroundColor() & 0xFF, 0xFFu);
        // 1e300 is finite, so for it only the opaque alpha byte is checked and not the colour it
        // turns into. The infinities and NaN must give opaque black.
        if (!std::isfinite(value)) {
            EXPECT_EQ(field->GetBackgroundColor(), 0x000000FFu);
            EXPECT_EQ(field->GetBorderColor(), 0x000000FFu);
            EXPECT_EQ(field->GetTextColorWord(), 0x000000FFu);
        }
    }
}

TEST_F(TextFieldObject, IndexesAtTheEndOfTheIntegerRangeReadAndFormatNothing) {
    // Regression: setTextFormat(2147483647, f) and getTextFormat(2147483647) overflowed
    // "index + 1".
    Field* field = player.AddField("f", 1, 100, 100);
    field->SetMember(u"text", Value(u"abc"));
    const Value big = NewFormat(player, TF::kSize, Value(30));
    // The first value is the largest 32-bit signed integer, where adding one for an exclusive end
    // would overflow. The others do not fit an integer at all and must be limited before they are
    // converted.
    for (double index : {2147483647.0, 1e300, std::numeric_limits<double>::infinity()}) {
        CallMethod(player, field, u"setTextFormat", {Value(index), big});
        CallMethod(player, field, u"getTextFormat", {Value(index)});
        // Begin and end are equal here, so the range is empty as well as out of reach.
        CallMethod(player, field, u"setTextFormat", {Value(index), Value(index), big});
    }
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Size(FormatAt(*field, i)), 10) << i;
}

TEST_F(TextFieldObject, ScrollStartsAtOneAndBottomScrollFollowsEveryLayout) {
    // Regression: a new field read scroll 0, and bottomScroll changed only with the scroll.
    Field* field = player.AddField("f", 1, 200, 50);  // four lines of 200 twips fit
    EXPECT_EQ(MemberOf(field, u"scroll").ToNumber(), 1);
    EXPECT_EQ(MemberOf(field, u"bottomScroll").ToNumber(), 1);
    field->SetMember(u"text", Value(u"a\nb\nc\nd\ne"));
    // A height of 50 pixels is 1000 twips. Four lines take 800, and the fifth would need all 1000,
    // leaving nothing for the margin at the edges. At scroll 1 the last line in view is 4, and
    // maxscroll is 5 - 4 + 1 = 2.
    EXPECT_EQ(MemberOf(field, u"bottomScroll").ToNumber(), 4);
    EXPECT_EQ(MemberOf(field, u"maxscroll").ToNumber(), 2);
    field->SetMember(u"text", Value(u"a\nb"));
    EXPECT_EQ(MemberOf(field, u"bottomScroll").ToNumber(), 2);
}

TEST_F(TextFieldObject, ReadingALayoutValueLeavesAFocusedFieldAtTheScriptsScroll) {
    // Regression: the layout a read brought up to date scrolled the caret back into view.
    Field* field = player.AddField("f", 1, 200, 50);
    field->SetMember(u"type", Value(u"input"));
    field->SetMember(u"text", Value(u"a\nb\nc\nd\ne\nf\ng"));
    player.GetSelectionObject()->SetFocus(field);
    ASSERT_TRUE(field->HasFlag(VQPlayerDisplayObject::kFocused));
    field->SetMember(u"scroll", Value(1));
    field->SetMember(u"multiline", Value(true));  // asks for a layout
    EXPECT_EQ(MemberOf(field, u"scroll").ToNumber(), 1);
    field->SetMember(u"scroll", Value(4));
    // Asks for a new layout so that the reads in the loop may have to bring one up to date, which
    // is the moment when the scroll could move.
    field->Relayout(Field::kLayoutFormats);
    for (const char16_t* name : {u"maxscroll", u"bottomScroll", u"textHeight", u"textWidth", u"maxhscroll"}) {
        // The value is of no interest; the read is made for its side effect on the layout, and the
        // scroll is checked right after it.
        MemberOf(field, name);
        EXPECT_EQ(MemberOf(field, u"scroll").ToNumber(), 4) << VQString(name).ToUtf8();
    }
    // Seven lines with four in view: from scroll 4 the last visible line is 4 + 4 - 1 = 7.
    EXPECT_EQ(MemberOf(field, u"bottomScroll").ToNumber(), 7);
}

TEST_F(TextFieldObject, EditModeMakesTheFieldThePlayersEditedField) {
    // Regression: the player's edited field was always null, so an edited field was
    // clipped and drawn from its cached picture.
    Field* first = player.AddField("a", 1, 100, 100);
    Field* second = player.AddField("b", 2, 100, 100);
    first->BeginEditing(nullptr, nullptr);
    EXPECT_EQ(player.GetEditedTextField(), first);
    // One field is edited at a time.
    second->BeginEditing(nullptr, nullptr);
    EXPECT_EQ(player.GetEditedTextField(), second);
    // Starting to edit the second field has to end the mode of the first as well. Changing the
    // player's pointer alone would leave two fields flagged as edited.
    EXPECT_FALSE(first->GetFieldFlags() & Field::kEditMode);
    second->EndEditing();
    EXPECT_EQ(player.GetEditedTextField(), nullptr);
    // A field removed while edited leaves no edited field behind.
    first->BeginEditing(nullptr, nullptr);
    // The field goes away without an EndEditing call, so the removal itself has to clear the
    // player's pointer, which is checked after one more frame.
    first->Remove(false, true);
    player.Frames(1);
    EXPECT_EQ(player.GetEditedTextField(), nullptr);
}

// Regression: the edited field was drawn and hit-tested in its place among its siblings,
// so a clip above it, or another level, covered the text being edited.
TEST(TextEditedField, IsDrawnAndHitAboveEveryLevel) {
    TextPlayer player([](TestMovie& movie) {
        // The sprite holding this red square lies on the root at a greater depth than the field
        // added below, so it covers the field in normal drawing order.
        movie.Rectangle(2, VQRect(0, 0, 2000, 2000), 0xFF0000FF);
        movie.Place(movie.Sprite(3, 1), 0, 2, 1);
        movie.Place(movie.root, 0, 3, VQPlayerDisplayObject::kDepthOffset + 10, "cover");
    });
    TestMovie top;
    // The blue rectangle of level 1 begins at 400 twips, which is 20 pixels. The point at x 10
    // therefore shows the red clip and the point at x 30 the blue level, giving one test point for
    // each kind of cover.
    top.Rectangle(1, VQRect(400, 0, 3000, 2000), 0x0000FFFF);
    top.Place(top.root, 0, 1, VQPlayerDisplayObject::kDepthOffset + 1);
    player.LoadDictionaryIntoLevel(1, top.dictionary, 12 << 8);
    Field* field = player.AddField("f", 1, 100, 100);
    field->SetMember(u"text", Value(u"edited"));
    player.Frames(1);
    // Reads one pixel of the target as 0xRRGGBB. A pixel takes four bytes with blue first, so the
    // bytes are put together in reverse.
    auto pixel = [&player](int x, int y) {
        const uint8_t* p = player.GetMainRasterizer().GetTargetRow(y) + 4 * x;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    player.RenderAll();
    ASSERT_EQ(pixel(10, 12), 0xFF0000u);  // the clip above the field
    ASSERT_EQ(pixel(30, 12), 0x0000FFu);  // level 1
    ASSERT_NE(player.HitTestButton(10, 12), field);
    // Edit mode sizes the field to its text (36 by 14 pixels) on a white background; the
    // points lie below the glyphs.
    field->BeginEditing(nullptr, nullptr);
    player.RenderAll();
    EXPECT_EQ(pixel(10, 12), 0xFFFFFFu);
    EXPECT_EQ(pixel(30, 12), 0xFFFFFFu);
    // This point and the next lie inside the 100 by 100 box the field was made with but outside
    // its size while edited. They show that the field shrinks to its text and covers nothing
    // beyond it.
    EXPECT_EQ(pixel(60, 12), 0x0000FFu);  // beside the field
    EXPECT_EQ(pixel(10, 50), 0xFF0000u);  // below it
    EXPECT_EQ(player.HitTestButton(10, 12), field);
    EXPECT_EQ(player.HitTestButton(30, 12), field);
    EXPECT_NE(player.HitTestButton(10, 50), field);
    // Leaving edit mode must restore the normal order: the clip covers the field again, both in
    // the picture and for the hit test.
    field->EndEditing();
    player.RenderAll();
    EXPECT_EQ(pixel(10, 12), 0xFF0000u);
    EXPECT_NE(player.HitTestButton(10, 12), field);
}

TEST_F(TextFieldObject, AFieldWithoutParentOrDefinitionTakesTextAndFormats) {
    Value made = CallNative(player, MemberOf(MemberOf(MemberOf(player.GetGlobalObject(), u"TextField").Dereference(),
                                                      u"prototype").Dereference(),
                                             u"allocator"),
                            player.Root(), {});
    // A bare pointer into the object held by made, which has to stay in scope for the rest of the
    // test; no timeline holds this field, as it was never placed on one.
    VQRenderActionObject* field = made.Dereference();
    ASSERT_EQ(field->GetType(), kActionTextField);
    field->SetMember(u"text", Value(u"abc"));
    field->SetMember(u"htmlText", Value(u"<b>x</b>y"));
    CallMethod(player, field, u"setTextFormat", {NewFormat(player, TF::kSize, Value(20))});
    // The new letter lands in front of the two that are there, turning "xy" into "zxy": nothing is
    // selected, and the insertion point is at the start.
    CallMethod(player, field, u"replaceSel", {Value(u"z")});
    field->SetMember(u"wordWrap", Value(true));
    field->SetMember(u"scroll", Value(2));
    EXPECT_EQ(MemberOf(field, u"text").ToText(), VQString(u"zxy"));
    // A box of no size: every letter wraps onto a line of its own, none of which fits.
    EXPECT_EQ(MemberOf(field, u"maxscroll").ToNumber(), 4);
}
}  // namespace
