// The diagnostics' sink, its texts, the trace pieces and the output history's lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "designer/output/VQAppOutputLineList.h"
#include "foundation/messages/VQOutputSink.h"
#include "foundation/messages/VQOutputTexts.h"
#include "foundation/text/VQString.h"

namespace {

// One message as the receiver got it. The text is an owned copy, so it can be examined after the
// sink's call has returned.
struct Report {
    int level;
    std::u16string text;
    uint32_t colour;
};

// Registers itself as the sink's receiver for the test's lifetime.
struct Collector {
    std::vector<Report> reports;
    // The sink keeps the address of this object, so a Collector must stay where it was created
    // until its destructor has run.
    Collector() { VQOutput::SetReceiver(&Collector::Receive, this); }
    ~Collector() {
        VQOutput::SetReceiver(nullptr, nullptr);
        // The switches are shared by the whole program. Without this reset a test that turns one
        // off would silence the tests after it.
        VQOutput::GetSwitches() = VQOutput::Switches{};
    }
    // Static because the sink takes a plain function and a context pointer; the context is the
    // this pointer given to SetReceiver.
    static bool Receive(void* context, int level, const char16_t* text, uint32_t colour) {
        static_cast<Collector*>(context)->reports.push_back({level, text, colour});
        return true;
    }
};

// A char16_t pointer converts to the parameter implicitly, but a null one must not be passed:
// building the string would read through it. Callers that may get null check first.
std::string Utf8(const std::u16string& text) { return VQString(text).ToUtf8(); }

}  // namespace

// Every text as the author reads it (copied from the product's wording, not from the code).
TEST(DesignerMessages, TextsAreExact) {
    // Compares the format strings themselves, before any argument is filled in. The placeholders
    // are therefore checked too, and their kind and order must suit the arguments the callers
    // pass: kUnsupportedTag, for example, takes two unsigned numbers and then a string.
    const struct {
        const char16_t* text;
        const char* expected;
    } table[] = {
        {VQOutputText::kSelectingContainer, "Selecting Content Container: %s (Instance of %s)\n"},
        {VQOutputText::kClearingContainer, "Clearing Content Container Selection.\n"},
        {VQOutputText::kLoadingMovie, "Loading Movie: %s\n"},
        {VQOutputText::kReloadingMovie, "Reloading Movie: %s\n"},
        {VQOutputText::kLoadingMovieAtLevel, "Loading Movie: %s at level_%u\n"},
        {VQOutputText::kReloadingMovieAtLevel, "Reloading Movie: %s at level_%u\n"},
        {VQOutputText::kLoadingEmbeddedMovie, "Loading Embedded Movie: %s\n"},
        {VQOutputText::kTracePiece, "%s\n"},
        {VQOutputText::kUnsupportedTag,
         "*** WARNING: Unsupported Tag Found:   Tag ID = %u   Tag Length = %u   Tag Name = %s \n"},
        {VQOutputText::kDuplicatesOnImport, "\n*** WARNING: Duplicate assets ignored during file import:\n"},
        {VQOutputText::kDuplicateAsset, "***          Duplicate asset: \"%s\"\n"},
        {VQOutputText::kDuplicatesOnUpdate, "\n*** WARNING: Duplicate assets ignored during asset file update:\n"},
        {VQOutputText::kCannotRemoveSource,
         "\n*** ERROR: Cannot remove source asset \"%s\" due to the following dependencies:\n"},
        {VQOutputText::kDependentAsset, "***          Dependent asset: \"%s\"\n"},
        {VQOutputText::kListEnd, "\n"},
        {VQOutputText::kDescriptionNotString,
         "\n*** WARNING: __VQActor member variable \"VQDescription\" was found but is not a string.\n\t\tThe actor "
         "description will not be displayed because is in use by another object.\n\t\tThe object found is: "
         "\"%s\"\n\n"},
        {VQOutputText::kDisplayNameNotString,
         "\n*** WARNING: __VQActor member variable \"VQDisplayName\" was found but is not a string.\n\t\tThe actor "
         "display name will default to the exported movie clip name for the Actor.\n\t\tThe object found is: "
         "\"%s\"\n\n"},
        {VQOutputText::kSequenceIncomplete,
         "*** ERROR: Actor Name: \"%s\"  Action Name: \"%s\":\n\t\tPresentation Sequence Incomplete - Failed to call "
         "\"VQSequenceCallback\"\n"},
        {VQOutputText::kMenuPromptInvalid,
         "*** ERROR: Actor Name: \"%s\"  Action Name: \"%s\":\n\t\tMenu command for this action must be of type "
         "String and cannot be empty.\n\t\t(i.e. lPrototype.%s.%s = new String (\"Menu Prompt String\"); )\n"},
        {VQOutputText::kActionComplete, "Sequence Action Complete: %s (%s)\n"},
        {VQOutputText::kActionAlreadyComplete,
         "*** WARNING: VQSequenceCallback called on previously completed action: %s (%s)\n"},
        {VQOutputText::kSceneComplete, "All Actions for the current scene have completed: Act: \"%s\"  Scene: %d\n"},
        {VQOutputText::kInvalidActor, "*** ERROR: VQSequenceCallback called by an invalid Actor: Actor Name: \"%s\"\n"},
        {VQOutputText::kNullVariables,
         "*** WARNING: VQSequenceCallback called with NULL action variables: Actor Name: \"%s\"\n"},
        {VQOutputText::kMismatchedVariables,
         "*** ERROR: VQSequenceCallback called with mismatched action variables.  Action will never "
         "complete.\n\t\t\tDesign Element: %s\n"},
        {VQOutputText::kElementNotFound,
         "*** ERROR: Element/Container could not be located for target: \"%s\"\n\t\t\tElement Name: \"%s\"   Action "
         "Name: \"%s\"\n\t\t\tThis problem can be caused by an orphaned Actor inside another actor or a "
         "situation\n\t\t\twhere the actor exposes a container during editing that does not appear during "
         "playback.\n\n"},
        {VQOutputText::kCallbackNullVariables, "Sequence Action Callback called with NULL action variables.\n"},
    };
    for (const auto& row : table) EXPECT_EQ(Utf8(row.text), row.expected);
}

