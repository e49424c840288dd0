// The published scene classes and the presentation's definition class: the worked
// example byte for byte, the actor-state array, branches, and what the generator does
// with the movie's dictionary.

#include <memory>

#include "foundation/errors/VQException.h"

#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/publish/VQSceneCodeGenerator.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/state/VQPresentationElementState.h"
#include "presentation/state/VQPresentationState.h"
#include "publish_test_support.h"
#include "swf/action/VQRenderDoInitAction.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderFrame.h"
#include "swf/timeline/VQRenderSpriteDef.h"

using namespace publish_test;
using Gen = VQSceneCodeGenerator;

namespace {

// The code after the ConstantPool record (which must come first).
Bytes AfterPool(const Bytes& bytes) {
    // The record's length field does not count the opcode and the two length bytes, hence the 3
    // added to it. Without a pool in front the result is empty, so the caller's comparison fails
    // as well.
    if (bytes.size() < 3 || bytes[0] != 0x88) {
        ADD_FAILURE() << "no ConstantPool record first";
        return {};
    }
    const size_t length = size_t(bytes[1] | bytes[2] << 8);
    return Bytes(bytes.begin() + 3 + long(length), bytes.end());
}

// The names of the leading ConstantPool record.
std::vector<std::string> PoolNames(const Bytes& bytes) {
    // The bytes must start with a ConstantPool record, which is not checked here. The count stands
    // at offsets 3 and 4, and the names follow from 5, each closed by a zero byte, so a name's
    // place in the result is its pool index.
    std::vector<std::string> names;
    const int count = bytes[3] | bytes[4] << 8;
    size_t at = 5;
    for (int i = 0; i < count; ++i) {
        std::string name;
        while (bytes[at]) name += char(bytes[at++]);
        ++at;
        names.push_back(name);
    }
    return names;
}

// The Push record of "mActorState" with the ids, then NewObject and SetMember.
Bytes ActorStateCode(std::initializer_list<int32_t> pushed) {
    // The constructor takes its arguments from the top of the stack, so the last id pushed becomes
    // the first array entry: {12, 30} gives [30, 12]. The indexes 3 and 33 hold because the fixed
    // names lead the pool in the same order for each scene class.
    Bytes entries = Cat({R(1), C(3)});
    for (int32_t id : pushed) entries = Cat({entries, I(id)});
    entries = Cat({entries, I(int32_t(pushed.size())), C(33)});
    // The upper length byte is written as 0, which holds while the entries stay below 256 bytes;
    // an id takes five.
    return Cat({Hex("96"), {uint8_t(entries.size()), 0}, entries, Hex("40 4F")});
}

struct DictionaryFixture {
    VQRenderDictionary* dictionary = nullptr;
    VQRenderSpriteDef* root = nullptr;
    VQRenderDoInitAction* stubInit = nullptr;

    // The stub's init action is put into the root's first frame, so withStub needs withRoot as
    // well. The stub takes id 1, and generated classes therefore start at 2.
    explicit DictionaryFixture(bool withStub, bool withRoot = true) {
        dictionary = new VQRenderDictionary;
        dictionary->SetRefCounted();
        dictionary->AddRef();
        if (withRoot) {
            root = new VQRenderSpriteDef(VQRenderDictionary::kRootId, 1, dictionary);
            root->SetRefCounted();
            dictionary->SetDefinition(VQRenderDictionary::kRootId, root);
        }
        if (withStub) {
            auto* stub = new VQRenderSpriteDef(1, 0, dictionary);
            stub->SetRefCounted();
            dictionary->SetDefinition(1, stub);
            // The generator finds the stub by this export name; without it the result is
            // kMissingStubClass.
            dictionary->SetExportName(VQString(u"__Packages.__VQPresentationDefinition"), 1);
            stubInit = new VQRenderDoInitAction(1);
            stubInit->SetRefCounted();
            const uint8_t stubBytes[] = {0x00};
            // A single byte of code, so a length of 1 later on shows that the stub has not been
            // rewritten.
            stubInit->SetActionBytes(stubBytes, 1);
            root->GetFrame(0)->AddTag(stubInit);
            VQRenderSpriteDef::AttachFrameTag(stubInit, dictionary);
        }
    }
    ~DictionaryFixture() {
        // ReleaseAll comes first, while the reference taken in the constructor still keeps the
        // dictionary alive; Release then gives that reference back.
        dictionary->ReleaseAll();
        dictionary->Release();
    }
};

}  // namespace

