// The published code of point actions and their data, pinned on small cases written out
// by hand: each statement "register.name = value" is one Push record (register, pool
// name, value) and a SetMember.

#include <memory>

#include "foundation/undo/containers/VQUndoObjectUndoList.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionGeneralData.h"
#include "presentation/data/VQActionSoundData.h"
#include "presentation/data/VQActionTextFieldData.h"
#include "presentation/data/VQActionTransformData.h"
#include "presentation/publish/VQSceneCodeGenerator.h"
#include "publish_test_support.h"
#include "script/builtins/VQDateTime.h"
#include "script/builtins/VQRenderActionDate.h"
#include "script/builtins/VQRenderActionTextFormat.h"
#include "script/value/VQActionHeap.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/text/VQRenderFontDef.h"

using namespace publish_test;
using Def = VQPresentationDefinition;
using PA = VQPresentationPointAction;
using TF = VQRenderActionTextFormat;
using V = VQRenderActionObject;

namespace {

// A pool as a scene class has it, with the action's own names.
void FillPool(Def& def, const PA& action) {
    // The fixed names go in first so that they keep the low indexes the expected code spells out
    // as plain numbers, such as 8 for __VQPresentationPointAction and 28 for mActionVariables.
    // With the action's own names first, those numbers would no longer match. Names that vary with
    // the action are looked up with Index instead.
    VQSceneCodeGenerator::AddFixedSceneNames(def);
    action.CollectNames(def.GetPool());
}

// Writes one action as element index of mActionList. It adds no names itself, so FillPool must
// have run on the same pool before. A successful call leaves the action marked as emitted, and a
// further call gives empty code until that flag is cleared.
Bytes EmitAction(Def& def, PA& action, int32_t index) {
    return Write(def, [&](Def& d) { action.EmitCode(d, index); });
}

// Unlike EmitAction, this collects the names itself before writing, so a test can start from an
// empty pool. The indexes then depend on the order of collection and have to be looked up after
// the call.
Bytes EmitData(Def& def, const VQActionData& data) {
    data.CollectNames(def.GetPool());
    return Write(def, [&](Def& d) { data.EmitCode(d); });
}

// The matrix is in 16.16 fixed point with its offset in twips: 131072 is a scale of 2, 65536 a
// scale of 1, and (400, -100) is (20, -5) pixels. These come out as mXScale 200, mYScale 100, mX
// 20 and mY -5. The actor is 7, the action 42, and it depends on action 41 of actor 6.
std::unique_ptr<PA> SmallAction() {
    VQRenderPlaceObject placement;
    placement.SetDepth(5);
    placement.SetMatrix(VQRenderMatrix(131072, 0, 0, 65536, 400, -100));
    auto action = std::make_unique<PA>(7, 42, VQString(u"VQAddActor"), nullptr, &placement);
    action->SetDuration(1500);
    action->SetStartTime(250);
    action->SetTargetPath(VQString(u"VQA7"));
    action->SetSymbolName(VQString(u"Logo"));
    action->SetPredecessorIds(41, 6);
    action->SetInitialAlpha(60);
    return action;
}

// new <class>() into the register, as the action code writes it.
Bytes NewInto(uint32_t className, uint8_t reg) { return Cat({PushRec({D(0.0), C(className)}), Hex("40"), Store(reg), Hex("17")}); }

}  // namespace