TEST(DesignerMessages, TagNames) {
    const struct {
        uint32_t code;
        const char* name;
    } table[] = {{0, "tagEnd"},
                 {2, "tagShapeDef"},
                 {16, "** Undefined Tag **"},
                 {24, "tagProtect"},
                 {25, "** Undefined Tag **"},
                 {39, "tagSpriteDef"},
                 {48, "tagDefineFont2"},
                 {55, "** Undefined Tag **"},
                 {56, "tagExportAssets"},
                 {65, "tagScriptLimits"},
                 {69, "tagFileAttributes"},
                 {76, "tagSymbolClass"},
                 {77, "tagMetadata"},
                 {82, "tagDoABC"},
                 {85, "** Undefined Tag **"},
                 {86, "tagDefineSceneAndFrameLabelData"},
                 {89, "tagStartSound2"}};
    for (const auto& row : table) EXPECT_EQ(Utf8(VQOutputText::TagName(row.code)), row.name) << row.code;
    EXPECT_EQ(VQOutputText::TagName(90), nullptr);
    EXPECT_EQ(VQOutputText::TagName(1026), nullptr);
}

// The whole table, code by code, as the product names the tags.
TEST(DesignerMessages, TagNameOfEveryCode) {
    const char* const kUndefined = "** Undefined Tag **";
    // The position in this array is the tag code. Each unused code therefore needs its kUndefined
    // entry: leaving out the one at 16 would move "tagFileAttributes" from 69 to 68 and every name
    // after the gap with it.
    const char* const names[] = {"tagEnd",
                                 "tagShowFrame",
                                 "tagShapeDef",
                                 "tagFreeCharacter",
                                 "tagPlaceObject",
                                 "tagRemoveObject1",
                                 "tagBitmapDef",
                                 "tagDefineButton",
                                 "tagJPEGTableDef",
                                 "tagSetBackgroundColor",
                                 "tagFontDef",
                                 "tagTextDef",
                                 "tagDoAction",
                                 "tagFontInfoDef",
                                 "tagSoundDef",
                                 "tagStartSound",
                                 kUndefined,
                                 "tagButtonSoundDef",
                                 "tagSoundStreamHead",
                                 "tagSoundStreamBlock",
                                 "tagDefineBitsLossless",
                                 "tagDefineBitsJPEG2",
                                 "tagDefineShape2",
                                 "tagDefineButtonTransform",
                                 "tagProtect",
                                 kUndefined,
                                 "tagPlaceObject2",
                                 kUndefined,
                                 "tagRemoveObject",
                                 kUndefined,
                                 kUndefined,
                                 "tagFreeAll",
                                 "tagDefineShape3",
                                 "tagDefineText2",
                                 "tagButtonDef",
                                 "tagDefineBitsJPEG3",
                                 "tagDefineBitsLossless2",
                                 "tagTextFieldDef",
                                 "tagDefineMouseTarget",
                                 "tagSpriteDef",
                                 "tagNameCharacter",
                                 kUndefined,
                                 kUndefined,
                                 "tagFrameLabel",
                                 kUndefined,
                                 "tagSoundStreamHead2",
                                 "tagMorphDef",
                                 kUndefined,
                                 "tagDefineFont2",
                                 kUndefined,
                                 kUndefined,
                                 kUndefined,
                                 kUndefined,
                                 kUndefined,
                                 kUndefined,
                                 kUndefined,
                                 "tagExportAssets",
                                 "tagImportAssets",
                                 "tagEnableDebugger",
                                 "tagDoInitAction",
                                 "tagVideoStreamDef",
                                 "tagVideoFrame",
                                 "tagFontInfo2",
                                 kUndefined,
                                 "tagEnableDebugger2",
                                 "tagScriptLimits",
                                 "tagSetTabIndex",
                                 kUndefined,
                                 kUndefined,
                                 "tagFileAttributes",
                                 "tagPlaceObject3",
                                 "tagImportAssets2",
                                 kUndefined,
                                 "tagDefineFontAlignZones",
                                 "tagCSMTextSettings",
                                 "tagDefineFont3",
                                 "tagSymbolClass",
                                 "tagMetadata",
                                 "tagDefineScalingGrid",
                                 kUndefined,
                                 kUndefined,
                                 kUndefined,
                                 "tagDoABC",
                                 "tagDefineShape4",
                                 "tagMorphDef2",
                                 kUndefined,
                                 "tagDefineSceneAndFrameLabelData",
                                 "tagDefineBinaryData",
                                 "tagDefineFontName",
                                 "tagStartSound2"};
    // Must hold before the loop, which indexes the array up to 89.
    ASSERT_EQ(std::size(names), 90u);
    for (uint32_t code = 0; code < 90; ++code) {
        // An ASSERT, since the next line would build a string from the null pointer.
        ASSERT_NE(VQOutputText::TagName(code), nullptr) << code;
        EXPECT_EQ(Utf8(VQOutputText::TagName(code)), names[code]) << code;
    }
    for (uint32_t code : {90u, 91u, 255u, 1023u, 1026u, 1027u}) EXPECT_EQ(VQOutputText::TagName(code), nullptr) << code;
}

