// Point actions: their stored forms (full and compact) both ways and their refusals,
// setters with undo and change codes, variables, timing through predecessors, actor
// reassignment, the kinds derived from names, and the arguments object a theme gets.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/collections/VQMap.h"
#include "foundation/tests/undo_test_support.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionGeneralData.h"
#include "presentation/data/VQActionSoundData.h"
#include "presentation/data/VQActionTextFieldData.h"
#include "presentation/data/VQActionTextHandleTable.h"
#include "presentation/data/VQActionTransformData.h"
#include "presentation/tests/action_test_support.h"
#include "script/builtins/VQRenderActionDate.h"
#include "script/value/VQActionHeap.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/text/VQRenderFontDef.h"

using namespace action_test;

namespace {

using V = VQRenderActionObject;
using PA = VQPresentationPointAction;

// Depth 3, twice as wide as high (65536 is a scale of 1 in the 16.16 fixed point of SWF matrices),
// moved to (400, -60). Tests below rely on these numbers: the depth check, the tx check and the
// rectangle arithmetic after a move.
VQRenderPlaceObject SamplePlacement() {
    VQRenderPlaceObject placement(-4, 3, VQRenderMatrix(65536 * 2, 0, 0, 65536, 400, -60));
    return placement;
}

// An action with every field set, variables of several types and one data of each kind.
std::unique_ptr<PA> SampleAction() {
    VQRenderPlaceObject placement = SamplePlacement();
    // The first number is the actor id (7), the second the action id (42). The constructor does
    // not need a dictionary or a movie, so the whole sample lives on its own.
    auto action = std::make_unique<PA>(7, 42, VQString(u"VQAddActor"), u"Enter", &placement);
    action->SetName(u"Enter the logo");
    action->SetStateFlags(PA::kStateFinished);
    action->SetDuration(1500);
    action->SetStartTime(250);
    action->SetTargetPath(u"VQA7");
    action->SetSymbolName(u"Logo");
    // Only the ids of the predecessor (action 41 of actor 6) are set here; no action object is
    // bound, so nothing delays the own start of 250.
    action->SetPredecessorIds(41, 6);
    action->SetInitialAlpha(60);
    V& variables = action->GetVariables();
    variables.SetMember(u"title", V(u"Welcome"));
    variables.SetMember(u"count", V(int32_t(3)));
    variables.SetMember(u"ratio", V(0.5));
    variables.SetMember(u"shown", V(true));
    // The nested object gives the tests a second level: a path to write through, box.inner, and
    // something a copy must not share with its original.
    V* nested = V::NewObject(nullptr);
    V nestedRef(nested);
    nested->SetMember(u"inner", V(int32_t(1)));
    variables.SetMember(u"box", nestedRef);
    // Each data object is made with new and handed to the action, and the tests do not delete any
    // of them afterwards.
    auto* transform = new VQActionTransformData;
    transform->SetName(u"VQTransformActor");
    transform->SetContentName(u"VQTransformActor");
    transform->SetEase(u"In");
    transform->SetPivotX(4);
    action->AddActionData(transform);
    auto* sound = new VQActionSoundData;
    sound->SetContentName(u"Sound");
    sound->SetSoundName(u"Click");
    action->AddActionData(sound);
    auto* text = new VQActionTextFieldData;
    text->SetName(u"mTitle");
    text->SetContentName(u"Title");
    VQRenderActionTextFormatBlockList runs;
    runs.text = u"Hi";
    // The end of a format block lies behind its last character, so 2 covers both letters of "Hi".
    runs.AddBlock()->end = 2;
    text->SetTextFormat(runs);
    action->AddActionData(text);
    auto* media = new VQActionGeneralData;
    media->SetName(u"mPicture");
    media->SetContentName(u"Picture");
    media->SetMedia(u"Photo");
    action->AddActionData(media);
    return action;
}

// The caller owns the action it gets, which the tests put straight into a unique_ptr.
PA* LoadAction(const Bytes& bytes) { return LoadObject<PA>(bytes); }

// SerializeCompact is called on the action itself, for writing and for reading, and the archive
// decides the direction. Reading the compact form back therefore needs an existing action to fill,
// unlike the full form, where the archive creates the object.
Bytes StoreCompact(PA* action) {
    return Store([&](VQArchive& a) { action->SerializeCompact(a); });
}

// A script value of a 32-bit number without members, as the archive writes it.
ByteBuilder& IntValue(ByteBuilder& b, int32_t n) { return b.U32(1).S32(6).U32(uint32_t(n)).U32(0).S32(0); }
// The characters stand where a number has its two payload words; the last 0 is again the count of
// members.
ByteBuilder& TextValue(ByteBuilder& b, const char16_t* s) { return b.U32(1).S32(2).Text(s).S32(0); }

// The full form of a small action, field by field; the variables hold count = 3.
Bytes HandWrittenAction(uint32_t version, int32_t predecessorActionId, int32_t predecessorActorId, int32_t alpha,
                        const Bytes& variables = {}) {
    VQRenderPlaceObject placement = SamplePlacement();
    // The flag is set by hand so that the stored placement carries the color transform, in which
    // the alpha travels.
    placement.SetPlaceFlags(placement.GetPlaceFlags() | VQRenderPlaceObject::flagHasColorTransform);
    VQRenderColorTransform transform;
    // The multiplier counts in percent, and the action takes its initial alpha from it: 40 reads
    // back as 40.
    transform.alphaMult = alpha;
    transform.UpdateIdentityFlag();
    placement.SetColorTransform(transform);
    ByteBuilder body;
    // Among these fields are the duration 800, the action id 9, the own start time 100 and the
    // function name. The next line goes on with the predecessor's action id, the target path, the
    // symbol and the actor id 5. The order is the format, so a field moved here shifts all that
    // follow.
    body.U32(version).Named(u"Step").U32(0).S32(800).S32(9).S32(100).Text(u"").Text(u"VQTransformActor");
    body.S32(predecessorActionId).Text(u"VQA5").Text(u"Logo").S32(5);
    body.Append(StoreObject(&placement));
    // Given bytes replace the whole variables value, its header included, so a caller must write
    // the type 20 object and its member count itself.
    if (variables.empty()) {
        // An object value of type 20 with an empty payload and one member; the member follows as
        // its name, written as a text value, and then its own value.
        body.U32(1).S32(20).U32(0).U32(0).S32(1);
        TextValue(body, u"count");
        IntValue(body, 3);
    } else {
        body.Append(variables);
    }
    body.U32(1).U16(0);  // an empty data list
    // A record of version 1 ends before this field, so the predecessorActorId a caller passes has
    // no effect there.
    if (version >= 2) body.S32(predecessorActorId);
    return ByteBuilder().Tagged(1103, body.bytes).bytes;
}

}  // namespace

