// The action data kinds (transform, sound, text field, general media): stored forms both
// ways, setters with their clamps, undo and change codes, the members each puts into an
// action's arguments object, the names it adds to a constant pool, and the definitions
// it marks for publishing.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/collections/VQMap.h"
#include "foundation/tests/undo_test_support.h"
#include "presentation/data/VQActionDataList.h"
#include "presentation/data/VQActionDataStrings.h"
#include "presentation/data/VQActionGeneralData.h"
#include "presentation/data/VQActionSoundData.h"
#include "presentation/data/VQActionTextFieldData.h"
#include "presentation/data/VQActionTextHandleTable.h"
#include "presentation/data/VQActionTransformData.h"
#include "presentation/tests/action_test_support.h"
#include "script/value/VQRenderActionObject.h"
#include "script/value/VQRenderActionVariable.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/text/VQRenderFontDef.h"

using namespace action_test;

namespace {

using TF = VQRenderActionTextFormat;
using V = VQRenderActionObject;

// Builds two adjoining runs over the eleven characters of the default text: characters 0 to 5 with
// a font, bold and an alignment, characters 5 to 11 with a url and no font. The bounds are fixed
// numbers, not worked out from the text argument, so a different text gets the same 0-5 and 5-11.
// Tests further down count on the front run carrying the font name and on the back run having
// none.
VQRenderActionTextFormatBlockList SampleRuns(const char16_t* text = u"Hello world") {
    VQRenderActionTextFormatBlockList runs;
    runs.text = text;
    runs.background = true;
    runs.backgroundColor = 0x112233FF;
    // The first run is filled completely before the second AddBlock, so nothing here depends on an
    // earlier block pointer staying valid when the list grows.
    VQRenderActionTextFormatBlock* first = runs.AddBlock();
    first->begin = 0;
    first->end = 5;
    first->format.SetProperty(TF::kFont, V(u"Arial"));
    first->format.SetProperty(TF::kBold, V(true));
    first->format.SetProperty(TF::kAlign, V(u"center"));
    VQRenderActionTextFormatBlock* second = runs.AddBlock();
    second->begin = 5;
    second->end = 11;
    second->format.SetProperty(TF::kUrl, V(u"http://example.org/"));
    return runs;
}

std::unique_ptr<VQActionTransformData> SampleTransform() {
    auto data = std::make_unique<VQActionTransformData>();
    data->SetName(u"VQTransformActor");
    data->SetContentName(u"Transform 1");
    data->SetFlags(0x1);
    data->SetOpacity(0.25);
    data->SetEase(u"Out");
    data->SetEquation(u"Elastic");
    data->SetPivotX(12.5);
    data->SetPivotY(-3);
    data->SetRotation(45);
    data->SetScaleX(1.5);
    data->SetScaleY(0.5);
    data->SetDuration(750);
    data->SetParameterA(2.25);
    data->SetParameterB(-1);
    data->SetX(100);
    data->SetY(-20.5);
    return data;
}

// The loop flag is off so that the loop count of 3 is what counts. With the flag on, the arguments
// object receives 2147483647 as its loop count instead, as the sound arguments test shows.
std::unique_ptr<VQActionSoundData> SampleSound() {
    auto data = std::make_unique<VQActionSoundData>();
    data->SetName(u"VQSound");
    data->SetContentName(u"Sound 1");
    data->SetSoundName(u"Click");
    data->SetBalance(-40);
    data->SetEffectDuration(1500);
    data->SetLoops(3);
    data->SetLoopFlag(false);
    data->SetVolume(80);
    return data;
}

// The field id 4 differs from -1, the value a record without a stored field id reads back with.
// The content name "Title" matters too: the list test gives a second data the same name.
std::unique_ptr<VQActionTextFieldData> SampleText() {
    auto data = std::make_unique<VQActionTextFieldData>();
    data->SetName(u"mTitle");
    data->SetContentName(u"Title");
    data->SetTextFormat(SampleRuns());
    data->SetFieldId(4);
    return data;
}

// SetBounds takes xmin, ymin, xmax, ymax, while the stored rectangle has the order xmin, xmax,
// ymin, ymax. The numbers are multiples of 20, so they come out whole when the arguments are
// filled.
std::unique_ptr<VQActionGeneralData> SampleMedia() {
    auto data = std::make_unique<VQActionGeneralData>();
    data->SetName(u"mPicture");
    data->SetContentName(u"Picture");
    data->SetMedia(u"Photo");
    data->SetBounds(-200, 40, 2200, 1640);
    return data;
}

// Pairs a filled object of the four kinds with a default-constructed one, so the loops over this
// list also run through objects on which no setter was called.
std::vector<std::unique_ptr<VQActionData>> AllSamples() {
    std::vector<std::unique_ptr<VQActionData>> all;
    all.push_back(SampleTransform());
    all.push_back(SampleSound());
    all.push_back(SampleText());
    all.push_back(SampleMedia());
    all.push_back(std::make_unique<VQActionTransformData>());
    all.push_back(std::make_unique<VQActionSoundData>());
    all.push_back(std::make_unique<VQActionTextFieldData>());
    all.push_back(std::make_unique<VQActionGeneralData>());
    return all;
}

// The action data form of the base, as written by hand.
ByteBuilder& DataBase(ByteBuilder& b, const char16_t* name, const char16_t* content, uint32_t flags) {
    // The leading 2 is the version of the base part alone and is independent of the version the
    // derived class writes before it. Version 1 of the base ends after the content name; version 2
    // adds the flags.
    return b.U32(2).Named(name).Text(content).U32(flags);
}

}  // namespace

// ---- stored forms ----

TEST(ActionDataStoredForm, EveryKindSavesLoadsAndSavesAgainByteIdentical) {
    for (auto& data : AllSamples()) {
        SCOPED_TRACE(data->GetRuntimeClass()->className);
        const Bytes first = StoreObject(data.get());
        // The record is read as the base class, so the concrete class has to come from the class
        // id in the tag. The class comparison below checks that.
        std::unique_ptr<VQActionData> loaded(LoadObject<VQActionData>(first));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetRuntimeClass(), data->GetRuntimeClass());
        // Equal bytes alone would not reveal a field that the writer leaves out, because it would
        // be absent from both stores. The getters and the arguments comparison below cover that
        // case.
        EXPECT_EQ(StoreObject(loaded.get()), first);
        EXPECT_EQ(loaded->GetContentName(), data->GetContentName());
        EXPECT_EQ(loaded->GetName(), data->GetName());
        EXPECT_EQ(loaded->GetFlags(), data->GetFlags());
        // What the theme receives is the same before and after (every field came back).
        VQActionTextHandleTable table;
        // Both arguments objects start as plain numbers and collect members on top. The original
        // and the loaded data share one handle table, so a text data and its loaded twin get
        // different handles, and the loop below cannot compare those by value.
        V before(int32_t(1)), after(int32_t(1));
        data->ApplyToArguments(before, nullptr, &table);
        loaded->ApplyToArguments(after, nullptr, &table);
        // Walks the members of the original's object and looks them up in the other by name, so
        // the order of members does not matter. A member present only in the loaded one's object
        // would not be noticed here.
        for (VQRenderActionVariable* m = before.GetFirstMember(); m; m = m->m_next) {
            V other;
            ASSERT_TRUE(after.GetMember(m->m_name, other)) << m->m_name.ToText().ToUtf8();
            if (m->m_value.IsReference()) continue;  // a text handle: one per data
            EXPECT_TRUE(ActionValuesEqual(m->m_value, other)) << m->m_name.ToText().ToUtf8();
        }
        // A clone stores the same bytes.
        std::unique_ptr<VQActionData> clone(data->Clone());
        // Clone can return null, as it does for a plain VQActionData in the list test, so the
        // result is checked before it is stored.
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(StoreObject(clone.get()), first);
    }
}