TEST(DesignerSink, WithoutReceiverNothingIsSent) {
    // Clears the receiver explicitly, so the test does not depend on what ran before it.
    VQOutput::SetReceiver(nullptr, nullptr);
    // Without a receiver even level 0 is off, although it is on by default once one is registered.
    // Callers can use this to skip preparing a text that nobody would get.
    EXPECT_FALSE(VQOutput::IsEnabled(0));
    // The result is 0 when nothing was sent; the next test gets 1 for a message that was
    // delivered.
    EXPECT_EQ(WriteOutputMessage(2, VQOutput::kColourError, VQOutputText::kInvalidActor, u"x"), 0);
    VQOutput::ReportTrace(VQString(u"nobody listens"));  // must not fail
}

TEST(DesignerSink, FormatsWithArgumentsAndColour) {
    Collector out;
    // The two numbers are passed as unsigned to match the %u placeholders, and the name goes in as
    // a char16_t pointer for %s.
    EXPECT_EQ(WriteOutputMessage(2, VQOutput::kColourWarning, VQOutputText::kUnsupportedTag, 69u, 4u,
                                 VQOutputText::TagName(69)),
              1);
    ASSERT_EQ(out.reports.size(), 1u);
    EXPECT_EQ(out.reports[0].level, 2);
    // Written as a number, so a change to kColourWarning itself is noticed here.
    EXPECT_EQ(out.reports[0].colour, 0x0000A0A0u);
    EXPECT_EQ(Utf8(out.reports[0].text),
              "*** WARNING: Unsupported Tag Found:   Tag ID = 69   Tag Length = 4   Tag Name = tagFileAttributes \n");
}