TEST(PublishSceneClass, TheWorkedExampleIsReproducedByteForByte) {
    // The second number is split into two 16-bit halves for the text, so 0x00010002 becomes
    // "0001-0002". The class name uses the same digits with underscores.
    std::unique_ptr<VQPresentationPlaybackPoint> point(PointWithId(0x2a, 0x00010002));
    ASSERT_EQ(Gen::PointIdText(*point), u"0000002a-0001-0002");
    ASSERT_EQ(Gen::SceneClassName(*point), u"Scene_0000002a_0001_0002");
    const Bytes bytes = Gen::WriteSceneClass(*point);

    const std::vector<std::string> names = PoolNames(bytes);
    // The 35 fixed names come first, at 0 to 34, then the id text and the class name. This point
    // has neither a next scene nor branches, whose class names would follow.
    ASSERT_EQ(names.size(), 37u);
    EXPECT_EQ(names[0], "_global");
    EXPECT_EQ(names[34], "TextFormat");
    EXPECT_EQ(names[35], "0000002a-0001-0002");
    EXPECT_EQ(names[36], "Scene_0000002a_0001_0002");

    // The guard looks up _global[class] and jumps 0xD2, or 210, bytes ahead if it is there: 19
    // bytes of guard, 210 of class code and the final 00 make 230. The constructor body is 0x73,
    // or 115, bytes long and begins with the call of the parent's constructor, followed by
    // clearing registers and setting members. After it come Extends (69) and the ASSetPropFlags
    // call, whose arguments are pushed last one first.
    const Bytes expected = Hex(
        "96 02 00 08 00, 1C, 96 02 00 08 24, 4E, 12, 12, 9D 02 00 D2 00"
        "96 02 00 08 00, 1C, 96 02 00 08 24, 8E 08 00 00 00 00 07 19 00 73 00"
        "96 0C 00 06 00 00 00 00 00 00 00 00 04 02 03, 52, 17"
        "96 01 00 03, 87 01 00 04, 17; 96 01 00 03, 87 01 00 03, 17; 96 01 00 03, 87 01 00 06, 17"
        "96 02 00 04 01, 87 01 00 05, 17"
        "96 06 00 04 01 08 01 08 23, 4F; 96 05 00 04 01 08 04 02, 4F; 96 05 00 04 01 08 05 02, 4F"
        "96 0D 00 04 01 08 02 06 FF FF EF 41 00 00 E0 FF, 4F"
        "96 0B 00 04 01 08 03 07 00 00 00 00 08 21, 40, 4F"
        "87 01 00 01, 4F"
        "96 02 00 08 00, 1C, 96 02 00 08 24, 4E, 96 02 00 08 07, 1C, 69"
        "96 04 00 04 01 08 1F, 4E, 87 01 00 02, 17"
        "96 08 00 07 07 00 00 00 02 08 00, 1C, 96 02 00 08 24, 4E, 96 02 00 08 1F, 4E, 96 07 00 07 03 00 00 00 08 20, "
        "3D, 17"
        "00");
    // This checks the hand-written bytes themselves, so a slip in the table is not mistaken for a
    // change in the generator.
    ASSERT_EQ(expected.size(), 230u);
    const Bytes code = AfterPool(bytes);
    EXPECT_EQ(code, expected) << HexText(code);
}

// Ids are pushed in element order and reach the array reversed. A lone id gets a -1 pushed after
// it: actor 12 gives the pushes 12, -1 and the count 2, hence the array [-1, 12], since one number
// on its own would be read as the array's length. An actor with a remove action at the point is
// dropped before this rule applies, so two elements can end up as the one-actor form.
TEST(PublishSceneClass, TheActorStateListsTheActorsThatStayInReverseThroughTheArrayConstructor) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, const char16_t*>> elements;  // actor, action at the point (or none)
        Bytes expected;
    } cases[] = {
        {"none", {}, ActorStateCode({})},
        {"one element gives (-1, I)", {{12, nullptr}}, ActorStateCode({12, -1})},
        {"two elements", {{12, nullptr}, {30, nullptr}}, ActorStateCode({12, 30})},
        {"an actor removed at the point is left out", {{12, u"VQRemoveActor"}, {30, u"VQTransformActor"}},
         ActorStateCode({30, -1})},
        {"a sound removed at the point is left out", {{12, nullptr}, {40, u"VQRemoveSound"}},
         ActorStateCode({12, -1})},
    };
    for (const Case& c : cases) {
        std::unique_ptr<VQPresentationPlaybackPoint> point(PointWithId(1, 2));
        std::vector<std::unique_ptr<VQPresentationPointAction>> actions;
        int32_t depth = 10;
        for (const auto& [actor, actionName] : c.elements) {
            // Depths count down from 10, so each element added lies behind the one before it, and
            // the order of adding matches the order in which the state keeps them.
            VQPresentationElementState* element = point->GetState().AddElement(depth--);
            element->SetActorID(actor);
            if (actionName) {
                // The vector owns these actions and the element gets a plain pointer, so they have
                // to live until WriteSceneClass has run.
                actions.push_back(std::make_unique<VQPresentationPointAction>(actor, actor, VQString(actionName),
                                                                              nullptr, nullptr));
                element->AddAction(actions.back().get());
            }
        }
        // Elements are kept deepest first, so the state lists them in the order added here.
        if (c.elements.size() == 2) {
            // This guards the setup: were the elements kept in another order, the byte comparison
            // below would fail for a reason that has nothing to do with the generator.
            VQPosition p = point->GetState().mElements.GetHeadPosition();
            ASSERT_EQ(point->GetState().mElements.GetNext(p)->mActorID, c.elements[0].first);
        }
        EXPECT_TRUE(Contains(Gen::WriteSceneClass(*point), c.expected)) << c.what;
    }
}