// Without the second transform version, ease, equation, pivots and parameters came back
// as their defaults after every save.
TEST(ActionDataStoredForm, TransformDataIsWrittenWithEveryField) {
    // Compares against a record put together by hand, so a mistake made alike by the writer and
    // the reader cannot cancel itself out as it could in a pure round trip.
    auto data = SampleTransform();
    ByteBuilder body;
    // Three versions are nested here: 2 for the transform, 2 for the base part that DataBase
    // writes, and 1 for the named object inside that.
    body.U32(2);
    DataBase(body, u"VQTransformActor", u"Transform 1", 1);
    // Order of the fields: opacity, ease, equation, pivot x, pivot y, rotation, scale x, scale y,
    // then on the next line duration, parameter a, parameter b, x and y. The duration is a 32-bit
    // count between the doubles, so moving it shifts whatever follows.
    body.Double(0.25).Text(u"Out").Text(u"Elastic").Double(12.5).Double(-3).Double(45).Double(1.5).Double(0.5);
    body.U32(750).Double(2.25).Double(-1).Double(100).Double(-20.5);
    ByteBuilder record;
    record.Tagged(1126, body.bytes);
    EXPECT_EQ(StoreObject(data.get()), record.bytes);

    // Loads the handwritten record, not the stored bytes, which ties the reader to the same layout
    // on its own.
    std::unique_ptr<VQActionTransformData> loaded(LoadObject<VQActionTransformData>(record.bytes));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetEase(), u"Out");
    EXPECT_EQ(loaded->GetEquation(), u"Elastic");
    EXPECT_EQ(loaded->GetPivotX(), 12.5);
    EXPECT_EQ(loaded->GetPivotY(), -3);
    EXPECT_EQ(loaded->GetParameterA(), 2.25);
    EXPECT_EQ(loaded->GetParameterB(), -1);
    EXPECT_EQ(loaded->GetOpacity(), 0.25);
    EXPECT_EQ(loaded->GetTransformDuration(), 750u);
}

// The old layout lacks ease, equation, pivots and parameters, and a reader must fill them in:
// InOut, Linear and zeros. Documents with such records depend on these defaults staying as they
// are.
TEST(ActionDataStoredForm, TheFirstTransformVersionReadsWithTheDefaults) {
    ByteBuilder body;
    body.U32(1);
    // An old data record of the base without flags (its version 1).
    body.U32(1).Named(u"VQTransformActor").Text(u"T");
    // Version 1 order: opacity, rotation, scale x, scale y, duration, x, y. The values differ from
    // one another, so two swapped fields cannot pass.
    body.Double(0.5).Double(90).Double(2).Double(3).U32(1200).Double(7).Double(8);
    ByteBuilder record;
    record.Tagged(1126, body.bytes);
    std::unique_ptr<VQActionTransformData> loaded(LoadObject<VQActionTransformData>(record.bytes));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetOpacity(), 0.5);
    EXPECT_EQ(loaded->GetRotation(), 90);
    EXPECT_EQ(loaded->GetScaleX(), 2);
    EXPECT_EQ(loaded->GetScaleY(), 3);
    EXPECT_EQ(loaded->GetTransformDuration(), 1200u);
    EXPECT_EQ(loaded->GetX(), 7);
    EXPECT_EQ(loaded->GetY(), 8);
    EXPECT_EQ(loaded->GetEase(), u"InOut");
    EXPECT_EQ(loaded->GetEquation(), u"Linear");
    EXPECT_EQ(loaded->GetPivotX(), 0);
    EXPECT_EQ(loaded->GetPivotY(), 0);
    EXPECT_EQ(loaded->GetParameterA(), 0);
    EXPECT_EQ(loaded->GetParameterB(), 0);
    // The base part was version 1 as well and holds no flags, so they read as 0.
    EXPECT_EQ(loaded->GetFlags(), 0u);
    EXPECT_EQ(loaded->GetContentName(), u"T");
}

TEST(ActionDataStoredForm, SoundAndMediaRecordsMatchTheirTables) {
    ByteBuilder sound;
    sound.U32(1);
    DataBase(sound, u"VQSound", u"Sound 1", 0);
    // Order of the fields: balance, effect duration, loops, the loop flag as a single byte, the
    // sound name, volume. Balance and volume are signed and lie at opposite ends of the record.
    sound.S32(-40).U32(1500).S32(3).U8(0).Text(u"Click").S32(80);
    // The temporary unique_ptr lives until the end of the full expression, so the raw pointer
    // taken from it stays valid while StoreObject runs.
    EXPECT_EQ(StoreObject(SampleSound().get()), ByteBuilder().Tagged(1124, sound.bytes).bytes);

    // The media rectangle is an SWF RECT: 5 bits of size, then xmin, xmax, ymin, ymax.
    auto media = std::make_unique<VQActionGeneralData>();
    media->SetName(u"m");
    media->SetMedia(u"P");
    // The largest value, 20, needs five bits plus a sign bit, hence six per field. 5 + 4 * 6 = 29
    // bits, padded with three zero bits to four bytes: 00110000 00000101 00000000 10100000, which
    // is 30 05 00 A0 below.
    media->SetBounds(0, 0, 10, 20);  // 6 bits each: 00110 000000 001010 000000 010100, padded
    ByteBuilder general;
    general.U32(2);
    DataBase(general, u"m", u"", 0);
    general.Text(u"P").U8(0x30).U8(0x05).U8(0x00).U8(0xA0);
    EXPECT_EQ(StoreObject(media.get()), ByteBuilder().Tagged(1123, general.bytes).bytes);

    // No rectangle: a size of 0 bits, read back as none.
    media->SetBounds(VQActionGeneralData::kNone, VQActionGeneralData::kNone, VQActionGeneralData::kNone,
                     VQActionGeneralData::kNone);
    ByteBuilder none;
    none.U32(2);
    DataBase(none, u"m", u"", 0);
    // The five size bits are all zero and no coordinates follow, so padding to a whole byte leaves
    // a single 0x00.
    none.Text(u"P").U8(0x00);
    const Bytes stored = StoreObject(media.get());
    EXPECT_EQ(stored, ByteBuilder().Tagged(1123, none.bytes).bytes);
    std::unique_ptr<VQActionGeneralData> loaded(LoadObject<VQActionGeneralData>(stored));
    // A stored size of zero has to come back as no rectangle and not as one whose sides are all 0.
    EXPECT_FALSE(loaded->HasBounds());
}