// A long asset name is cut at the buffer's end, and a per cent sign from a theme stays text.
TEST(DesignerSink, BoundedAndThemeTextIsOnlyAnArgument) {
    Collector out;
    const std::u16string longName(10000, u'n');
    WriteOutputMessage(2, VQOutput::kColourWarning, VQOutputText::kDuplicateAsset, longName.c_str());
    ASSERT_EQ(out.reports.size(), 1u);
    // One unit of the buffer is kept for the terminating zero. The cut also takes the closing
    // quote and the newline, so a shortened message does not end its line.
    EXPECT_EQ(out.reports[0].text.size(), size_t(VQOutput::kBufferUnits - 1));
    // The fixed part before the name is 31 units long, which leaves two letters of the name in the
    // first 33.
    EXPECT_EQ(out.reports[0].text.substr(0, 33), u"***          Duplicate asset: \"nn");

    // The name fills the %s of the format and is not read as a format itself, so its own per cent
    // signs come out unchanged.
    WriteOutputMessage(2, VQOutput::kColourWarning, VQOutputText::kDuplicateAsset, u"%s%n%d");
    EXPECT_EQ(Utf8(out.reports[1].text), "***          Duplicate asset: \"%s%n%d\"\n");

    // A cut that would fall inside a character outside the basic plane keeps the whole
    // pair out, not half of it.
    std::u16string wide(4094 - 31, u'n');
    for (int i = 0; i < 100; ++i) wide += u"\U0001F600";
    WriteOutputMessage(2, VQOutput::kColourWarning, VQOutputText::kDuplicateAsset, wide.c_str());
    ASSERT_EQ(out.reports.size(), 3u);
    // The free unit stays unused: the text ends at 4094 with the last letter, not at 4095 with
    // half a pair.
    EXPECT_EQ(out.reports[2].text.size(), size_t(VQOutput::kBufferUnits - 2));
    EXPECT_EQ(out.reports[2].text.back(), u'n');
    // One letter fewer moves the first pair to units 4093 and 4094. It now fits exactly, and the
    // text fills all 4095 units.
    wide.erase(0, 1);
    WriteOutputMessage(2, VQOutput::kColourWarning, VQOutputText::kDuplicateAsset, wide.c_str());
    ASSERT_EQ(out.reports.size(), 4u);
    EXPECT_EQ(out.reports[3].text.size(), size_t(VQOutput::kBufferUnits - 1));
    EXPECT_EQ(out.reports[3].text.substr(out.reports[3].text.size() - 2), u"\U0001F600");
}