// ---- stored forms ----

TEST(PointActionStoredForm, FullAndCompactFormsSaveLoadAndSaveAgainByteIdentical) {
    auto action = SampleAction();
    const Bytes full = StoreObject(action.get());
    std::unique_ptr<PA> loaded(LoadAction(full));
    ASSERT_NE(loaded, nullptr);
    // Equal bytes show that reading lost nothing that was stored. A field left out by both
    // directions would pass this comparison too, so the getters below check some values directly.
    EXPECT_EQ(StoreObject(loaded.get()), full);
    EXPECT_EQ(loaded->GetActionDataList().GetCount(), 4);
    EXPECT_EQ(loaded->GetCaption(), u"Enter");
    EXPECT_EQ(loaded->GetPredecessorActorId(), 6);
    // The kind comes from the function name VQAddActor; the sample does not set one.
    EXPECT_EQ(loaded->GetKind(), PA::kKindAddActor);
    EXPECT_EQ(loaded->GetInitialAlpha(), 60);

    const Bytes compact = StoreCompact(action.get());
    PA fromCompact;
    // The action read into is new, so whatever it stores afterwards can only have come from the
    // compact bytes.
    Load(compact, [&](VQArchive& a) { fromCompact.SerializeCompact(a); });
    EXPECT_EQ(StoreCompact(&fromCompact), compact);
    EXPECT_EQ(fromCompact.GetCaption(), u"");  // the compact form has no caption
    EXPECT_EQ(fromCompact.GetPredecessorActionId(), 41);

    // A copy and a clone store what the original stores, with data of their own.
    std::unique_ptr<PA> copy(action->Clone());
    // The clone is compared through its stored form, which takes in variables and data without
    // naming each field.
    EXPECT_EQ(StoreObject(copy.get()), full);
    EXPECT_NE(copy->GetActionDataList().GetHead(), action->GetActionDataList().GetHead());
    // The copy's variables are its own, nested objects included.
    ASSERT_TRUE(copy->SetVariable(VQString(u"box.inner"), V(int32_t(5))));
    // SetVariable takes a dotted path, while GetMember is asked for one level at a time. The clone
    // now holds 5 in box.inner, and the original must still hold 1.
    V box, inner;
    action->GetVariables().GetMember(u"box", box);
    box.GetMember(u"inner", inner);
    EXPECT_EQ(inner.GetInteger(), 1);
    // The clone's reference is given back with Release, so the unique_ptr has to let go right
    // after, or it would delete the same action again.
    copy->Release();
    (void)copy.release();
}

// A position or matrix given to a new action (whose placement has no matrix yet) is
// kept by both stored forms.
TEST(PointActionStoredForm, APositionGivenToANewActionIsSaved) {
    struct Case {
        const char* name;
        std::function<void(PA&)> edit;
        VQRenderMatrix expected;
    };
    // A position changes only the translation, so the expected matrix is a default one with tx and
    // ty filled in.
    VQRenderMatrix moved;
    moved.tx = 2400;
    moved.ty = -600;
    // Shifting by 16 makes whole scales in fixed point: 2 across and 3 down, with the translation
    // (100, 200).
    VQRenderMatrix scaled(2 << 16, 0, 0, 3 << 16, 100, 200);
    const Case cases[] = {
        {"position", [](PA& a) { a.SetPosition(2400, -600); }, moved},
        {"matrix", [&](PA& a) { a.SetPlacement(scaled); }, scaled},
    };
    // Each edit is made on a fresh action, since one that already had a matrix would not show
    // whether the edit makes it count as present.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PA action;
        c.edit(action);
        std::unique_ptr<PA> loaded(LoadAction(StoreObject(&action)));
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(loaded->GetPlacement().GetMatrix() == c.expected);
        PA fromCompact;
        Load(StoreCompact(&action), [&](VQArchive& a) { fromCompact.SerializeCompact(a); });
        EXPECT_TRUE(fromCompact.GetPlacement().GetMatrix() == c.expected);
    }
}

TEST(PointActionStoredForm, AHandWrittenRecordReadsAndIsWrittenBackAsItWas) {
    const Bytes record = HandWrittenAction(2, 3, 4, 80);
    std::unique_ptr<PA> action(LoadAction(record));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetName(), u"Step");
    EXPECT_EQ(action->GetDuration(), 800);
    EXPECT_EQ(action->GetActionId(), 9);
    EXPECT_EQ(action->GetOwnStartTime(), 100);
    EXPECT_EQ(action->GetActionName(), u"VQTransformActor");
    EXPECT_EQ(action->GetKind(), PA::kKindTransformActor);
    EXPECT_EQ(action->GetTargetPath(), u"VQA5");
    EXPECT_EQ(action->GetSymbolName(), u"Logo");
    EXPECT_EQ(action->GetActorId(), 5);
    // Depth and matrix have no fields of their own in the record. Both come out of the stored
    // placement, which SamplePlacement made with depth 3 and tx 400.
    EXPECT_EQ(action->GetDepth(), 3);
    EXPECT_EQ(action->GetPlacement().GetMatrix().tx, 400);
    EXPECT_EQ(action->GetPredecessorActionId(), 3);
    EXPECT_EQ(action->GetPredecessorActorId(), 4);
    V count;
    ASSERT_TRUE(action->GetVariables().GetMember(u"count", count));
    EXPECT_EQ(count.GetInteger(), 3);
    // The bytes can match because the record is of version 2, the version that is written; a
    // record of version 1 would come back longer by the predecessor's actor id.
    EXPECT_EQ(StoreObject(action.get()), record);
}