TEST(ActionDataStoredForm, OlderVersionsOfMediaAndTextReadWithTheirDefaults) {
    ByteBuilder general;
    general.U32(1);
    // The base part is also its version 1, without flags, so the media name follows the content
    // name directly.
    general.U32(1).Named(u"m").Text(u"c");
    general.Text(u"Photo");
    std::unique_ptr<VQActionGeneralData> media(LoadObject<VQActionGeneralData>(ByteBuilder().Tagged(1123, general.bytes).bytes));
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->GetMedia(), u"Photo");
    EXPECT_FALSE(media->HasBounds());

    // The runs are written by their own Serialize without an object tag, since that is how they
    // sit inside a text record. Their layout is therefore taken as given here; the test is about
    // the record around them.
    const Bytes runs = Store([](VQArchive& a) { SampleRuns().Serialize(a); });
    ByteBuilder text;
    text.U32(1);
    // An old text version combined with the current base version: the two are read independently,
    // so this mix has to load.
    DataBase(text, u"t", u"c", 1);
    text.Append(runs);
    std::unique_ptr<VQActionTextFieldData> loaded(LoadObject<VQActionTextFieldData>(ByteBuilder().Tagged(1125, text.bytes).bytes));
    ASSERT_NE(loaded, nullptr);
    // Version 1 ends after the runs, and a field id that is not in the record reads as -1.
    EXPECT_EQ(loaded->GetFieldId(), -1);
    EXPECT_EQ(loaded->GetTextFormat().text, u"Hello world");
    EXPECT_EQ(loaded->GetTextFormat().blocks.size(), 2u);
}

TEST(ActionDataStoredForm, UnknownVersionsAreRefused) {
    struct Case {
        int32_t classId;
        uint32_t ownVersion;
        bool baseVersionBad;
    };
    // The entries marked false have an own version of 0 or one that is too high. Those marked true
    // have an accepted own version around a base version of 3, so the refusal has to come from the
    // base part.
    const Case cases[] = {{1126, 3, false}, {1126, 0, false}, {1124, 2, false}, {1125, 3, false},
                          {1123, 3, false}, {1126, 2, true},  {1124, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.classId << " v" << c.ownVersion);
        ByteBuilder body;
        body.U32(c.ownVersion).U32(c.baseVersionBad ? 3 : 2).Named(u"n").Text(u"c").U32(0);
        // Sixty-four zero bytes follow so that the reader has data left after the version numbers.
        // Without them a missed version check could end in an end-of-data error and hide what went
        // wrong.
        for (int i = 0; i < 16; ++i) body.U32(0);
        const Bytes record = ByteBuilder().Tagged(c.classId, body.bytes).bytes;
        // When a record is wrongly accepted, ReadObject returns an object, and the delete keeps
        // that failing case from leaking as well.
        EXPECT_EQ(LoadCause(record, [](VQArchive& a) { delete a.ReadObject(VQ_RUNTIME_CLASS(VQActionData)); }),
                  VQArchiveException::badSchema);
    }
}

// Cuts the record at each length from 0 up to one byte short of the whole. Which cause is reported
// depends on where the cut falls, so only the absence of an error counts as a failure. LoadCause
// catches archive exceptions alone; an exception of another type would escape and fail the test.
TEST(ActionDataStoredForm, EveryCutOfAStoredRecordIsAnArchiveError) {
    for (auto& data : AllSamples()) {
        SCOPED_TRACE(data->GetRuntimeClass()->className);
        const Bytes whole = StoreObject(data.get());
        for (size_t size = 0; size < whole.size(); ++size) {
            const Bytes cut(whole.begin(), whole.begin() + long(size));
            const int32_t cause =
                LoadCause(cut, [](VQArchive& a) { delete a.ReadObject(VQ_RUNTIME_CLASS(VQActionData)); });
            EXPECT_NE(cause, -1) << "cut at " << size;
        }
    }
}

TEST(ActionDataStoredForm, ANumberThatIsNotFiniteIsRefused) {
    ByteBuilder body;
    body.U32(1);
    body.U32(2).Named(u"n").Text(u"c").U32(0);
    // The not-a-number stands in the first field, the opacity, of an otherwise well-formed version
    // 1 record, so it is the sole reason for the refusal.
    body.Double(std::numeric_limits<double>::quiet_NaN()).Double(0).Double(1).Double(1).U32(0).Double(0).Double(0);
    EXPECT_EQ(LoadCause(ByteBuilder().Tagged(1126, body.bytes).bytes,
                        [](VQArchive& a) { delete a.ReadObject(VQ_RUNTIME_CLASS(VQActionData)); }),
              VQArchiveException::badFormat);
}

// Stores one object twice, once for a document and once with the publishing bit in the archive
// mode. Flags of 0x1 become 0x1 | 0x2 = 0x3 in the second form only.
TEST(ActionDataStoredForm, APublishedViewerFileStoresTheFlagsWithBitOne) {
    auto data = SampleMedia();
    data->SetFlags(0x1);
    const Bytes document = StoreObject(data.get());
    const Bytes published = StoreObject(data.get(), VQArchive::store | VQArchive::publishing);
    // Equal sizes show that publishing alters the flags value in place and adds no field.
    ASSERT_EQ(document.size(), published.size());
    std::unique_ptr<VQActionGeneralData> fromDocument(LoadObject<VQActionGeneralData>(document));
    std::unique_ptr<VQActionGeneralData> fromViewer(LoadObject<VQActionGeneralData>(published));
    EXPECT_EQ(fromDocument->GetFlags(), 0x1u);
    EXPECT_EQ(fromViewer->GetFlags(), 0x3u);
    // The extra bit belongs to the bytes written; storing must leave the flags of the live object
    // alone, or saving the document afterwards would carry the bit along.
    EXPECT_EQ(data->GetFlags(), 0x1u);
}

// ---- lists ----

TEST(ActionDataList, FindsByContentNameCopiesClonesAndRefusesOtherClasses) {
    VQActionDataList list;
    // The smart pointers give up ownership because lifetime goes by reference count from here on.
    // The test itself neither deletes nor releases these three objects.
    auto* transform = SampleTransform().release();
    auto* text = SampleText().release();
    auto* plain = new VQActionData;
    for (VQActionData* data : {static_cast<VQActionData*>(transform), static_cast<VQActionData*>(text), plain}) {
        // The object is switched to reference counting before the list receives it.
        data->SetRefCounted();
        list.AddTail(data);
    }
    plain->SetContentName(u"Title");  // a later data of the same content name
    VQPosition found = list.FindByName(u"Title");
    ASSERT_NE(found, nullptr);
    // The text data was added before the plain one, and the search returns the first match from
    // the head.
    EXPECT_EQ(list.GetDataAt(found), text);
    EXPECT_EQ(list.FindByName(u"Nothing"), nullptr);

    VQActionDataList copy;
    copy.CopyFrom(list);
    ASSERT_EQ(copy.GetCount(), 2);  // the plain data cannot be cloned
    // The copy holds new objects and does not share the old ones: the pointers differ while the
    // stored bytes agree.
    EXPECT_NE(copy.GetHead(), transform);
    EXPECT_EQ(StoreObject(copy.GetHead()), StoreObject(transform));

    // A list whose item is no action data.
    const Bytes list2 = Store([&](VQArchive& a) {
        // A list body is a version, a count and then tagged objects. The single item is itself a
        // list: a class the archive can record, but not an action data, so the reader has to
        // refuse it by class and not for damaged bytes.
        a.WriteU32(1);
        a.WriteCount(1);
        VQActionDataList inner;
        a.WriteObject(&inner);
    });
    EXPECT_EQ(LoadCause(list2, [](VQArchive& a) { VQActionDataList l; l.Serialize(a); }), VQArchiveException::badClass);
}