// With a receiver and the default switches, levels 0 and 2 pass and level 1 does not. The
// actionsTrace switch controls level 0 alone; level 2 stays on without it.
TEST(DesignerSink, SwitchesGateTheLevels) {
    Collector out;
    EXPECT_TRUE(VQOutput::IsEnabled(0));
    EXPECT_TRUE(VQOutput::IsEnabled(2));
    EXPECT_FALSE(VQOutput::IsEnabled(1));
    VQOutput::GetSwitches().actionsTrace = false;
    EXPECT_FALSE(VQOutput::IsEnabled(0));
    EXPECT_TRUE(VQOutput::IsEnabled(2));
    // A trace is sent at level 0, so the switch turned off above stops it before the receiver.
    VQOutput::ReportTrace(VQString(u"hidden"));
    EXPECT_TRUE(out.reports.empty());
}

// A long trace is sent as several messages of up to 3000 units, each with a newline of its own. An
// empty trace still sends one message, the bare newline, while 6000 units make two full pieces and
// no empty third.
TEST(DesignerSink, TraceIsCutIntoPiecesOf3000) {
    const struct {
        size_t length;
        std::vector<size_t> pieces;
    } table[] = {
        {0, {0}}, {5, {5}}, {3000, {3000}}, {3001, {3000, 1}}, {6000, {3000, 3000}}, {7000, {3000, 3000, 1000}}};
    for (const auto& row : table) {
        // A new receiver for each row, so the reports are counted from zero.
        Collector out;
        std::u16string text;
        // The letters repeat every 26 units, and 3000 is not a multiple of 26. The second piece
        // therefore starts with 'k' rather than 'a', and a piece that was lost, repeated or cut at
        // the wrong place would show in the joined text.
        for (size_t i = 0; i < row.length; ++i) text += char16_t(u'a' + i % 26);
        VQOutput::ReportTrace(VQString(text));
        // Ends the test on a wrong count, since the loop below indexes the reports by the expected
        // pieces.
        ASSERT_EQ(out.reports.size(), row.pieces.size()) << row.length;
        std::u16string joined;
        for (size_t i = 0; i < row.pieces.size(); ++i) {
            EXPECT_EQ(out.reports[i].level, 0);
            EXPECT_EQ(out.reports[i].colour, VQOutput::kColourBlue);
            // The extra unit is the newline of kTracePiece. It comes on top of the 3000, so a full
            // piece is 3001 units long.
            ASSERT_EQ(out.reports[i].text.size(), row.pieces[i] + 1);
            EXPECT_EQ(out.reports[i].text.back(), u'\n');
            // Leaves out the added newline, so that the pieces join to the original text.
            joined += out.reports[i].text.substr(0, row.pieces[i]);
        }
        EXPECT_EQ(joined, text);
    }
}

// ---- the output history ----

namespace {

// Includes the line still open at the end: after a text that ends in a newline the last entry is
// an empty string.
std::vector<std::string> Lines(const VQAppOutputLineList& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.GetCount(); ++i) lines.push_back(list.GetText(i).ToUtf8());
    return lines;
}

}  // namespace

// A report need not be a whole line. Text is added to the last line until a newline closes it and
// opens an empty one, so the three reports here make a single line.
TEST(DesignerOutputLines, ReportsContinueTheCurrentLine) {
    VQAppOutputLineList list;
    list.Append(u"Loading", 1);
    list.Append(u" ", 1);
    list.Append(u"done\n", 2);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"Loading done", ""}));
    // The line was written with colours 1, 1 and 2 and ends with that of the last report: a line
    // has one colour, not one for each part.
    EXPECT_EQ(list.GetLine(0).colour, 2u);
    // The leading newline closes the open empty line, which stays as a blank one. The warning
    // follows on a line of its own, and its final newline opens the fourth.
    list.Append(u"\n*** WARNING: x\n", 3);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"Loading done", "", "*** WARNING: x", ""}));
}