TEST(PublishSceneClass, BranchesHangInTheLayoutListAfterTheNextPoint) {
    // Pool of the point: 35 fixed names, id 35, class 36, then the next point's class
    // (37) when there is one, then the branch classes.
    const Bytes layoutList = Hex("96 04 00 04 01 08 06 4E");
    auto branchCode = [&](int32_t k, uint32_t className) {
        // Two statements per branch: entry k of mLayoutList becomes a new object of the branch's
        // class, built with no arguments, and then that entry is fetched again and its mPrev
        // (index 4) is set to "this" in register 1.
        return Cat({layoutList, PushRec({I(k), D(0.0), C(className)}), Hex("40 4F"), layoutList, PushRec({I(k)}),
                    Hex("4E"), PushRec({C(4), R(1)}), Hex("4F")});
    };
    {
        std::unique_ptr<VQPresentationPlaybackPoint> point(PointWithId(1, 1));
        point->SetNext(PointWithId(1, 2));
        point->AddBranch(PointWithId(2, 1));
        point->AddBranch(PointWithId(3, 1));
        const Bytes code = Gen::WriteSceneClass(*point);
        // Entry 0 repeats this.mNext, so the list holds the next scene first and the branches from
        // 1 on. The member is read at this moment, so mNext must have been assigned earlier in the
        // constructor.
        const Bytes indexZero = Cat({layoutList, PushRec({I(0), R(1), C(5)}), Hex("4E 4F")});
        EXPECT_TRUE(Contains(code, Cat({indexZero, branchCode(1, 38), branchCode(2, 39)}))) << HexText(code);
        // mNext = new Scene_next(); mNext.mPrev = this
        EXPECT_TRUE(Contains(code, Cat({PushRec({R(1), C(5), D(0.0), C(37)}), Hex("40 4F"), PushRec({R(1), C(5)}),
                                        Hex("4E"), PushRec({C(4), R(1)}), Hex("4F")})));
        const std::vector<std::string> names = PoolNames(code);
        EXPECT_EQ(names[37], "Scene_00000001_0000_0002");
        EXPECT_EQ(names[38], "Scene_00000002_0000_0001");
        EXPECT_EQ(names[39], "Scene_00000003_0000_0001");
    }
    {
        std::unique_ptr<VQPresentationPlaybackPoint> point(PointWithId(1, 1));
        point->AddBranch(PointWithId(2, 1));
        point->AddBranch(PointWithId(3, 1));
        const Bytes code = Gen::WriteSceneClass(*point);
        // With no next scene, entry 0 is null and the branches still start at 1. The pool then has
        // no class name for a next scene, so the branch classes move down from 38 and 39 to 37 and
        // 38.
        const Bytes nullAtZero = Cat({layoutList, PushRec({I(0), Null()}), Hex("4F")});
        EXPECT_TRUE(Contains(code, Cat({nullAtZero, branchCode(1, 37), branchCode(2, 38)}))) << HexText(code);
    }
    {
        // Without branches nothing is written into the layout list.
        std::unique_ptr<VQPresentationPlaybackPoint> point(PointWithId(1, 1));
        point->SetNext(PointWithId(1, 2));
        EXPECT_FALSE(Contains(Gen::WriteSceneClass(*point), layoutList));
    }
}