TEST(ActionDataList, ACountLargerThanTheBytesLeftEndsWithTheData) {
    ByteBuilder list;
    // The count is given as 0xFFFF followed by a 32-bit 0xFFFFFFFF, with a single sound record
    // behind it. The reader must take that item and then stop at the end of the data, not trust
    // the count.
    list.U32(1).U16(0xFFFF).U32(0xFFFFFFFFu);
    list.Append(StoreObject(SampleSound().get()));
    EXPECT_EQ(LoadCause(list.bytes, [](VQArchive& a) { VQActionDataList l; l.Serialize(a); }),
              VQArchiveException::endOfFile);
}

// ---- setters ----

TEST(ActionDataSetters, ClampAndWrapAsTheTablesSay) {
    // The cases below capture both objects by reference and run in order on the same two objects,
    // so each expectation follows the set call directly before it.
    VQActionTransformData transform;
    struct Case {
        std::function<void()> set;
        std::function<double()> get;
        double expected;
    };
    VQActionSoundData sound;
    // A negative rotation gets 360 added once, not until it is positive: -90 becomes 270, and -450
    // becomes -90. A value past a full turn stays as it is, so 400 remains 400. Opacity is held to
    // 0..1, balance to -100..100 and volume to 0..100.
    const Case cases[] = {
        {[&] { transform.SetOpacity(1.5); }, [&] { return transform.GetOpacity(); }, 1.0},
        {[&] { transform.SetOpacity(-0.2); }, [&] { return transform.GetOpacity(); }, 0.0},
        {[&] { transform.SetRotation(-90); }, [&] { return transform.GetRotation(); }, 270},
        {[&] { transform.SetRotation(-450); }, [&] { return transform.GetRotation(); }, -90},
        {[&] { transform.SetRotation(400); }, [&] { return transform.GetRotation(); }, 400},
        {[&] { sound.SetBalance(-300); }, [&] { return double(sound.GetBalance()); }, -100},
        {[&] { sound.SetBalance(101); }, [&] { return double(sound.GetBalance()); }, 100},
        {[&] { sound.SetVolume(-5); }, [&] { return double(sound.GetVolume()); }, 0},
        {[&] { sound.SetVolume(250); }, [&] { return double(sound.GetVolume()); }, 100},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(c.get(), c.expected);
    }
    // No case above touches a duration, so these are the starting values: 2000 for the transform
    // and the sound, -1 for the two kinds that have no duration.
    EXPECT_EQ(transform.GetDuration(), 2000);
    EXPECT_EQ(sound.GetDuration(), 2000);
    EXPECT_EQ(VQActionTextFieldData().GetDuration(), -1);
    EXPECT_EQ(VQActionGeneralData().GetDuration(), -1);
}

namespace {
// One undoable setter: the data it edits, how to set a new value, how to read the
// value as text, and the change code it sends.
struct SetterCase {
    // More than a label: SampleFor picks the object to edit by this text for some cases, and the
    // undo test recognises the toggling loop flag by it.
    const char* name;
    // Also a selector: codes from 6300 belong to the transform and those from 6100 to 6299 to the
    // sound, both in SampleFor and in the random test.
    int code;
    std::function<void(VQActionData*)> set;
    std::function<std::string(VQActionData*)> read;
};

// Wraps a setter for one class as a setter for the base. The cast is unchecked, so the caller must
// pass an object of class T, which is what SampleFor provides. T has to be named at the call, as
// in On<XF>, because it cannot be deduced from a lambda.
template <typename T>
std::function<void(VQActionData*)> On(std::function<void(T*)> f) {
    return [f](VQActionData* d) { f(static_cast<T*>(d)); };
}
// The reading counterpart of On, with the same unchecked cast and the same need to name T.
template <typename T>
std::function<std::string(VQActionData*)> Read(std::function<std::string(T*)> f) {
    return [f](VQActionData* d) { return f(static_cast<T*>(d)); };
}

// std::to_string prints six decimals, so 0.25 reads "0.250000". A new value in the table must
// differ from the old one by more than that precision to be seen as a change.
std::string N(double v) { return std::to_string(v); }
std::string S(const VQString& s) { return s.ToUtf8(); }

using XF = VQActionTransformData;
using SD = VQActionSoundData;
using TD = VQActionTextFieldData;
using GD = VQActionGeneralData;

// The new values have to differ from those of the matching sample, since the undo test requires a
// visible change. Setting them a second time must be silent, which for the rotation means
// comparing after the wrap: -30 is kept as 330. The loop flag has no fixed new value and toggles
// instead. A new setter needs a row here to be covered by the undo tests.
std::vector<SetterCase> SetterCases() {
    return {
        {"content", 5500, [](VQActionData* d) { d->SetContentName(u"New content"); },
         [](VQActionData* d) { return S(d->GetContentName()); }},
        {"name", 100, [](VQActionData* d) { d->SetName(u"mOther"); }, [](VQActionData* d) { return S(d->GetName()); }},
        {"opacity", 6300, On<XF>([](XF* d) { d->SetOpacity(0.75); }), Read<XF>([](XF* d) { return N(d->GetOpacity()); })},
        {"rotation", 6301, On<XF>([](XF* d) { d->SetRotation(-30); }), Read<XF>([](XF* d) { return N(d->GetRotation()); })},
        {"scale x", 6302, On<XF>([](XF* d) { d->SetScaleX(3); }), Read<XF>([](XF* d) { return N(d->GetScaleX()); })},
        {"scale y", 6303, On<XF>([](XF* d) { d->SetScaleY(4); }), Read<XF>([](XF* d) { return N(d->GetScaleY()); })},
        {"x", 6304, On<XF>([](XF* d) { d->SetX(-7); }), Read<XF>([](XF* d) { return N(d->GetX()); })},
        {"y", 6305, On<XF>([](XF* d) { d->SetY(9); }), Read<XF>([](XF* d) { return N(d->GetY()); })},
        {"pivot x", 6306, On<XF>([](XF* d) { d->SetPivotX(5); }), Read<XF>([](XF* d) { return N(d->GetPivotX()); })},
        {"pivot y", 6307, On<XF>([](XF* d) { d->SetPivotY(6); }), Read<XF>([](XF* d) { return N(d->GetPivotY()); })},
        {"duration", 6308, On<XF>([](XF* d) { d->SetDuration(99); }),
         Read<XF>([](XF* d) { return N(d->GetTransformDuration()); })},
        // Without the mend the easing choice changed without an undo step or a change.
        {"ease", 6309, On<XF>([](XF* d) { d->SetEase(u"InOut"); }), Read<XF>([](XF* d) { return S(d->GetEase()); })},
        {"equation", 6310, On<XF>([](XF* d) { d->SetEquation(u"Bounce"); }),
         Read<XF>([](XF* d) { return S(d->GetEquation()); })},
        {"parameter a", 6311, On<XF>([](XF* d) { d->SetParameterA(0.5); }),
         Read<XF>([](XF* d) { return N(d->GetParameterA()); })},
        {"parameter b", 6312, On<XF>([](XF* d) { d->SetParameterB(8); }),
         Read<XF>([](XF* d) { return N(d->GetParameterB()); })},
        {"loops", 6100, On<SD>([](SD* d) { d->SetLoops(7); }), Read<SD>([](SD* d) { return N(d->GetLoops()); })},
        {"loop flag", 6101, On<SD>([](SD* d) { d->SetLoopFlag(!d->GetLoopFlag()); }),
         Read<SD>([](SD* d) { return N(d->GetLoopFlag()); })},
        {"balance", 6102, On<SD>([](SD* d) { d->SetBalance(55); }), Read<SD>([](SD* d) { return N(d->GetBalance()); })},
        {"volume", 6103, On<SD>([](SD* d) { d->SetVolume(12); }), Read<SD>([](SD* d) { return N(d->GetVolume()); })},
        {"effect duration", 6104, On<SD>([](SD* d) { d->SetEffectDuration(10); }),
         Read<SD>([](SD* d) { return N(d->GetEffectDuration()); })},
        {"text", 5700, On<TD>([](TD* d) { d->SetTextFormat(SampleRuns(u"Other text")); }),
         Read<TD>([](TD* d) { return S(d->GetTextFormat().text) + N(double(d->GetTextFormat().blocks.size())); })},
        {"field", 5702, On<TD>([](TD* d) { d->SetFieldId(12); }), Read<TD>([](TD* d) { return N(d->GetFieldId()); })},
        {"media", 5600, On<GD>([](GD* d) { d->SetMedia(u"Other"); }), Read<GD>([](GD* d) { return S(d->GetMedia()); })},
        {"bounds", 5601, On<GD>([](GD* d) { d->SetBounds(1, 2, 3, 4); }), Read<GD>([](GD* d) {
             return N(d->GetBounds()[0]) + N(d->GetBounds()[1]) + N(d->GetBounds()[2]) + N(d->GetBounds()[3]);
         })},
    };
}

// Returns a fresh object of the class the case casts to; the caller owns it. Content name and
// variable name belong to the base, so any kind would do, and the text data is used for them.
VQActionData* SampleFor(const SetterCase& c) {
    const std::string name = c.name;
    if (name == "content" || name == "name" || name == "text" || name == "field") return SampleText().release();
    // The higher bound must be tested first, because a transform code such as 6304 is also at
    // least 6100. What remains after both tests is the media case pair, 5600 and 5601.
    if (c.code >= 6300) return SampleTransform().release();
    if (c.code >= 6100) return SampleSound().release();
    return SampleMedia().release();
}
}  // namespace