// A line that reaches 507 units is cut there and gets the four units of " ...", so the longest
// line has 507 + 4 = 511. The cap holds for the line as a whole, not for each report: after 500
// units only 7 of the next 100 are kept.
TEST(DesignerOutputLines, LineCapShows507AndAMark) {
    const struct {
        std::vector<size_t> parts;
        size_t kept;  // units of text before the mark; 0: no mark expected
        size_t length;
    } table[] = {
        {{600}, 507, 511},       // one long report
        {{506}, 0, 506},         // fits
        {{507}, 507, 511},       // reaching the cap is already too long
        {{500, 100}, 507, 511},  // a second report that overflows
        {{600, 10}, 507, 511},   // a full line drops what follows
    };
    for (const auto& row : table) {
        VQAppOutputLineList list;
        // None of the parts has a newline, so they all go to the same line.
        for (size_t part : row.parts) list.Append(std::u16string(part, u'x').c_str(), 0);
        ASSERT_EQ(list.GetCount(), 1);
        const std::string line = list.GetText(0).ToUtf8();
        EXPECT_EQ(line.size(), row.length);
        if (row.kept) {
            EXPECT_EQ(line, std::string(row.kept, 'x') + " ...");
        }
    }
}

// A character outside the basic plane that the cap would cut in two is left out whole.
TEST(DesignerOutputLines, TheCapKeepsSurrogatePairsWhole) {
    VQAppOutputLineList list;
    std::u16string text(506, u'x');
    for (int i = 0; i < 10; ++i) text += u"\U0001F600";
    list.Append(text.c_str(), 0);
    EXPECT_EQ(std::u16string(list.GetText(0).View()), std::u16string(506, u'x') + u" ...");
    list.Clear();
    // Cutting off the 506 letters leaves the ten pairs. Behind 505 letters the first pair ends
    // exactly at 507 and is kept; the other nine give way to the mark.
    list.Append((std::u16string(505, u'x') + text.substr(506)).c_str(), 0);
    EXPECT_EQ(std::u16string(list.GetText(0).View()), std::u16string(505, u'x') + u"\U0001F600 ...");
    list.Append(u"more", 0);
    // The line was full at 505 + 2 + 4 = 511 units, so the later report changes nothing.
    EXPECT_EQ(list.GetLine(0).length, 511);
}

TEST(DesignerOutputLines, ClearForgetsEverything) {
    VQAppOutputLineList list;
    // Two lines, so that index 1 is a valid value for both fields set below.
    list.Append(u"a\nb", 0);
    list.lastMeasured = 1;
    list.topLine = 1;
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.lastMeasured, -1);
    EXPECT_EQ(list.topLine, 0);
}

TEST(DesignerOutputLines, SavedAsUtf8UnderTheGivenName) {
    // The process id keeps test programs that run at the same time out of each other's folders.
    const std::string folder = ::testing::TempDir() + "designer_save_" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(folder);
    VQAppOutputLineList list;
    // Mixes a per cent sign with characters of two and three UTF-8 bytes, and leaves the last line
    // without a newline.
    list.Append(u"100% \u00e9t\u00e9\n\u65e5\u672c", 0);
    const std::string path = folder + "r\u00e9sum\u00e9 \u65e5.txt";
    std::string error;
    ASSERT_TRUE(list.SaveToFile(path, error)) << error;
    // Binary mode keeps the line ends as they are in the file, so the comparison is byte for byte.
    std::ifstream in(path, std::ios::binary);
    // The brackets round the first iterator are needed: without them the line would declare a
    // function instead of a string.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file ends with a newline that was never appended: the save closes each line, the open
    // last one too. No byte order mark precedes the text.
    EXPECT_EQ(text, "100% \xc3\xa9t\xc3\xa9\n\xe6\x97\xa5\xe6\x9c\xac\n");

    // The save does not create missing folders. It returns false, and the error text names the
    // path that could not be written.
    EXPECT_FALSE(list.SaveToFile(folder + "missing/folder/out.txt", error));
    EXPECT_NE(error.find("missing/folder/out.txt"), std::string::npos);
    std::filesystem::remove_all(folder);
}