TEST(PointActionStoredForm, VersionOneTakesItsActorAsPredecessorActorAndAlphaIsCapped) {
    // The 0 is not written for version 1. With no such field to read, the action takes its own
    // actor, 5, as the predecessor's actor.
    std::unique_ptr<PA> first(LoadAction(HandWrittenAction(1, 3, 0, 150)));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPredecessorActorId(), 5);
    // The stored 150 percent is brought down to 100 while reading, and the placement keeps its
    // color transform flag even at that full alpha.
    EXPECT_EQ(first->GetInitialAlpha(), 100);
    EXPECT_TRUE(first->GetPlacement().HasFlag(VQRenderPlaceObject::flagHasColorTransform));
    std::unique_ptr<PA> second(LoadAction(HandWrittenAction(2, 3, 11, 40)));
    EXPECT_EQ(second->GetPredecessorActorId(), 11);
    EXPECT_EQ(second->GetInitialAlpha(), 40);
}

TEST(PointActionStoredForm, BadRecordsGiveTheArchiveError) {
    // The result is deleted at once, so a record that does read leaves nothing behind. LoadCause
    // then gives -1, the sign that no archive exception was thrown.
    auto readOne = [](VQArchive& a) { delete a.ReadObject(VQ_RUNTIME_CLASS(PA)); };
    // Versions 1 and 2 can be read; the numbers just above and just below that range must give
    // badSchema, not a guess at the layout.
    EXPECT_EQ(LoadCause(HandWrittenAction(3, -1, -1, 100), readOne), VQArchiveException::badSchema);
    EXPECT_EQ(LoadCause(HandWrittenAction(0, -1, -1, 100), readOne), VQArchiveException::badSchema);
    // An action that waits for itself (same action id and actor) would never start.
    EXPECT_EQ(LoadCause(HandWrittenAction(2, 9, 5, 100), readOne), VQArchiveException::badFormat);
    // A version 1 record does not name the predecessor's actor, but the own actor 5 is filled in,
    // and action 9 of actor 5 then waits for itself. The check for self-waiting must therefore run
    // after that default is set.
    EXPECT_EQ(LoadCause(HandWrittenAction(1, 9, 0, 100), readOne), VQArchiveException::badFormat);
    EXPECT_EQ(LoadCause(HandWrittenAction(2, 9, 6, 100), readOne), -1);  // another actor's action 9
    // Variables announcing more members than there are bytes end with the data.
    ByteBuilder many;
    many.U32(1).S32(20).U32(0).U32(0).S32(0x7FFFFFFF);
    EXPECT_EQ(LoadCause(HandWrittenAction(2, -1, -1, 100, many.bytes), readOne), VQArchiveException::endOfFile);
}

// Stored variables once read a function or native object as undefined without a word;
// a document holding them is damaged or forged and is refused.
TEST(PointActionStoredForm, VariablesHoldingPointerTypesAreRefused) {
    auto readOne = [](VQArchive& a) { delete a.ReadObject(VQ_RUNTIME_CLASS(PA)); };
    // Each type number is tried twice, once as the direct value of a member and once behind a
    // reference, because the two are stored differently.
    for (int32_t type : {14, 18, 19, 31, 32, 10, 26, 9, 99}) {
        SCOPED_TRACE(type);
        // A member whose value is of that type, its payload a forged address.
        ByteBuilder variables;
        variables.U32(1).S32(20).U32(0).U32(0).S32(1);
        TextValue(variables, u"f");
        // The payload is written low word first, so the two halves form the 64-bit number
        // 0x7FFFDEADBEEF.
        variables.U32(1).S32(type).U32(0xDEADBEEF).U32(0x7FFF).S32(0);
        EXPECT_EQ(LoadCause(HandWrittenAction(2, -1, -1, 100, variables.bytes), readOne), VQArchiveException::badFormat);
        // The same type behind a reference.
        ByteBuilder referenced;
        referenced.U32(1).S32(20).U32(0).U32(0).S32(1);
        TextValue(referenced, u"f");
        // Type 21 is the reference: it names the type it refers to, then holds a complete value of
        // that type with its own payload and member count, and ends with a member count of its
        // own.
        referenced.U32(1).S32(21).S32(type).U32(1).S32(type).U32(0x1234).U32(0).S32(0).S32(0);
        if (type != 9) {  // a reference to an array is a stored array
            EXPECT_EQ(LoadCause(HandWrittenAction(2, -1, -1, 100, referenced.bytes), readOne),
                      VQArchiveException::badFormat);
        }
    }
    // Plain values and objects still read.
    ByteBuilder plain;
    plain.U32(1).S32(20).U32(0).U32(0).S32(2);
    TextValue(plain, u"a");
    plain.U32(1).S32(0).U32(0).U32(0).S32(0);  // undefined
    TextValue(plain, u"b");
    plain.U32(1).S32(1).U32(0).U32(0).S32(0);  // null
    // Both values carry the same zero payload and read without an exception, so it is the type
    // that decides about a refusal.
    EXPECT_EQ(LoadCause(HandWrittenAction(2, -1, -1, 100, plain.bytes), readOne), -1);
}