using ActionDataUndo = UndoTest;

TEST_F(ActionDataUndo, EverySetterUndoesAndRedoesWithItsChangeCode) {
    for (const SetterCase& c : SetterCases()) {
        SCOPED_TRACE(c.name);
        VQActionData* data = SampleFor(c);
        // Reference counting is switched on and the test takes one reference, which keeps the data
        // alive through undo and redo until the Release at the end of the loop body.
        data->SetRefCounted();
        data->AddRef();
        RecordingListener listener;
        data->AddListener(&listener);
        const std::string before = c.read(data);
        // The stored bytes are kept besides the one value read, so that undo is also checked for
        // the fields this setter should not have touched.
        const Bytes storedBefore = StoreObject(data);

        VQBeginUndoTransaction(u"Edit");
        c.set(data);
        VQEndUndoTransaction();
        const std::string after = c.read(data);
        EXPECT_NE(after, before);
        // Exactly one notification is allowed per edit; a setter that announces its change twice
        // fails here.
        ASSERT_EQ(listener.Codes(), std::vector<int>{c.code});
        // Setting the same value again changes nothing and says nothing.
        VQBeginUndoTransaction(u"Again");
        c.set(data);
        VQEndUndoTransaction();
        // For the loop flag the second call is a real change back to the old value. Traced: false,
        // true after the edit, false after the repeat, and true again once that repeat is undone,
        // which is where the other cases stand too.
        if (std::string(c.name) != "loop flag") EXPECT_EQ(listener.Codes().size(), 1u);
        else VQUndoLastTransaction();  // the flag toggles: put it back

        // Empties the record so that the first code seen next comes from the undo and not from the
        // edit.
        listener.seen.clear();
        // This has to reach the "Edit" step, so the repeated call that changed nothing must not
        // have left a step of its own on the stack.
        ASSERT_TRUE(VQUndoLastTransaction());
        EXPECT_EQ(c.read(data), before);
        EXPECT_EQ(StoreObject(data), storedBefore);
        EXPECT_EQ(listener.Codes().front(), c.code);
        ASSERT_TRUE(VQRedoLastTransaction());
        EXPECT_EQ(c.read(data), after);

        // The listener is a local of this loop body, so it is detached before it goes out of
        // scope.
        data->RemoveListener(&listener);
        // The history is cleared before the test gives up its reference, so no recorded step is
        // left that concerns the data.
        history.Clear();
        data->Release();
    }
}

// Each edit names its undo step from the action-data texts once a program has added them.
TEST_F(ActionDataUndo, EveryEditNamesItsUndoStepFromTheTexts) {
    VQAddResourceModule(&VQActionDataStrings());
    for (const SetterCase& c : SetterCases()) {
        // The content name, the variable name, the field id, the media rectangle and the
        // easing choice have no text of their own.
        if (c.code == 5500 || c.code == 100 || c.code == 5702 || c.code == 5601 || (c.code >= 6309 && c.code <= 6312))
            continue;
        SCOPED_TRACE(c.name);
        VQActionData* data = SampleFor(c);
        data->SetRefCounted();
        data->AddRef();
        // The transaction is opened with resource id 0 and no text, so the name read back below
        // has to come from the setter.
        VQBeginUndoTransactionRes(0);
        c.set(data);
        VQEndUndoTransaction();
        // A null position starts the walk. The history is cleared at the end of each round, so the
        // first name found belongs to this edit.
        VQPosition pos = nullptr;
        const char16_t* name = history.GetUndoStack().GetNextTransactionName(pos);
        ASSERT_NE(name, nullptr);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(std::u16string(name).rfind(u"Change ", 0), 0u) << VQString(name).ToUtf8();
        history.Clear();
        data->Release();
    }
    // Takes the texts out again so that tests running later in the same process do not find them
    // registered.
    VQRemoveResourceModule(&VQActionDataStrings());
}