// Three registers carry the result: 4 holds the new action object, 5 the object that owns
// mActionList, and 6 the variables object. The action is put into the list before its members are
// set, which works because the list element and register 4 refer to the same object. Every byte is
// compared, so the order of the statements is pinned too.
TEST(PublishActionCode, AnActionBecomesAPointActionObjectInTheActionList) {
    std::unique_ptr<PA> action = SmallAction();
    Def def;
    FillPool(def, *action);
    auto n = [&](const char16_t* name) { return Index(def, name); };
    const Bytes expected = Cat({
        NewInto(8, 4),  // __VQPresentationPointAction
        PushRec({R(5), C(9)}), Hex("4E"), PushRec({I(3), R(4)}), Hex("4F"),  // mActionList[3]
        SetOn(4, 10, I(1500)),                                             // mActionDuration
        SetOn(4, n(u"mActionID"), I(42)),
        SetOn(4, 11, I(250)),                                              // mActionStartTime
        SetOn(4, 12, C(n(u"VQAddActor"))),                                 // mSequenceActionName
        SetOn(4, 13, I(1)),                                                // mSequenceActionType
        SetOn(4, 14, C(n(u"Logo"))),                                       // mActorName
        SetOn(4, 15, I(7)),                                                // mActorInstanceID
        SetOn(4, 16, I(5)),                                                // mActorDepth
        SetOn(4, 17, C(n(u"VQA7"))),                                       // mActorTarget
        SetOn(4, 18, I(41)), SetOn(4, 19, I(6)),                           // dependent action and actor
        SetOn(4, 20, D(60.0)),                                             // mAlpha
        SetOn(4, 21, D(20.0)), SetOn(4, 22, D(-5.0)),                      // mX, mY in pixels
        SetOn(4, 23, D(200.0)), SetOn(4, 24, D(100.0)),                    // mXScale, mYScale
        SetOn(4, 25, D(0.0)),                                              // mRotation
        NewInto(26, 6),                                                    // new Object()
        SetOn(4, 28, R(6)),                                                // mActionVariables
        SetOn(6, n(u"mActionID"), I(42)), SetOn(6, 15, I(7)),
    });
    const Bytes code = EmitAction(def, *action, 3);
    EXPECT_EQ(code, expected) << HexText(code);
    // The flag makes the second call below return nothing even though it asks for a different list
    // index.
    EXPECT_TRUE(action->GetStateFlags() & PA::kStateEmitted);
    // Once per publish.
    EXPECT_TRUE(EmitAction(def, *action, 4).empty());
}

// The matrix takes the x axis to (0, 1.5), a vector of length 1.5 pointing at 90 degrees, so the
// scale is 150 and the rotation 90. Reading the scales straight from the diagonal would give 0 for
// both.
TEST(PublishActionCode, RotatedPlacementsGiveScalesAndTheAngleInDegrees) {
    std::unique_ptr<PA> action = SmallAction();
    // 90 degrees at scale 1.5: a = 0, b = 1.5, c = -1.5, d = 0.
    action->SetPlacement(VQRenderMatrix(0, 98304, -98304, 0, 0, 0));
    Def def;
    FillPool(def, *action);
    const Bytes code = EmitAction(def, *action, 0);
    // These three statements must follow one another directly; the rest of the action's code is
    // left to the test above.
    EXPECT_TRUE(Contains(code, Cat({SetOn(4, 23, D(150.0)), SetOn(4, 24, D(150.0)), SetOn(4, 25, D(90.0))})));
}

// New actions go in at the head, so the oldest stands at the tail and is written first. Starting
// from index 2, the older action becomes element 2 and the newer element 3.
TEST(PublishActionCode, TheActionListEmitsFromTheOldestWithARunningIndex) {
    std::unique_ptr<PA> older = SmallAction();
    std::unique_ptr<PA> newer = SmallAction();
    newer->SetActionId(43);
    // A single EmitCode call would write nothing for an action flagged like this, so the list's
    // code matches only if the old mark does not hold the action back.
    older->SetStateFlags(PA::kStateEmitted);  // left over from an earlier publish
    // The list gets raw pointers while the unique_ptrs own the actions, so it is emptied at the
    // end of the test while both are still alive.
    VQUndoObjectUndoList list;
    list.AddHead(older.get());
    list.AddHead(newer.get());  // the newest at the head
    Def def;
    // One action is enough to fill the pool for both: they differ only in their ids, 42 and 43,
    // which are written as numbers and need no name.
    FillPool(def, *older);
    const Bytes code = Write(def, [&](Def& d) { EXPECT_EQ(PA::EmitListCode(list, d, 2), 2); });
    // Writing the list has marked both actions as emitted. Without clearing the flags the two
    // calls below would return empty code and the comparison would fail.
    older->SetStateFlags(0);
    newer->SetStateFlags(0);
    const Bytes first = EmitAction(def, *older, 2);
    const Bytes second = EmitAction(def, *newer, 3);
    EXPECT_EQ(code, Cat({first, second}));
    while (list.GetCount()) list.RemoveTail();
}