TEST(PointActionStoredForm, EveryCutOfAStoredActionIsAnArchiveError) {
    auto action = SampleAction();
    const Bytes whole = StoreObject(action.get());
    // The loop starts with no bytes at all and stops one short of the full size, since the
    // complete record does read. Any archive cause is accepted, as a cut may fall inside any
    // field.
    for (size_t size = 0; size < whole.size(); ++size) {
        const Bytes cut(whole.begin(), whole.begin() + long(size));
        EXPECT_NE(LoadCause(cut, [](VQArchive& a) { delete a.ReadObject(VQ_RUNTIME_CLASS(PA)); }), -1)
            << "cut at " << size;
    }
}

// ---- kinds ----

TEST(PointActionKinds, NamesAndCaptionsGiveTheKinds) {
    // The built-in functions have caption ids of 800 plus the kind, so VQSoundPan with kind 23
    // gets 823. An action with a caption of its own gives 0, as it needs no default.
    struct Case {
        const char16_t* name;
        const char16_t* caption;
        int32_t kind;
        uint32_t captionId;
    };
    const Case cases[] = {
        {u"VQAddActor", u"", 1, 801},        {u"VQRemoveActor", u"", 2, 802},   {u"VQExchange", u"", 5, 805},
        {u"VQAddContent", u"", 6, 806},      {u"VQRemoveContent", u"", 7, 807}, {u"VQTransformActor", u"", 8, 808},
        {u"VQAddSound", u"", 20, 820},       {u"VQRemoveSound", u"", 21, 821},  {u"VQSoundVolume", u"", 22, 822},
        {u"VQSoundPan", u"", 23, 823},       {u"VQSoundTransform", u"", 24, 824},
        {u"MyThemeEffect", u"", 0, 800},     {u"MyThemeEffect", u"Sparkle", 1000, 0},
        {u"vqaddactor", u"", 0, 800},  // names compare exactly
        {u"VQAddActor", u"My caption", 1, 0},
    };
    for (const Case& c : cases) {
        PA action(1, 1, VQString(c.name), c.caption, nullptr);
        EXPECT_EQ(action.GetKind(), c.kind) << VQString(c.name).ToUtf8();
        EXPECT_EQ(action.GetDefaultCaptionId(), c.captionId) << VQString(c.name).ToUtf8();
    }
    // The name alone gives kind 0. The caption set afterwards makes the action theme-defined, so
    // SetCaption has to bring the kind up to date as the constructor does.
    PA themed(1, 1, VQString(u"MyThemeEffect"), nullptr, nullptr);
    themed.SetCaption(VQString(u"Sparkle"));
    EXPECT_EQ(themed.GetKind(), PA::kKindThemeDefined);
    // The name alone makes this a sound action; no sound data has been added.
    PA pan(4, 1, VQString(u"VQSoundPan"), nullptr, nullptr);
    EXPECT_TRUE(pan.IsSoundAction());
    EXPECT_FALSE(PA(4, 1, VQString(u"VQAddActor"), nullptr, nullptr).IsSoundAction());
}

// ---- timing ----

TEST(PointActionTiming, StartTimeWaitsForThePredecessorChain) {
    PA first(1, 1, VQString(u"VQAddActor"), nullptr, nullptr);
    PA second(2, 2, VQString(u"VQAddActor"), nullptr, nullptr);
    PA third(3, 3, VQString(u"VQAddActor"), nullptr, nullptr);
    first.SetStartTime(2000);
    second.SetStartTime(500);
    third.SetStartTime(10);
    ASSERT_TRUE(second.SetPredecessor(&first));
    // The start is the later of the two times, not their sum: own 500 against the predecessor's
    // 2000 gives 2000.
    EXPECT_EQ(second.GetStartTime(), 2000u);
    first.SetStartTime(100);
    // A change of the predecessor shows at once without any call on the waiting action: now its
    // own 500 is later than 100.
    EXPECT_EQ(second.GetStartTime(), 500u);
    ASSERT_TRUE(third.SetPredecessor(&second));
    first.SetStartTime(3000);
    // The rule is applied along the whole chain: the second starts at the later of 500 and 3000,
    // and the third at the later of 10 and that.
    EXPECT_EQ(third.GetStartTime(), 3000u);
    // The dependency is followed through the chain as well: the third waits for the second, which
    // waits for actor 1. It does not run the other way.
    EXPECT_TRUE(third.DependsOnActor(1));
    EXPECT_FALSE(second.DependsOnActor(3));
    // Binding an action also writes its ids, which are what the stored form keeps of the link.
    EXPECT_EQ(third.GetPredecessorActionId(), 2);
    EXPECT_EQ(third.GetPredecessorActorId(), 2);

    // Ids without a bound predecessor: the own start time.
    PA unbound(4, 4, VQString(u"VQAddActor"), nullptr, nullptr);
    unbound.SetStartTime(70);
    unbound.SetPredecessorIds(1, 1);
    EXPECT_EQ(unbound.GetStartTime(), 70u);

    // Null unbinds and always succeeds here; the ids go back to -1, so no trace of the old
    // predecessor would be stored.
    ASSERT_TRUE(second.SetPredecessor(nullptr));
    EXPECT_EQ(second.GetPredecessorActionId(), -1);
    EXPECT_EQ(second.GetPredecessorActorId(), -1);
}

// A negative start read from a file is time 0. Without the mend it read as 49 days: the
// action never played, and the scene's end time and the timeline's bar went with it.
TEST(PointActionTiming, ANegativeOwnStartStartsAtZero) {
    PA first(1, 1, VQString(u"VQAddActor"), nullptr, nullptr);
    PA second(2, 2, VQString(u"VQAddActor"), nullptr, nullptr);
    // Start times are read unsigned, where -500 would be 4294966796 milliseconds, a little under
    // 50 days.
    first.SetStartTime(-500);
    EXPECT_EQ(first.GetStartTime(), 0u);
    // The own start time keeps its raw value; only the computed start is held at 0.
    EXPECT_EQ(first.GetOwnStartTime(), -500);
    second.SetStartTime(INT32_MIN);
    ASSERT_TRUE(second.SetPredecessor(&first));
    EXPECT_EQ(second.GetStartTime(), 0u);
    first.SetStartTime(300);
    // The later of 0 and 300. Had the unsigned reading of INT32_MIN been compared, it would have
    // won over 300.
    EXPECT_EQ(second.GetStartTime(), 300u);
}