// Applies 60 transactions of one to three random edits to four objects, then undoes and redoes
// them all and compares the stored bytes at both ends. It covers what the single-edit test cannot:
// several edits in one step, and steps that build on one another.
TEST_F(ActionDataUndo, RandomEditsUndoToTheFirstBytesAndRedoToTheLast) {
    const std::vector<SetterCase> cases = SetterCases();
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        // The sequence of mt19937 is fixed by the C++ standard, so the seed in the trace is enough
        // to repeat a failure.
        std::mt19937 rng(seed);
        std::vector<VQActionData*> objects = {SampleTransform().release(), SampleSound().release(),
                                              SampleText().release(), SampleMedia().release()};
        for (VQActionData* o : objects) {
            o->SetRefCounted();
            o->AddRef();
        }
        // Joins the records of the four objects in a fixed order, which gives one value to compare
        // for the whole state.
        auto storeAll = [&] {
            Bytes all;
            for (VQActionData* o : objects) {
                Bytes one = StoreObject(o);
                all.insert(all.end(), one.begin(), one.end());
            }
            return all;
        };
        const Bytes start = storeAll();
        int transactions = 0;
        for (int step = 0; step < 60; ++step) {
            VQBeginUndoTransaction(u"Edit");
            const int edits = 1 + int(rng() % 3);
            for (int e = 0; e < edits; ++e) {
                const SetterCase& c = cases[rng() % cases.size()];
                VQActionData* target = nullptr;
                for (VQActionData* o : objects) {
                    // Builds a throwaway sample just to learn which class the case needs. It is
                    // not reference counted, so a plain delete is right. The four objects have
                    // four different classes, so one of them matches.
                    VQActionData* probe = SampleFor(c);
                    const bool match = probe->GetRuntimeClass() == o->GetRuntimeClass();
                    delete probe;
                    if (match) target = o;
                }
                // Numbers that change from edit to edit.
                const double value = double(int(rng() % 200)) - 100;
                // The value runs from -100 to 99. Divided by 100 it also gives negative opacities,
                // so clamping is part of the random run.
                if (auto* xf = VQDynamicCast<XF>(target); xf && c.code >= 6300) {
                    switch (c.code) {
                    case 6300: xf->SetOpacity(value / 100); break;
                    case 6301: xf->SetRotation(value); break;
                    case 6302: xf->SetScaleX(value); break;
                    case 6303: xf->SetScaleY(value); break;
                    case 6304: xf->SetX(value); break;
                    case 6305: xf->SetY(value); break;
                    case 6306: xf->SetPivotX(value); break;
                    case 6307: xf->SetPivotY(value); break;
                    // Takes codes 6308 to 6312, so the easing and parameter cases change the
                    // duration here. Adding 100 gives 0 to 199; converting a negative double to an
                    // unsigned integer would be undefined.
                    default: xf->SetDuration(uint32_t(value + 100)); break;
                    }
                } else if (auto* sd = VQDynamicCast<SD>(target); sd && c.code >= 6100 && c.code < 6300) {
                    switch (c.code) {
                    case 6100: sd->SetLoops(int32_t(value)); break;
                    case 6101: sd->SetLoopFlag(value > 0); break;
                    case 6102: sd->SetBalance(int32_t(value)); break;
                    case 6103: sd->SetVolume(int32_t(value)); break;
                    // Shifted by 100 for the same reason as the transform duration.
                    default: sd->SetEffectDuration(uint32_t(value + 100)); break;
                    }
                } else {
                    // Left for this branch are the text, the media and the base cases. Their table
                    // value is fixed and would change something only once, so the calls after it
                    // add values that vary from edit to edit.
                    c.set(target);
                    if (auto* td = VQDynamicCast<TD>(target)) td->SetFieldId(int32_t(value));
                    if (auto* gd = VQDynamicCast<GD>(target)) gd->SetBounds(int32_t(value), 0, 100, int32_t(value) + 50);
                    target->SetContentName(VQString::Formatted(u"c%d", int(value)).c_str());
                }
            }
            VQEndUndoTransaction();
            ++transactions;
        }
        const Bytes end = storeAll();
        // The results are not checked: a transaction whose edits changed nothing leaves no step,
        // so there may be fewer steps than transactions. Undoing as often as there were
        // transactions still reaches the start, because the history was empty when the seed began.
        for (int i = 0; i < transactions; ++i) VQUndoLastTransaction();
        EXPECT_EQ(storeAll(), start);
        for (int i = 0; i < transactions; ++i) VQRedoLastTransaction();
        EXPECT_EQ(storeAll(), end);
        history.Clear();
        for (VQActionData* o : objects) o->Release();
        // Stops at the first failing seed, after its history and objects have been let go.
        if (HasFailure()) break;
    }
}

// ---- arguments ----

TEST(ActionDataArguments, TransformFillsTheTweenParameters) {
    auto data = SampleTransform();
    // The object starts as the number 5 and still takes members, so filling it does not require an
    // empty object.
    V arguments(int32_t(5));
    data->ApplyToArguments(arguments, nullptr, nullptr);
    struct Expected {
        const char16_t* name;
        V value;
    };
    // Some values change unit on the way: 750 milliseconds become 0.75 seconds, an opacity of 0.25
    // becomes 25 and scales of 1.5 and 0.5 become 150 and 50. Rotation, position, pivots and
    // parameters pass unchanged.
    const Expected expected[] = {
        {u"VQTransformName", V(u"Transform 1")}, {u"VQTransformDuration", V(0.75)}, {u"VQTransformAlpha", V(25.0)},
        {u"VQTransformEquation", V(u"Elastic")}, {u"VQTransformEase", V(u"Out")},   {u"VQTransformRotation", V(45.0)},
        {u"VQTransformScaleX", V(150.0)},        {u"VQTransformScaleY", V(50.0)},   {u"VQTransformVarA", V(2.25)},
        {u"VQTransformVarB", V(-1.0)},           {u"VQTransformX", V(100.0)},       {u"VQTransformY", V(-20.5)},
        {u"VQTransformPivotX", V(12.5)},         {u"VQTransformPivotY", V(-3.0)},
    };
    for (const Expected& e : expected) {
        V value;
        ASSERT_TRUE(arguments.GetMember(e.name, value)) << VQString(e.name).ToUtf8();
        EXPECT_TRUE(ActionValuesEqual(value, e.value)) << VQString(e.name).ToUtf8();
    }
    // Opacity clamped by the setter reaches the theme as 100 and 0.
    data->SetOpacity(1.5);
    // The same arguments object is filled again, so the alpha of 25 from the first call has to be
    // replaced.
    data->ApplyToArguments(arguments, nullptr, nullptr);
    V alpha;
    arguments.GetMember(u"VQTransformAlpha", alpha);
    EXPECT_EQ(alpha.ToNumber(), 100);
}