TEST(PublishActionCode, VariablesAreEmittedByTheirTypes) {
    std::unique_ptr<PA> action = SmallAction();
    V& variables = action->GetVariables();
    variables.SetMember(u"title", V(u"Gr\u00fc\u00dfe"));
    variables.SetMember(u"shown", V(true));
    variables.SetMember(u"count", V(int32_t(3)));
    variables.SetMember(u"ratio", V(0.5));
    // 1 << 40 does not fit a 32-bit integer, so it is expected as the double 1099511627776, while
    // count stays an integer.
    variables.SetMember(u"big", V::FromInt64(int64_t(1) << 40));
    TF* format = TF::Create(nullptr);
    format->SetProperty(TF::kBold, V(true));
    format->SetProperty(TF::kFont, V(u"Serif"));
    // Set as an integer but expected as the double 14.0: a format's size is written as a number of
    // its own kind, not by the type it was given.
    format->SetProperty(TF::kSize, V(int32_t(14)));
    variables.SetMember(u"style", V(format));
    VQRenderActionDate* date = VQGetActionHeap().Adopt(new VQRenderActionDate, nullptr);
    VQDateTime when;
    when.FromComponents(2024, 1, 29, 13, 45, 30, 250);  // 29 February 2024, local time
    date->SetDateTime(when);
    variables.SetMember(u"when", V(date));
    variables.SetMember(u"nothing", V());  // not emitted

    Def def;
    FillPool(def, *action);
    auto n = [&](const char16_t* name) { return Index(def, name); };
    // The variables come out in the order they were set. The text format is built in register 3
    // and filled after it is assigned. The date needs no register: its seven arguments are pushed
    // last to first, from 250 milliseconds up to the year 2024, so that the constructor takes the
    // year first. The month is 1 because months count from 0.
    const Bytes expected = Cat({
        SetOn(6, n(u"title"), C(n(u"Gr\u00fc\u00dfe"))),
        SetOn(6, n(u"shown"), B(true)),
        SetOn(6, n(u"count"), I(3)),
        SetOn(6, n(u"ratio"), D(0.5)),
        SetOn(6, n(u"big"), D(1099511627776.0)),
        NewInto(34, 3),  // new TextFormat()
        SetOn(6, n(u"style"), R(3)),
        SetOn(3, n(u"bold"), B(true)),
        SetOn(3, n(u"font"), C(n(u"Serif"))),
        SetOn(3, n(u"size"), D(14.0)),
        PushRec({R(6), C(n(u"when")), I(250), I(30), I(45), I(13), I(29), I(1), I(2024), I(7), C(27)}),
        Hex("40 4F"),
    });
    const Bytes code = EmitAction(def, *action, 0);
    // The variables are the last thing an action writes, so the end of the code is compared and
    // the part before it is left to the first test. A statement for the empty variable after the
    // date would shift this tail and fail.
    const Bytes tail(code.end() - long(expected.size()), code.end());
    EXPECT_EQ(tail, expected) << HexText(tail);
}

// The model's units are turned into those of the movie: 2500 milliseconds become 2.5 seconds,
// opacity 0.25 becomes 25, scale 1.5 becomes 150, and -90 degrees becomes 270, the same angle
// without a sign. VarA and VarB are never set here and are still written, as 0.
TEST(PublishDataCode, TransformDataSetsTheTweenParameters) {
    VQActionTransformData data;
    data.SetName(u"VQTransformActor");
    data.SetOpacity(0.25);
    data.SetEase(u"Out");
    data.SetEquation(u"Elastic");
    data.SetRotation(-90);
    data.SetScaleX(1.5);
    data.SetScaleY(0.5);
    data.SetDuration(2500);
    data.SetX(10);
    data.SetY(-20);
    data.SetPivotX(3);
    data.SetPivotY(4);
    Def def;
    const Bytes code = EmitData(def, data);
    auto n = [&](const char16_t* name) { return Index(def, name); };
    const Bytes expected = Cat({
        SetOn(6, n(u"VQTransformDuration"), D(2.5)),
        SetOn(6, n(u"VQTransformAlpha"), D(25.0)),
        SetOn(6, n(u"VQTransformEquation"), C(n(u"Elastic"))),
        SetOn(6, n(u"VQTransformEase"), C(n(u"Out"))),
        SetOn(6, n(u"VQTransformRotation"), D(270.0)),
        SetOn(6, n(u"VQTransformScaleX"), D(150.0)),
        SetOn(6, n(u"VQTransformScaleY"), D(50.0)),
        SetOn(6, n(u"VQTransformVarA"), D(0.0)),
        SetOn(6, n(u"VQTransformVarB"), D(0.0)),
        SetOn(6, n(u"VQTransformX"), D(10.0)),
        SetOn(6, n(u"VQTransformY"), D(-20.0)),
        SetOn(6, n(u"VQTransformPivotX"), D(3.0)),
        SetOn(6, n(u"VQTransformPivotY"), D(4.0)),
    });
    EXPECT_EQ(code, expected) << HexText(code);
}