TEST(PointActionTiming, APredecessorThatWouldCloseACycleIsRefused) {
    PA a(1, 1, VQString(u"VQAddActor"), nullptr, nullptr);
    PA b(2, 2, VQString(u"VQAddActor"), nullptr, nullptr);
    PA c(3, 3, VQString(u"VQAddActor"), nullptr, nullptr);
    // Waiting for itself is the shortest cycle and is refused like the longer one below.
    EXPECT_FALSE(a.SetPredecessor(&a));
    ASSERT_TRUE(b.SetPredecessor(&a));
    ASSERT_TRUE(c.SetPredecessor(&b));
    // c waits for b and b for a, so the search has to walk c's whole chain before it meets a. The
    // refusal must leave a as it was, without a predecessor or ids.
    EXPECT_FALSE(a.SetPredecessor(&c));
    EXPECT_EQ(a.GetPredecessor(), nullptr);
    EXPECT_EQ(a.GetPredecessorActionId(), -1);
    EXPECT_EQ(c.GetStartTime(), 0u);  // ends, no hang
}

// ---- actors ----

TEST(PointActionActors, ReassignAndRemapRenameWholePathParts) {
    PA action(3, 1, VQString(u"VQAddActor"), nullptr, nullptr);
    // VQA31 begins with the same letters as VQA3 and has to stay. A plain text replacement would
    // turn it into VQA121.
    action.SetTargetPath(u"VQA3.VQA31.VQA3");
    action.ReassignActor(12, 9);
    EXPECT_EQ(action.GetTargetPath(), u"VQA12.VQA31.VQA12");
    EXPECT_EQ(action.GetActorId(), 12);
    EXPECT_EQ(action.GetDepth(), 9);

    // Sound actions name their actors with the prefix VQSA, so the renaming depends on what kind
    // of action this is.
    PA sound(5, 2, VQString(u"VQAddSound"), nullptr, nullptr);
    sound.SetTargetPath(u"VQSA5");
    sound.ReassignActor(6, 1);
    EXPECT_EQ(sound.GetTargetPath(), u"VQSA6");

    // Remapping: an unmapped actor takes the next id; a mapped predecessor actor follows.
    PA remapped(3, 4, VQString(u"VQTransformActor"), nullptr, nullptr);
    remapped.SetTargetPath(u"VQA3");
    remapped.SetDepth(4);
    remapped.SetPredecessorIds(2, 8);
    // The counter is passed by reference: the unmapped actor 3 takes 50, and the counter moves on
    // to 51.
    uint32_t nextId = 50;
    VQUndoMapDWORDToDWORD depths;
    VQMapDWordToDWord idMap;
    // The map goes from old to new ids. It is read for the predecessor's actor, 8 to 80, and also
    // gains the entry 3 to 50, which the sibling below then finds.
    idMap[8] = 80;
    remapped.RemapActorId(nextId, depths, idMap);
    EXPECT_EQ(remapped.GetActorId(), 50);
    EXPECT_EQ(nextId, 51u);
    EXPECT_EQ(remapped.GetTargetPath(), u"VQA50");
    EXPECT_EQ(remapped.GetPredecessorActorId(), 80);
    uint32_t depth = 0;
    // The depths are kept under the new actor id, so the lookup uses 50, not 3.
    ASSERT_TRUE(depths.Lookup(50, depth));
    EXPECT_EQ(depth, 4u);
    // A second action of the same actor takes the same new id.
    PA sibling(3, 5, VQString(u"VQRemoveActor"), nullptr, nullptr);
    sibling.RemapActorId(nextId, depths, idMap);
    EXPECT_EQ(sibling.GetActorId(), 50);
    EXPECT_EQ(nextId, 51u);

    VQUndoMapDWORDToDWORD order;
    // The depth is looked up by the action's actor, which is 50 since the remapping.
    order.SetAt(50, 17);
    sibling.ApplyActorDepth(order);
    EXPECT_EQ(sibling.GetDepth(), 17);
}

// ---- setters and undo ----

namespace {
// One edit for the undo test: the change code a listener must get, the call that makes the edit,
// and a reading as text, so that numbers, names and matrices can be compared in the same way.
struct ActionSetterCase {
    const char* name;
    int code;
    std::function<void(PA*)> set;
    std::function<std::string(PA*)> read;
};

// Two edges of the actor rectangle are read along with the matrix, because a move shifts both and
// an undo has to bring both back.
std::string Words(const PA* a) {
    const VQRenderMatrix& m = a->GetPlacement().GetMatrix();
    std::string s;
    for (int32_t v : {m.a, m.b, m.c, m.d, m.tx, m.ty, a->GetActorRect()[0], a->GetActorRect()[3]})
        s += std::to_string(v) + ",";
    return s;
}

// Every new value differs from the sample's, for instance alpha 25 against 60. An edit that
// changed nothing would have no change to undo.
std::vector<ActionSetterCase> ActionSetterCases() {
    return {
        {"position", 5201, [](PA* a) { a->SetPosition(-20, 99); }, [](PA* a) { return Words(a); }},
        {"offset", 5201, [](PA* a) { a->OffsetPositionPixels(2, -3); }, [](PA* a) { return Words(a); }},
        {"duration", 5202, [](PA* a) { a->SetDuration(3); }, [](PA* a) { return std::to_string(a->GetDuration()); }},
        {"start", 5203, [](PA* a) { a->SetStartTime(9); }, [](PA* a) { return std::to_string(a->GetOwnStartTime()); }},
        {"variable", 5207, [](PA* a) { a->SetVariable(VQString(u"title"), V(u"Bye")); },
         [](PA* a) {
             V v;
             a->GetVariables().GetMember(u"title", v);
             return v.ToText().ToUtf8();
         }},
        {"nested variable", 5207, [](PA* a) { a->SetVariable(VQString(u"box.inner"), V(2.5)); },
         [](PA* a) {
             V box, v;
             a->GetVariables().GetMember(u"box", box);
             box.GetMember(u"inner", v);
             return v.ToText().ToUtf8();
         }},
        {"placement", 5208, [](PA* a) { a->SetPlacement(VQRenderMatrix(1, 2, 3, 4, 5, 6)); },
         [](PA* a) { return Words(a); }},
        {"alpha", 5209, [](PA* a) { a->SetInitialAlpha(25); }, [](PA* a) { return std::to_string(a->GetInitialAlpha()); }},
        {"name", 100, [](PA* a) { a->SetName(u"Renamed"); }, [](PA* a) { return a->GetName().ToUtf8(); }},
    };
}

// The action becomes reference counted and belongs to the caller, who must call Release. Tests
// that record transactions clear the history before that. The rectangle is set because a move
// shifts only a known one.
PA* RecordableSample() {
    PA* action = SampleAction().release();
    action->SetActorRect(0, 0, 100, 200);
    action->SetRefCounted();
    action->AddRef();
    return action;
}
}  // namespace