TEST(ActionDataArguments, SoundPassesLoopsAndOnlyValuesInRange) {
    auto data = SampleSound();
    // With the flag on, the sample's count of 3 is ignored and the largest 32-bit integer goes out
    // as the loop count.
    data->SetLoopFlag(true);
    V arguments(int32_t(1));
    data->ApplyToArguments(arguments, nullptr, nullptr);
    V loops, volume, pan, name, duration;
    ASSERT_TRUE(arguments.GetMember(u"VQSoundLoops", loops));
    // The type is checked besides the value, because a floating-point number with the same value
    // would pass the second check alone.
    EXPECT_EQ(loops.GetType(), kActionInt32);
    EXPECT_EQ(loops.GetInteger(), 2147483647);
    ASSERT_TRUE(arguments.GetMember(u"VQSoundVolume", volume));
    EXPECT_EQ(volume.GetType(), kActionInt32);
    EXPECT_EQ(volume.GetInteger(), 80);
    ASSERT_TRUE(arguments.GetMember(u"VQSoundPan", pan));
    EXPECT_EQ(pan.GetInteger(), -40);
    ASSERT_TRUE(arguments.GetMember(u"VQSoundEffectDuration", duration));
    // The effect duration is kept in milliseconds and passed in seconds: 1500 becomes 1.5.
    EXPECT_EQ(duration.ToNumber(), 1.5);
    ASSERT_TRUE(arguments.GetMember(u"VQSoundName", name));
    EXPECT_EQ(name.GetString(), u"Click");

    // A stored volume and balance out of range (possible only from a file) are left out.
    ByteBuilder body;
    body.U32(1);
    DataBase(body, u"s", u"c", 0);
    // Balance 400 and volume -1 could not get past the setters, which clamp; reading keeps them as
    // stored. The loop flag is 0, so the count of 2 is passed on.
    body.S32(400).U32(0).S32(2).U8(0).Text(u"x").S32(-1);
    std::unique_ptr<VQActionSoundData> stored(LoadObject<VQActionSoundData>(ByteBuilder().Tagged(1124, body.bytes).bytes));
    ASSERT_NE(stored, nullptr);
    // A fresh object is needed because the first one already has volume and pan members, which
    // would hide that these were left out.
    V fresh(int32_t(1));
    stored->ApplyToArguments(fresh, nullptr, nullptr);
    EXPECT_FALSE(fresh.FindOwnMember(u"VQSoundVolume"));
    EXPECT_FALSE(fresh.FindOwnMember(u"VQSoundPan"));
    ASSERT_TRUE(fresh.GetMember(u"VQSoundLoops", loops));
    EXPECT_EQ(loops.GetInteger(), 2);
}

TEST(ActionDataArguments, MediaSetsItsVariableAndRectangleOrDeletesTheVariable) {
    auto data = SampleMedia();
    V arguments(int32_t(1));
    data->ApplyToArguments(arguments, nullptr, nullptr);
    struct Expected {
        const char16_t* name;
        double value;
    };
    // Bounds are held in twentieths of a pixel: -200 / 20 = -10 and 40 / 20 = 2 for the near
    // corner, (2200 + 200) / 20 = 120 for the width and (1640 - 40) / 20 = 80 for the height.
    const Expected expected[] = {{u"VQMediaWidth", 120}, {u"VQMediaHeight", 80}, {u"VQMediaXMin", -10},
                                 {u"VQMediaYMin", 2},    {u"VQMediaXMax", 110},  {u"VQMediaYMax", 82}};
    for (const Expected& e : expected) {
        V value;
        ASSERT_TRUE(arguments.GetMember(e.name, value));
        EXPECT_EQ(value.ToNumber(), e.value) << VQString(e.name).ToUtf8();
    }
    V media;
    ASSERT_TRUE(arguments.GetMember(u"mPicture", media));
    EXPECT_EQ(media.GetString(), u"Photo");

    // An empty media name removes the variable that the first call had set, so a reused arguments
    // object does not keep the old picture.
    data->SetMedia(u"");
    data->ApplyToArguments(arguments, nullptr, nullptr);
    EXPECT_FALSE(arguments.FindOwnMember(u"mPicture"));
}

TEST(ActionDataArguments, TextPassesAHandleThatOnlyTheTableResolves) {
    VQActionTextHandleTable table;
    auto data = SampleText();
    V arguments(int32_t(1));
    data->ApplyToArguments(arguments, nullptr, &table);
    V handle;
    ASSERT_TRUE(arguments.GetMember(u"mTitle", handle));
    // The member is a reference whose target is an integer, the handle, and it also answers for
    // the member mText. A script can read the text, while the runs themselves are reached only
    // through the table.
    EXPECT_EQ(handle.Dereference()->GetType(), kActionInt32);
    const uint32_t id = uint32_t(handle.Dereference()->GetInteger());
    EXPECT_NE(id, 0u);
    V text;
    ASSERT_TRUE(handle.GetMember(u"mText", text));
    EXPECT_EQ(text.GetString(), u"Hello world");
    // The addresses are compared: the table leads to the data's own format, not to a copy.
    ASSERT_EQ(table.Lookup(id), &data->GetTextFormat());
    // The same data keeps its handle; invented numbers find nothing.
    data->ApplyToArguments(arguments, nullptr, &table);
    arguments.GetMember(u"mTitle", handle);
    EXPECT_EQ(uint32_t(handle.Dereference()->GetInteger()), id);
    for (uint32_t invented : {0u, id + 1, 0x7FFFFFFFu, 0xFFFFFFFFu}) EXPECT_EQ(table.Lookup(invented), nullptr);

    // A handle kept after its data is gone is refused, and is never given out again.
    data.reset();
    // Destroying the data has to take its entry out of the table; otherwise the lookup would
    // return a pointer into freed memory.
    EXPECT_EQ(table.Lookup(id), nullptr);
    auto other = SampleText();
    other->ApplyToArguments(arguments, nullptr, &table);
    arguments.GetMember(u"mTitle", handle);
    // The new data must get a number other than the old one, or a script still holding the old
    // handle would reach a text it was not given.
    EXPECT_NE(uint32_t(handle.Dereference()->GetInteger()), id);
}

TEST(ActionDataArguments, TextWithoutRunsDeletesTheVariableUnlessBitZeroIsSet) {
    VQActionTextHandleTable table;
    VQActionTextFieldData data;
    data.SetName(u"mBody");
    V arguments(int32_t(1));
    // A leftover value makes the deletion visible; on an object without the member the check below
    // would pass even if nothing was done.
    arguments.SetMember(u"mBody", V(u"left over"));
    data.ApplyToArguments(arguments, nullptr, &table);
    EXPECT_FALSE(arguments.FindOwnMember(u"mBody"));

    // With this flag an empty text is passed as a proper handle with an empty mText, and the
    // variable is not deleted.
    data.SetFlags(VQActionData::kFlagPassEmptyText);
    data.ApplyToArguments(arguments, nullptr, &table);
    V handle, text;
    ASSERT_TRUE(arguments.GetMember(u"mBody", handle));
    ASSERT_TRUE(handle.GetMember(u"mText", text));
    EXPECT_EQ(text.GetString(), u"");
    EXPECT_EQ(table.Lookup(uint32_t(handle.Dereference()->GetInteger())), &data.GetTextFormat());
}

// Covers the reverse order of destruction: the table goes while the data that holds one of its
// handles lives on. The data must drop its tie to the table, or its next request or its own
// destruction would use a dead one.
TEST(ActionDataArguments, ATableThatGoesFirstLeavesItsDataWithoutAHandle) {
    auto data = SampleText();
    {
        VQActionTextHandleTable table;
        EXPECT_NE(data->GetTextHandle(&table), 0u);
    }
    VQActionTextHandleTable next;
    // A table hands out numbers starting at 1, so getting 1 also shows that the data asked the new
    // table. Without a table the answer is 0, the number that stands for no handle.
    EXPECT_EQ(data->GetTextHandle(&next), 1u);
    EXPECT_EQ(data->GetTextHandle(nullptr), 0u);
}

// ---- publishing ----