// The option shows in the two flags of the constructor: mPlayerControls is set to false and
// mClickToAdvance to true. The constructor also creates the head scene, so the chain is built when
// a definition object is made and not while the init actions run. GetPresentationLayout is stored
// on the prototype, which is kept in register 2.
TEST(PublishDefinitionClass, TheDefinitionClassIsWrittenAsDescribed) {
    // Pool: _global 0, the class 1, mPlayerControls 2, mClickToAdvance 3, mPresentationLayout 4,
    // GetPresentationLayout 5, prototype 6, ASSetPropFlags 7, head 8.
    const Bytes bytes = Gen::WriteDefinitionClass(VQPresentation::kOptionClickToAdvance, VQString(u"Scene_h"));
    const std::vector<std::string> names = PoolNames(bytes);
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names[2], "mPlayerControls");
    EXPECT_EQ(names[8], "Scene_h");
    // The sizes can be checked by hand: the constructor body is 10 + 10 + 20 + 5 = 45 bytes, or
    // 2D, and the method body 7 + 2 = 9.
    const Bytes expected = Hex(
        "96 02 00 08 00, 1C, 96 02 00 08 01, 4E, 12, 12, 9D 02 00 95 00"
        "96 02 00 08 00, 1C, 96 02 00 08 01, 8E 08 00 00 00 00 02 29 00 2D 00"
        "  96 06 00 04 01 08 02 05 00, 4F"
        "  96 06 00 04 01 08 03 05 01, 4F"
        "  96 0F 00 04 01 08 04 06 00 00 00 00 00 00 00 00 08 08, 40, 4F"
        "  96 01 00 03, 3E"
        "87 01 00 01, 4F"
        "96 04 00 04 01 08 06, 4E, 87 01 00 02, 17"
        "96 04 00 04 02 08 05, 8E 08 00 00 00 00 02 29 00 09 00"
        "  96 04 00 04 01 08 04, 4E, 3E"
        "4F"
        "96 08 00 07 01 00 00 00 02 08 00, 1C, 96 02 00 08 01, 4E, 96 02 00 08 06, 4E, 96 07 00 07 03 00 00 00 08 07, "
        "3D, 17"
        "00");
    const Bytes code = AfterPool(bytes);
    EXPECT_EQ(code, expected) << HexText(code);
}

TEST(PublishSceneCode, TheStubGetsTheDefinitionAndEveryPointAClassSprite) {
    DictionaryFixture fixture(true);
    std::unique_ptr<VQPresentationPlaybackPoint> head(PointWithId(1, 1));
    head->SetNext(PointWithId(1, 2));
    head->AddBranch(PointWithId(2, 1));
    ASSERT_EQ(Gen::GenerateSceneCode(head.get(), 0, fixture.dictionary), Gen::kGenerated);

    EXPECT_EQ(fixture.stubInit->GetActionBytes()[0], 0x88);
    const Bytes stubCode(fixture.stubInit->GetActionBytes(),
                         fixture.stubInit->GetActionBytes() + fixture.stubInit->GetLength());
    // The definition is given the class of the head; the other scenes are reached through the
    // constructors that the head's class calls.
    EXPECT_EQ(stubCode, Gen::WriteDefinitionClass(0, VQString(u"Scene_00000001_0000_0001")));

    // Classes from the end of each line backwards, ids above the largest in use.
    const char16_t* expectedOrder[] = {u"Scene_00000001_0000_0002", u"Scene_00000002_0000_0001",
                                       u"Scene_00000001_0000_0001"};
    VQRenderFrame* frame = fixture.root->GetFrame(0);
    // Four tags are the stub's init action at 0 and one for each of the three points, which is why
    // the loop reads tag i + 1 while the ids start at 2.
    ASSERT_EQ(frame->GetTagCount(), 4);
    for (int i = 0; i < 3; ++i) {
        auto* init = VQDynamicCast<VQRenderDoInitAction>(frame->GetTag(i + 1));
        ASSERT_NE(init, nullptr);
        EXPECT_EQ(init->GetTargetId(), 2 + i);
        EXPECT_EQ(init->GetClassName(), expectedOrder[i]);
        // The class is recorded as depending on its parent, which has to be defined before this
        // init action extends it.
        EXPECT_EQ(init->GetDependencyName(), u"__VQPresentationPoint");
        auto* sprite = VQDynamicCast<VQRenderSpriteDef>(fixture.dictionary->GetDefinition(2 + i));
        ASSERT_NE(sprite, nullptr);
        // A class sprite has no frames; it is there to carry the export name and the init action,
        // which is the same object as the tag in the root's frame.
        EXPECT_EQ(sprite->GetFrameCount(), 0);
        EXPECT_EQ(sprite->GetInitAction(), init);
        EXPECT_EQ(fixture.dictionary->LookupName(VQString(u"__Packages.") + expectedOrder[i]), 2 + i);
    }
}