using PointActionUndo = UndoTest;

TEST_F(PointActionUndo, EverySetterUndoesAndRedoesWithItsChangeCode) {
    for (const ActionSetterCase& c : ActionSetterCases()) {
        SCOPED_TRACE(c.name);
        PA* action = RecordableSample();
        RecordingListener listener;
        action->AddListener(&listener);
        const std::string before = c.read(action);
        // The stored bytes are kept beside the reading, since an undo could restore the value but
        // leave something else changed, such as a flag of the placement.
        const Bytes storedBefore = StoreObject(action);
        VQBeginUndoTransaction(u"Edit");
        c.set(action);
        VQEndUndoTransaction();
        const std::string after = c.read(action);
        EXPECT_NE(after, before);
        // Exactly one notification per edit, carrying the code of that setter.
        EXPECT_EQ(listener.Codes(), std::vector<int>{c.code});
        // Emptied so that the codes checked next come from the undo alone.
        listener.seen.clear();
        ASSERT_TRUE(VQUndoLastTransaction());
        EXPECT_EQ(c.read(action), before);
        EXPECT_EQ(StoreObject(action), storedBefore);
        ASSERT_FALSE(listener.Codes().empty());
        EXPECT_EQ(listener.Codes().front(), c.code);  // then the undo manager's own codes
        ASSERT_TRUE(VQRedoLastTransaction());
        EXPECT_EQ(c.read(action), after);
        // The listener is a local of this loop pass and must be off the action before it goes out
        // of scope.
        action->RemoveListener(&listener);
        history.Clear();
        action->Release();
    }
}