namespace {
// Provides a source dictionary with one font, id 7, exported under the name "Exported", and an
// empty target dictionary. The sample names "Photo" and "Click" are absent from it, so a test that
// wants a match has to set the name "Exported".
class PublishDictionary : public ::testing::Test {
protected:
    void SetUp() override {
        dictionary = new VQRenderDictionary;
        dictionary->SetRefCounted();
        dictionary->AddRef();
        font = new VQRenderFontDef(7, dictionary);
        font->SetRefCounted();
        font->SetFontName(u"Exported");
        dictionary->SetDefinition(7, font);
        dictionary->SetExportName(u"Exported", 7);
        target = new VQRenderDictionary;
        target->SetRefCounted();
        target->AddRef();
    }
    // Only the two dictionaries are released. The font is a borrowed pointer that the test holds
    // no reference to, so it must not be used after this.
    void TearDown() override {
        dictionary->Release();
        target->Release();
    }
    VQRenderDictionary* dictionary = nullptr;
    VQRenderDictionary* target = nullptr;
    VQRenderFontDef* font = nullptr;
};
}  // namespace

using ActionDataPublishing = PublishDictionary;

// Publishing once emptied the media name of a data whose definition was missing, so the
// document lost its media.
TEST_F(ActionDataPublishing, MissingMediaIsNotMarkedAndTheDataKeepsItsName) {
    auto data = SampleMedia();
    const Bytes before = StoreObject(data.get());
    // "Photo" has no definition in the dictionary, so there is nothing to mark, and the data has
    // to come out of the call byte for byte as it went in.
    data->MarkUsedDefinitions(dictionary, target);
    EXPECT_EQ(data->GetMedia(), u"Photo");
    EXPECT_EQ(StoreObject(data.get()), before);
    EXPECT_EQ(data->FindMediaDefinition(dictionary), nullptr);
    EXPECT_FALSE(font->IsMarked());
}

TEST_F(ActionDataPublishing, MediaAndSoundMarkTheirDefinitionsWithAPendingId) {
    auto media = SampleMedia();
    media->SetMedia(u"Exported");
    EXPECT_EQ(media->FindMediaDefinition(dictionary), font);
    // Without a target dictionary the definition is only marked; no new id is pending. The visited
    // flag must not stay set either.
    media->MarkUsedDefinitions(dictionary, nullptr);
    EXPECT_TRUE(font->IsMarked());
    EXPECT_FALSE(font->HasFlag(VQRenderDefinition::flagRemapPending));
    EXPECT_FALSE(font->HasFlag(VQRenderDefinition::flagVisited));

    // The mark is taken back so that the one seen below can come only from the sound.
    font->SetMarked(false);
    auto sound = SampleSound();
    sound->SetSoundName(u"Exported");
    sound->MarkUsedDefinitions(dictionary, target);
    EXPECT_TRUE(font->IsMarked());
    EXPECT_TRUE(font->HasFlag(VQRenderDefinition::flagRemapPending));
    // With a target the definition also receives an id for the new file; -1 would mean that none
    // was assigned.
    EXPECT_NE(font->GetRemappedId(), -1);
}

TEST_F(ActionDataPublishing, TextMarksTheFontsOfItsRunsAndReadingFindsThem) {
    auto data = SampleText();
    VQRenderActionTextFormatBlockList runs = SampleRuns();
    // The first run is pointed at the exported name, and its bold is switched off because the
    // fixture gives its font no bold style.
    runs.blocks.front().format.SetProperty(TF::kFont, V(u"Exported"));
    runs.blocks.front().format.SetProperty(TF::kBold, V(false));
    data->SetTextFormat(runs);
    data->MarkUsedDefinitions(dictionary, nullptr);
    EXPECT_TRUE(font->IsMarked());
}

TEST_F(ActionDataPublishing, ReadingTextGivesEachRunTheFontOfTheDictionaryBeingRead) {
    font->SetFontFlags(VQRenderFontDef::flagHasLayout);
    VQActionTextFieldData data;
    VQRenderActionTextFormatBlockList runs = SampleRuns();
    runs.blocks.front().format.SetProperty(TF::kFont, V(u"Exported"));
    runs.blocks.front().format.SetProperty(TF::kBold, V(false));
    data.SetTextFormat(runs);
    const Bytes stored = StoreObject(&data);
    VQActionTextFieldData* loaded = nullptr;
    // LoadObject offers no way to prepare the archive, so the loading is spelled out. The
    // dictionary must be set before the read, because the fonts are looked up while the record is
    // being read.
    Load(stored, [&](VQArchive& a) {
        a.SetSWFContext(static_cast<VQObject*>(dictionary));
        loaded = a.ReadObjectOf<VQActionTextFieldData>();
    });
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetTextFormat().blocks.front().format.GetFontDef(), font);
    // The second run has only a url and names no font, so it stays without a definition even when
    // a dictionary is present.
    EXPECT_EQ(loaded->GetTextFormat().blocks.back().format.GetFontDef(), nullptr);
    delete loaded;
    // Without a dictionary nothing is looked up.
    std::unique_ptr<VQActionTextFieldData> plain(LoadObject<VQActionTextFieldData>(stored));
    // The same bytes read without a dictionary still load; only the font definition stays null.
    EXPECT_EQ(plain->GetTextFormat().blocks.front().format.GetFontDef(), nullptr);
}

TEST(ActionDataNames, EachKindAddsItsPoolNamesOnce) {
    VQMapStringToDWord pool;
    auto transform = SampleTransform();
    transform->CollectNames(pool);
    EXPECT_EQ(pool.GetCount(), 15);
    // Starts at a value that no entry in a pool of 15 can have, so the 0 found next must come from
    // the lookup.
    uint32_t index = 99;
    ASSERT_TRUE(pool.Lookup(VQString(u"VQTransformDuration"), index));
    EXPECT_EQ(index, 0u);
    ASSERT_TRUE(pool.Lookup(VQString(u"Elastic"), index));
    // Indexes follow the order of adding, beginning at 0. Among 15 names the last has index 14, so
    // this value string, at 13, comes after the first thirteen entries.
    EXPECT_EQ(index, 13u);
    transform->CollectNames(pool);
    // Names already in the pool are not added again, so the count and the indexes given out before
    // stay as they were.
    EXPECT_EQ(pool.GetCount(), 15);

    VQMapStringToDWord soundPool;
    SampleSound()->CollectNames(soundPool);
    EXPECT_EQ(soundPool.GetCount(), 6);

    VQMapStringToDWord mediaPool;
    SampleMedia()->CollectNames(mediaPool);
    EXPECT_EQ(mediaPool.GetCount(), 8);
    EXPECT_TRUE(mediaPool.Lookup(VQString(u"mPicture"), index));

    // Text: 25 fixed names, then the variable, the text and the runs' string properties.
    VQMapStringToDWord textPool;
    VQActionTextFieldData empty;
    empty.CollectNames(textPool);
    EXPECT_EQ(textPool.GetCount(), 25);
    // Collects into the pool that already has the fixed names, so the growth of five is what this
    // text itself contributes. The bold property is not a string and adds nothing.
    SampleText()->CollectNames(textPool);
    EXPECT_EQ(textPool.GetCount(), 25 + 5);  // mTitle, the text, Arial, center, the url
    EXPECT_TRUE(textPool.Lookup(VQString(u"http://example.org/"), index));
}