// Volume and pan are written as integers, duration and loops as doubles. With no loop setter
// called, the loop count is 2147483647, the largest signed 32-bit value.
TEST(PublishDataCode, SoundDataLeavesOutValuesOutsideTheirRanges) {
    VQActionSoundData data;
    data.SetSoundName(u"Chime");
    data.SetEffectDuration(1500);
    data.SetVolume(80);
    data.SetBalance(-30);
    Def def;
    Bytes code = EmitData(def, data);
    auto n = [&](const char16_t* name) { return Index(def, name); };
    EXPECT_EQ(code, Cat({SetOn(6, n(u"VQSoundName"), C(n(u"Chime"))), SetOn(6, n(u"VQSoundEffectDuration"), D(1.5)),
                         SetOn(6, n(u"VQSoundVolume"), I(80)), SetOn(6, n(u"VQSoundPan"), I(-30)),
                         SetOn(6, n(u"VQSoundLoops"), D(2147483647.0))}))
        << HexText(code);

    // A stored file may carry a volume and balance out of range, and a loop count.
    data.SetLoopFlag(false);
    // This count shows only with the loop flag cleared; the loaded copy below then gives 3.0 in
    // place of 2147483647.
    data.SetLoops(3);
    std::vector<uint8_t> stored;
    {
        VQMemoryFile file(256);
        VQArchive archive(&file, VQArchive::store);
        data.Serialize(archive);
        // The bytes must have left the archive before the file's data and length are read.
        archive.Flush();
        stored.assign(file.GetData(), file.GetData() + file.GetLength());
    }
    // The record ends with s32 volume; the balance is its first field after the base form.
    stored[stored.size() - 4] = 150;
    // The changed byte is the lowest of the little-endian volume, so 80 becomes 150 and the other
    // three bytes stay 0. The balance is untouched, which is why its statement is still expected
    // below.
    VQMemoryFile file(stored.data(), uint32_t(stored.size()), false);
    VQArchive archive(&file, VQArchive::load);
    VQActionSoundData loaded;
    loaded.Serialize(archive);
    // Loading keeps the 150 as it is. The missing volume statement is therefore the work of the
    // emission, which drops the value and does not clamp it.
    ASSERT_EQ(loaded.GetVolume(), 150);
    code = EmitData(def, loaded);
    EXPECT_EQ(code, Cat({SetOn(6, n(u"VQSoundName"), C(n(u"Chime"))), SetOn(6, n(u"VQSoundEffectDuration"), D(1.5)),
                         SetOn(6, n(u"VQSoundPan"), I(-30)), SetOn(6, n(u"VQSoundLoops"), D(3.0))}))
        << HexText(code);
}

// The bounds are left, top, right and bottom in twips, 20 to a pixel: -200 to 2200 gives x from
// -10 to 110 and a width of 120, and 40 to 1640 gives y from 2 to 82 and a height of 80. The
// data's own name, mPicture, is the member that receives the media name.
TEST(PublishDataCode, MediaDataNamesItsMediaAndItsRectangleInPixels) {
    VQActionGeneralData data;
    data.SetName(u"mPicture");
    Def def;
    EXPECT_TRUE(EmitData(def, data).empty());  // no media: nothing
    data.SetMedia(u"Photo");
    data.SetBounds(-200, 40, 2200, 1640);
    const Bytes code = EmitData(def, data);
    auto n = [&](const char16_t* name) { return Index(def, name); };
    EXPECT_EQ(code, Cat({SetOn(6, n(u"mPicture"), C(n(u"Photo"))), SetOn(6, n(u"VQMediaWidth"), D(120.0)),
                         SetOn(6, n(u"VQMediaHeight"), D(80.0)), SetOn(6, n(u"VQMediaXMin"), D(-10.0)),
                         SetOn(6, n(u"VQMediaYMin"), D(2.0)), SetOn(6, n(u"VQMediaXMax"), D(110.0)),
                         SetOn(6, n(u"VQMediaYMax"), D(82.0))}))
        << HexText(code);
}