// A new action's placement has no matrix; a move or a matrix sets the flag that keeps it.
// Undone, the action is stored as it was. Without the mend the flag stayed, and the undone
// action was stored with an identity matrix it had never had.
TEST_F(PointActionUndo, AnUndoneMoveStoresANewActionAsBefore) {
    struct Case {
        const char* name;
        std::function<void(PA&)> edit;
    };
    const Case cases[] = {
        {"position", [](PA& a) { a.SetPosition(2400, -600); }},
        {"offset", [](PA& a) { a.OffsetPosition(-20, 0); }},
        {"matrix", [](PA& a) { a.SetPlacement(VQRenderMatrix(2 << 16, 0, 0, 3 << 16, 100, 200)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* action = new PA;
        action->SetRefCounted();
        action->AddRef();
        const Bytes before = StoreObject(action);
        VQBeginUndoTransaction(u"Move");
        c.edit(*action);
        VQEndUndoTransaction();
        const Bytes after = StoreObject(action);
        // Were the edit not visible in the stored form, the comparison after the undo would prove
        // nothing.
        EXPECT_NE(after, before);
        ASSERT_TRUE(VQUndoLastTransaction());
        EXPECT_EQ(StoreObject(action), before);
        ASSERT_TRUE(VQRedoLastTransaction());
        // The redo has to set the matrix flag again as well, not just the numbers.
        EXPECT_EQ(StoreObject(action), after);
        history.Clear();
        action->Release();
    }
}

TEST_F(PointActionUndo, PositionMovesTheKnownActorRectangle) {
    PA* action = RecordableSample();
    // The move is (+100, +60), so the left edge goes from 0 to 100, the top from 0 to 60 and the
    // right from 100 to 200.
    action->SetPosition(500, 0);  // from (400, -60)
    EXPECT_EQ(action->GetActorRect()[0], 100);
    EXPECT_EQ(action->GetActorRect()[1], 60);
    EXPECT_EQ(action->GetActorRect()[2], 200);
    PA unknown;
    unknown.SetPosition(20, 20);
    // Without a known rectangle there is nothing to shift, and the marker itself must not be moved
    // along with the position.
    EXPECT_EQ(unknown.GetActorRect()[0], PA::kNoRect);
    // Offsets stop at the ends of the range instead of wrapping.
    unknown.SetPosition(INT32_MAX - 10, INT32_MIN + 10);
    unknown.OffsetPositionPixels(1000, -1000);
    EXPECT_EQ(unknown.GetPlacement().GetMatrix().tx, INT32_MAX);
    EXPECT_EQ(unknown.GetPlacement().GetMatrix().ty, INT32_MIN);
    unknown.OffsetPosition(0, 0);
    EXPECT_EQ(unknown.GetPlacement().GetMatrix().tx, INT32_MAX);
    action->Release();
}

TEST_F(PointActionUndo, VariablesChangeOnlyAlongExistingPathsAndDatesKeepTheirObject) {
    PA* action = RecordableSample();
    // SetVariable does not create anything: neither a missing object on the way nor a missing last
    // member is added, and the answer is false.
    EXPECT_FALSE(action->SetVariable(VQString(u"missing.inner"), V(1.0)));
    EXPECT_FALSE(action->SetVariable(VQString(u"missing"), V(1.0)));
    EXPECT_FALSE(action->SetVariable(VQString(u"count"), V(int32_t(3))));  // unchanged

    VQRenderActionDate* date = VQGetActionHeap().Adopt(new VQRenderActionDate, nullptr);
    action->GetVariables().SetMember(u"when", V(date));
    const int64_t before = date->GetDateTime().GetValue();
    VQBeginUndoTransaction(u"Edit");
    // A number assigned to a date variable becomes the time of the existing date object. 86400000
    // is 24 x 60 x 60 x 1000, one day in milliseconds.
    EXPECT_TRUE(action->SetVariable(VQString(u"when"), V::FromInt64(before + 86400000)));
    VQEndUndoTransaction();
    V when;
    action->GetVariables().GetMember(u"when", when);
    // The variable must still hold the same object, so others that refer to it see the new time.
    // Undo and redo likewise change the time inside it.
    EXPECT_EQ(VQRenderActionDate::From(&when), date);
    EXPECT_EQ(date->GetDateTime().GetValue(), before + 86400000);
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(date->GetDateTime().GetValue(), before);
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_EQ(date->GetDateTime().GetValue(), before + 86400000);
    history.Clear();
    action->Release();
}

TEST_F(PointActionUndo, RandomEditsUndoToTheFirstBytesAndRedoToTheLast) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        // The seed is fixed and shown in the trace, so a failing run can be repeated.
        std::mt19937 rng(seed);
        // With two actions, one transaction can hold edits of both, and undo has to take them back
        // across objects.
        std::vector<PA*> actions = {RecordableSample(), RecordableSample()};
        auto storeAll = [&] {
            Bytes all;
            for (PA* a : actions) {
                Bytes one = StoreObject(a);
                all.insert(all.end(), one.begin(), one.end());
            }
            return all;
        };
        const Bytes start = storeAll();
        const int steps = 50;
        for (int step = 0; step < steps; ++step) {
            VQBeginUndoTransaction(u"Edit");
            // One to three edits go into each transaction, with n from -200 to 199, so negative
            // values reach the setters too.
            for (int e = 0, edits = 1 + int(rng() % 3); e < edits; ++e) {
                PA* a = actions[rng() % actions.size()];
                const int32_t n = int32_t(rng() % 400) - 200;
                switch (rng() % 9) {
                case 0: a->SetPosition(n, -n); break;
                case 1: a->OffsetPosition(n, 1); break;
                case 2: a->SetDuration(n); break;
                case 3: a->SetStartTime(n); break;
                case 4: a->SetVariable(VQString(u"count"), V(n)); break;
                // The first such edit turns box.inner from a number into a text, so undo must
                // restore the type along with the value.
                case 5: a->SetVariable(VQString(u"box.inner"), V(VQString::Formatted(u"v%d", n))); break;
                case 6: a->SetPlacement(VQRenderMatrix(n, 0, 1, n, n, 2)); break;
                // The bits of 100 are 64, 32 and 4, so the mask gives only 0 to 100 even for a
                // negative n: 50 gives 32 and -1 gives 100.
                case 7: a->SetInitialAlpha(n & 100); break;
                default: a->SetName(VQString::Formatted(u"n%d", n).c_str()); break;
                }
            }
            VQEndUndoTransaction();
        }
        const Bytes end = storeAll();
        // The answers of the single calls are not looked at; the bytes of both actions decide.
        for (int i = 0; i < steps; ++i) VQUndoLastTransaction();
        EXPECT_EQ(storeAll(), start);
        for (int i = 0; i < steps; ++i) VQRedoLastTransaction();
        EXPECT_EQ(storeAll(), end);
        history.Clear();
        for (PA* a : actions) a->Release();
        // The first failing seed ends the test, so its messages are not buried under those of
        // later seeds.
        if (HasFailure()) break;
    }
}

// ---- arguments ----

TEST(PointActionArguments, PrepareArgumentsBuildsTheThemeObject) {
    auto action = SampleAction();
    VQActionTextHandleTable table;
    // A member left from an earlier use; it has to be gone afterwards, since the arguments are
    // rebuilt and not added to.
    action->GetArguments().SetMember(u"stale", V(1.0));
    action->PrepareArguments(nullptr, true, &table);
    V& arguments = action->GetArguments();
    // The arguments value is itself a number, the action id 42, and carries the named members on
    // top of that.
    EXPECT_EQ(arguments.GetType(), kActionInt32);
    EXPECT_EQ(arguments.GetInteger(), 42);
    EXPECT_FALSE(arguments.FindOwnMember(u"stale"));
    struct Expected {
        const char16_t* name;
        V value;
    };
    // The members come from four sources: the action's ids, its variables, the preview flag passed
    // in, and the data objects, whose entries are named after their properties or after the data's
    // own name.
    const Expected expected[] = {
        {u"mActionID", V(int32_t(42))}, {u"mActorInstanceID", V(int32_t(7))}, {u"title", V(u"Welcome")},
        {u"count", V(int32_t(3))},      {u"VQPreview", V(true)},              {u"VQTransformEase", V(u"In")},
        {u"VQTransformPivotX", V(4.0)}, {u"VQSoundName", V(u"Click")},        {u"mPicture", V(u"Photo")},
    };
    for (const Expected& e : expected) {
        V value;
        ASSERT_TRUE(arguments.GetMember(e.name, value)) << VQString(e.name).ToUtf8();
        EXPECT_TRUE(ActionValuesEqual(value, e.value)) << VQString(e.name).ToUtf8();
    }
    V text;
    ASSERT_TRUE(arguments.GetMember(u"mTitle", text));
    // A text field is passed as a number, a handle into the table, instead of as its text; the
    // formatted text is found through the table.
    EXPECT_NE(table.Lookup(uint32_t(text.Dereference()->GetInteger())), nullptr);

    // The variables themselves are untouched, also by a theme that writes into a nested
    // object of the arguments.
    EXPECT_FALSE(action->GetVariables().FindOwnMember(u"mActionID"));
    V box, inner;
    ASSERT_TRUE(arguments.GetMember(u"box", box));
    // The write goes into the box of the arguments. A shared object would let it reach the
    // variables, and from there the next stored form.
    box.SetMember(u"inner", V(u"changed by the theme"));
    ASSERT_TRUE(action->GetVariables().GetMember(u"box", box));
    ASSERT_TRUE(box.GetMember(u"inner", inner));
    EXPECT_EQ(inner.GetInteger(), 1);
    // The same object is prepared again with the other flag, and the reference taken above still
    // shows it.
    action->PrepareArguments(nullptr, false, &table);
    V preview;
    arguments.GetMember(u"VQPreview", preview);
    EXPECT_FALSE(preview.GetBoolean());
}

TEST(PointActionArguments, StoreClipTransformCopiesTheClipsProperties) {
    auto action = SampleAction();
    // A plain object with the property names of a movie clip is enough, as the transform is read
    // by name.
    V clip;
    clip.SetPlainObject();
    clip.SetMember(u"_x", V(10.0));
    clip.SetMember(u"_y", V(20.0));
    clip.SetMember(u"_xscale", V(50.0));
    clip.SetMember(u"_yscale", V(75.0));
    clip.SetMember(u"_rotation", V(-45.0));
    // The properties are gathered into one object, which is placed in the arguments under the
    // given name.
    action->StoreClipTransform(u"mStart", clip);
    V start, rotation;
    ASSERT_TRUE(action->GetArguments().GetMember(u"mStart", start));
    ASSERT_TRUE(start.GetMember(u"_rotation", rotation));
    EXPECT_EQ(rotation.ToNumber(), -45);
}

TEST(PointActionNames, CollectNamesTakesTheActionsVariablesAndData) {
    auto action = SampleAction();
    VQMapStringToDWord pool;
    action->CollectNames(pool);
    // The start value differs from the expected index, so the check below shows that the lookup
    // wrote it.
    uint32_t index = 99;
    ASSERT_TRUE(pool.Lookup(VQString(u"VQAddActor"), index));
    // The function name is the first string collected, and indices count from 0 in the order of
    // entry.
    EXPECT_EQ(index, 0u);
    // The pool must hold more than the values set: property names of the data objects belong to it
    // too, even for properties the sample leaves alone, such as VQTransformPivotY.
    for (const char16_t* name : {u"Logo", u"VQA7", u"mActionID", u"mActorInstanceID", u"title", u"Welcome", u"box",
                                 u"VQTransformPivotY", u"VQSoundLoops", u"mText", u"VQMediaYMax", u"Photo"})
        EXPECT_TRUE(pool.Lookup(VQString(name), index)) << VQString(name).ToUtf8();
    const int count = pool.GetCount();
    // Collecting again finds every string present and adds none, so several actions can share one
    // pool.
    action->CollectNames(pool);
    EXPECT_EQ(pool.GetCount(), count);
}

TEST(PointActionPublishing, MarksItsSymbolAndItsDataDefinitions) {
    auto* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    auto* font = new VQRenderFontDef(7, dictionary);
    // The test takes no reference of its own to the font and releases only the dictionary at the
    // end.
    font->SetRefCounted();
    dictionary->SetDefinition(7, font);
    // This links the sample's symbol to the font: the name "Logo" leads to id 7, and the
    // definition under that id gets marked.
    dictionary->SetExportName(u"Logo", 7);
    auto action = SampleAction();
    action->MarkUsedDefinitions(dictionary, nullptr);
    EXPECT_TRUE(font->IsMarked());
    // The media data's "Photo" is missing: the document keeps it.
    auto* media = static_cast<VQActionGeneralData*>(action->FindActionData(u"Picture"));
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->GetMedia(), u"Photo");
    EXPECT_TRUE(action->ContainsActionData(media));
    EXPECT_EQ(action->FindActionData(u"Nothing"), nullptr);
    dictionary->Release();
}