TEST(PublishSceneCode, WhatCannotBeGeneratedIsReported) {
    std::unique_ptr<VQPresentationPlaybackPoint> head(PointWithId(1, 1));
    {
        DictionaryFixture fixture(false);
        // A missing stub does not stop the scene classes. With nothing but the root in the
        // dictionary, the one class gets id 1.
        EXPECT_EQ(Gen::GenerateSceneCode(head.get(), 0, fixture.dictionary), Gen::kMissingStubClass);
        // The scene classes are still made.
        EXPECT_EQ(fixture.dictionary->LookupName(VQString(u"__Packages.Scene_00000001_0000_0001")), 1);
    }
    {
        DictionaryFixture fixture(false, false);
        // Without a root sprite there is no frame to take the init actions, so both entry points
        // refuse and the dictionary stays empty.
        EXPECT_EQ(Gen::GenerateSceneCode(head.get(), 0, fixture.dictionary), Gen::kRootNotSprite);
        EXPECT_EQ(Gen::GenerateSceneClass(*head, fixture.dictionary), Gen::kRootNotSprite);
        EXPECT_EQ(fixture.dictionary->GetDefinitionCount(), 0);
    }
    {
        DictionaryFixture fixture(true);
        // A null head is refused before the stub is touched, as its unchanged length shows.
        EXPECT_EQ(Gen::GenerateSceneCode(nullptr, 0, fixture.dictionary), Gen::kNoChain);
        EXPECT_EQ(fixture.stubInit->GetLength(), 1);
    }
    {
        // The next id would pass 65535.
        DictionaryFixture fixture(true);
        auto* last = new VQRenderSpriteDef(0xFFFF, 0, fixture.dictionary);
        last->SetRefCounted();
        fixture.dictionary->SetDefinition(0xFFFF, last);
        EXPECT_EQ(Gen::GenerateSceneCode(head.get(), 0, fixture.dictionary), Gen::kIdsExhausted);
        EXPECT_EQ(fixture.dictionary->GetDefinition(0x10000), nullptr);
        EXPECT_EQ(fixture.stubInit->GetLength(), 1);  // the stub is left alone
        EXPECT_EQ(fixture.root->GetFrame(0)->GetTagCount(), 1);
    }
    {
        // Room for one class, not for two: nothing is added.
        DictionaryFixture fixture(true);
        auto* high = new VQRenderSpriteDef(0xFFFE, 0, fixture.dictionary);
        high->SetRefCounted();
        fixture.dictionary->SetDefinition(0xFFFE, high);
        head->SetNext(PointWithId(1, 2));
        // One id, 0xFFFF, is left, but the chain now has two points. The shortage has to be
        // noticed for the chain as a whole, since going class by class would use up the last id
        // before failing.
        EXPECT_EQ(Gen::GenerateSceneCode(head.get(), 0, fixture.dictionary), Gen::kIdsExhausted);
        EXPECT_EQ(fixture.dictionary->GetDefinition(0xFFFF), nullptr);
        head->SetNext(nullptr);
    }
}

// The oversized scene is the second of two, and the head alone would be fine. An exception from
// either one has to leave no sprite, tag or rewritten stub behind, or the movie would hold part of
// a presentation.
TEST(PublishSceneCode, CodeTooLargeForTheMovieLeavesTheDictionaryAsItWas) {
    DictionaryFixture fixture(true);
    std::unique_ptr<VQPresentationPlaybackPoint> head(PointWithId(1, 1));
    VQPresentationPlaybackPoint* crowded = PointWithId(1, 2);
    head->SetNext(crowded);
    for (int i = 0; i < 400; ++i) {
        auto* action = new VQPresentationPointAction(i, i, VQString(u"VQTransformActor"), nullptr, nullptr);
        action->SetRefCounted();
        crowded->GetActions()->AddHead(action);
    }
    EXPECT_THROW(Gen::GenerateSceneCode(head.get(), 0, fixture.dictionary), VQArchiveException);
    // The two definitions are the root and the stub that the fixture put there.
    EXPECT_EQ(fixture.dictionary->GetDefinitionCount(), 2);
    EXPECT_EQ(fixture.root->GetFrame(0)->GetTagCount(), 1);
    EXPECT_EQ(fixture.stubInit->GetLength(), 1);
}