// Media that the published dictionary lacks is left out of the code; the document keeps
// its name (publishing once emptied the name in the model to get the same output).
TEST(PublishDataCode, MediaMissingFromThePublicationIsLeftOutAndKeepsItsName) {
    VQActionGeneralData data;
    data.SetName(u"mPicture");
    data.SetMedia(u"Photo");
    auto* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    // The lookup in the dictionary happens here, ahead of the emission. Without this call the
    // media would be named unchecked, as in the test above.
    data.MarkUsedDefinitions(dictionary, nullptr);
    Def def;
    EXPECT_TRUE(EmitData(def, data).empty());
    EXPECT_EQ(data.GetMedia(), u"Photo");
    // Once the dictionary has it, the next publication names it again.
    auto* font = new VQRenderFontDef(7, dictionary);
    font->SetRefCounted();
    dictionary->SetDefinition(7, font);
    // The media is found by its export name, so a font serves as well as a picture here. Marking
    // has to be repeated afterwards, since the earlier result was that Photo is missing.
    dictionary->SetExportName(u"Photo", 7);
    data.MarkUsedDefinitions(dictionary, nullptr);
    Def again;
    EXPECT_FALSE(EmitData(again, data).empty());
    dictionary->Release();
}

// The array is kept in no register, so every statement on it fetches mTitle from register 6 again.
// The array mixes named members for the whole text with numbered elements for the formats, the
// first block being element 0.
TEST(PublishDataCode, TextDataBuildsAnArrayOfTextFormats) {
    VQActionTextFieldData data;
    data.SetName(u"mTitle");
    Def def;
    EXPECT_TRUE(EmitData(def, data).empty());  // no runs, flag bit 0 clear: nothing

    VQRenderActionTextFormatBlockList runs;
    runs.text = u"Hi \u00e9t\u00e9";
    runs.background = true;
    // The lowest byte is dropped on the way out: 0x112233FF is written as 0x112233. The border
    // colour is treated alike and is written even though the border itself is false.
    runs.backgroundColor = 0x112233FF;
    runs.borderColor = 0xA0B0C0FF;
    VQRenderActionTextFormatBlock* block = runs.AddBlock();
    block->begin = 0;
    // The text has six characters, so this single block, from 0 to 6, covers all of it.
    block->end = 6;
    block->format.SetProperty(TF::kAlign, V(u"center"));
    block->format.SetProperty(TF::kColor, V(int32_t(0xFF0000)));
    block->format.SetProperty(TF::kLetterSpacing, V(int32_t(40)));
    // Italic is set after the letter spacing but written before it, so the order of the statements
    // does not follow the order of these calls. A property set to false is still written.
    block->format.SetProperty(TF::kItalic, V(false));
    data.SetTextFormat(runs);
    Def pooled;
    // The expected code names the Array class by its fixed index 33, which exists only once the
    // scene's fixed names are in the pool.
    VQSceneCodeGenerator::AddFixedSceneNames(pooled);
    const Bytes code = EmitData(pooled, data);
    auto n = [&](const char16_t* name) { return Index(pooled, name); };
    const Bytes array = Cat({PushRec({R(6), C(n(u"mTitle"))}), Hex("4E")});
    auto onArray = [&](const Bytes& name, const Bytes& value) { return Cat({array, PushRec({name, value}), Hex("4F")}); };
    const Bytes expected = Cat({
        PushRec({R(6), C(n(u"mTitle")), D(0.0), C(33)}), Hex("40 4F"),  // mTitle = new Array()
        onArray(C(n(u"mText")), C(n(u"Hi \u00e9t\u00e9"))),
        onArray(C(n(u"mBackground")), B(true)),
        onArray(C(n(u"mBackgroundColor")), I(0x112233)),
        onArray(C(n(u"mBorder")), B(false)),
        onArray(C(n(u"mBorderColor")), I(0xA0B0C0)),
        NewInto(n(u"__VQTextFormat"), 3),
        onArray(I(0), R(3)),
        SetOn(3, n(u"align"), C(n(u"center"))),
        SetOn(3, n(u"color"), I(0xFF0000)),
        SetOn(3, n(u"italic"), B(false)),
        SetOn(3, n(u"letterSpacing"), D(2.0)),  // twips in the runs, pixels in the movie
        SetOn(3, n(u"mBeginIndex"), I(0)),
        SetOn(3, n(u"mEndIndex"), I(6)),
    });
    EXPECT_EQ(code, expected) << HexText(code);
}