// Damaged records read as an archive error or as some action, never as a crash: bytes of
// a stored action with every kind of data are changed at random.
TEST(PointActionStoredForm, RandomlyDamagedRecordsNeverCrash) {
    auto action = SampleAction();
    const Bytes whole = StoreObject(action.get());
    // A fixed seed makes the same 1500 damaged records on every run.
    std::mt19937 rng(7);
    int refused = 0, read = 0;
    for (int round = 0; round < 1500; ++round) {
        Bytes damaged = whole;
        // One to four bytes are overwritten and the length stays the same, so this reaches wrong
        // values inside a record, where the test of the cuts covers missing ones.
        for (int i = 0, n = 1 + int(rng() % 4); i < n; ++i) damaged[rng() % damaged.size()] = uint8_t(rng());
        try {
            std::unique_ptr<PA> loaded;
            // The pointer is set only once reading has finished, so after an exception it is still
            // null and nothing is deleted twice.
            Load(damaged, [&](VQArchive& a) { loaded.reset(static_cast<PA*>(a.ReadObject(VQ_RUNTIME_CLASS(PA)))); });
            if (loaded) {
                // A record can read well and still hold odd values, so the action is also stored,
                // prepared for a theme and asked for its start time.
                StoreObject(loaded.get());
                loaded->PrepareArguments(nullptr, false);
                (void)loaded->GetStartTime();
            }
            ++read;
        } catch (const VQArchiveException&) {
            ++refused;
        }
    }
    // Both outcomes have to occur. If every record were refused, the calls on a loaded action
    // would not have run at all.
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);
}
