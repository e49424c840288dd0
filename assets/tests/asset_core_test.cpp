// The asset base: tree links, lookups, the stored record, undoable setters, change
// codes and the drag payload.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "assets/core/VQAssetChildIndex.h"
#include "assets/core/VQAssetHandles.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/core/VQCAsset.h"
#include "assets/tests/asset_test_support.h"
#include "foundation/errors/VQException.h"
#include "foundation/object/VQClassRegistry.h"
#include "foundation/undo/VQUndoManager.h"

using namespace asset_test;

namespace {

// Checks assets through small trees built in memory, mostly from NamedAsset, whose Held owner
// keeps an asset alive until its scope ends. The undo tests start with an ActiveHistory, group
// edits in a scoped VQUndoTransaction and step back after that block has closed, since the
// transaction object ends with its scope. The record tests turn an asset into bytes, sometimes
// alter those bytes, and load them again. The drag tests do the same with a payload and resolve it
// back to an asset pointer. Listener tests read the codes that a CodeRecorder gathered, in the
// order in which they arrived.
Held<VQCAsset> NamedAsset(const char16_t* name, int32_t type = VQAssetType::kFolder) {
    Held<VQCAsset> asset;
    asset->SetName(name);
    asset->SetType(type);
    return asset;
}

// Each pair of digits becomes one byte, and spaces are skipped between pairs, so "0D00 01" gives
// 0D, 00, 01. A space must not split a pair, because the two characters are taken together. A
// single digit left at the end is dropped by the loop's bound, and a pair that does not start with
// a hex digit makes std::stoul throw.
Bytes Hex(const std::string& text) {
    Bytes bytes;
    for (size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        bytes.push_back(uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

// Writes the form a stored string has in the record: three marker bytes, a length in UTF-16 units,
// then each unit low byte first. For example u"ab" gives FF FE FF 02 61 00 62 00. The length is
// cut to one byte, so this helper is for short texts: 256 units would be written as length 0.
Bytes Utf16String(const std::u16string& text) {
    Bytes bytes = {0xFF, 0xFE, 0xFF, uint8_t(text.size())};
    for (char16_t c : text) {
        bytes.push_back(uint8_t(c));
        bytes.push_back(uint8_t(c >> 8));
    }
    return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace

// The cases share one parent on purpose. After two refused sorted insertions the list must still
// hold one child, and the count of 2 after the tail insertion shows that neither refusal left an
// entry behind.
TEST(AssetTree, ARefusedChildKeepsNoParentLink) {
    auto parent = NamedAsset(u"Parent");
    auto first = NamedAsset(u"Logo");
    auto second = NamedAsset(u"Logo");
    EXPECT_TRUE(parent->AddChild(first.get(), true));
    // Without the mend the refused child pointed at a parent whose list lacked it.
    EXPECT_FALSE(parent->AddChild(second.get(), true));
    EXPECT_EQ(second->GetParent(), nullptr);
    EXPECT_EQ(parent->GetChildren()->GetCount(), 1);
    // Without the mend a name that differs only in case made a sibling that the
    // lookups, which ignore case, cannot tell from the first.
    auto cased = NamedAsset(u"LOGO");
    EXPECT_FALSE(parent->AddChild(cased.get(), true));
    EXPECT_EQ(cased->GetParent(), nullptr);
    // At the tail an equal name is appended.
    EXPECT_TRUE(parent->AddChild(second.get(), false));
    EXPECT_EQ(parent->GetChildren()->GetCount(), 2);
    EXPECT_EQ(second->GetParent(), parent.get());
}

// The index of a folder's children against the plain form (the list's own walks) on
// random edits: insertions of names that often collide, differ only in case or share a
// prefix, insertions at the tail, renames that keep or break the order, removals, and
// undo and redo of steps. Both trees must answer every edit alike, hold the same names
// in the same order after it, and come back alike.
TEST(AssetTree, TheIndexOfChildrenAgreesWithThePlainFormOnRandomEdits) {
    ActiveHistory history;
    // The fixed seed gives the same edits on each run, so the run and step printed by a failure
    // can be reached again.
    std::mt19937 random(20240611);
    // Returns 0 to count - 1. The count must be above 0, since the remainder by zero is undefined;
    // an empty folder is therefore sent to the add branch before an index is picked.
    auto pick = [&](int count) { return int(random() % uint32_t(count)); };
    // Names have one to four characters from six. Ignoring case, four different characters remain,
    // so there are just 4 one-character names and 16 of two characters, and clashes come up often.
    // pick(6) leaves out the array's terminating null.
    auto randomName = [&] {
        static const char16_t kLetters[] = u"aAbBc-";
        std::u16string name(size_t(1 + pick(4)), u'a');
        for (char16_t& c : name) c = kLetters[pick(6)];
        return name;
    };
    // Copies the texts in list order, so a comparison sees a difference in order, in count or in
    // the case of a letter.
    auto names = [](VQCAsset& parent) {
        std::vector<std::u16string> all;
        for (VQUndoObject* element : *parent.GetChildren())
            all.emplace_back(static_cast<VQCAsset*>(element)->GetName().c_str());
        return all;
    };
    auto childAt = [](VQCAsset& parent, int index) {
        return static_cast<VQCAsset*>(parent.GetChildren()->GetAtIndex(index));
    };
    // The threshold is static and so shared by all folders, not kept per tree. It is saved here
    // and put back after the last run so that later tests find the old value.
    const int savedThreshold = VQAssetChildIndex::GetThreshold();
    // A list out of order stays so until its strays go: short runs from empty folders
    // keep the index's sorted form in play.
    for (int run = 0; run < 60; ++run) {
        auto fast = NamedAsset(u"Fast");
        auto plain = NamedAsset(u"Plain");
        // Each edit runs on both trees, the fast one with an index from its first child.
        auto onBoth = [&](const std::function<bool(VQCAsset&)>& edit) {
            VQAssetChildIndex::SetThreshold(0);
            const bool fastResult = edit(*fast);
            // No folder here comes near INT_MAX children, so the plain tree stays on the list's
            // walks. The threshold has to be switched between the two edits because both trees
            // read the same one.
            VQAssetChildIndex::SetThreshold(INT_MAX);
            const bool plainResult = edit(*plain);
            EXPECT_EQ(fastResult, plainResult);
        };
        for (int step = 0; step < 100; ++step) {
            const int count = fast->GetChildren()->GetCount();
            // The ranges give 75 in 100 steps to adding, 7 to renaming, 10 to removing, 5 to undo
            // and 3 to redo. Adding outweighs removing so that the folders grow.
            const int action = pick(100);
            if (action < 75 || count == 0) {
                // The name is drawn before onBoth. Drawn inside the lambda, which runs twice, it
                // would differ between the trees and the comparison would mean nothing.
                const std::u16string name = randomName();
                // Action 0 adds at the tail, about once in a run of 100 steps. That is enough to
                // put a list out of order for the steps that follow.
                const bool sorted = action != 0;
                // One transaction spans the edits of both trees, so that a later undo or redo
                // takes both back or forward together.
                VQUndoTransaction edit(u"add");
                onBoth([&](VQCAsset& parent) {
                    // Each tree gets a child of its own, since an asset has a single parent and
                    // one object could not stand in both.
                    Held<VQCAsset> child;
                    child->SetName(name.c_str());
                    return parent.AddChild(child.get(), sorted);
                });
            } else if (action < 82) {
                const int index = pick(count);
                const std::u16string name = randomName();
                VQUndoTransaction edit(u"rename");
                onBoth([&](VQCAsset& parent) {
                    childAt(parent, index)->SetName(name.c_str());
                    return true;
                });
            } else if (action < 92) {
                const int index = pick(count);
                VQUndoTransaction edit(u"remove");
                onBoth([&](VQCAsset& parent) { return parent.RemoveChild(childAt(parent, index)); });
            } else if (action < 97) {
                // This runs once, not through onBoth, because the last transaction already holds
                // the edits of both trees. A second call would go back one step too far.
                VQUndoLastTransaction();
            } else {
                VQRedoLastTransaction();
            }
            // This must be an ASSERT: the next step picks an index from the fast tree's count and
            // uses it on both, which is valid just as long as the two lists agree.
            ASSERT_EQ(names(*fast), names(*plain)) << "run " << run << ", step " << step;
        }
    }
    VQAssetChildIndex::SetThreshold(savedThreshold);
}

// A removal changes two things, the parent's list and the child's parent link. Both must belong to
// the one transaction, so that a single undo brings back both and a single redo clears both. The
// last two checks show that a child no longer in the list, and a null pointer, are answered with
// false.
TEST(AssetTree, RemovingAChildClearsItsParentAndUndoRestoresBoth) {
    ActiveHistory history;
    auto parent = NamedAsset(u"Parent");
    auto child = NamedAsset(u"Child");
    parent->AddChild(child.get(), true);
    {
        VQUndoTransaction step(u"remove");
        EXPECT_TRUE(parent->RemoveChild(child.get()));
    }
    // Without the mend the removed child still named its old parent.
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(parent->GetChildren()->GetCount(), 0);
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(child->GetParent(), parent.get());
    EXPECT_EQ(parent->GetChildren()->GetCount(), 1);
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_FALSE(parent->RemoveChild(child.get()));
    EXPECT_FALSE(parent->RemoveChild(nullptr));
}

// A move needs a child that already has a different parent, and the first two calls show both
// refusals. Both counts are checked after the real move, because a child left in its old list
// would stand in two folders at once.
TEST(AssetTree, MoveChildTakesTheChildFromItsOldParent) {
    auto a = NamedAsset(u"A");
    auto b = NamedAsset(u"B");
    auto child = NamedAsset(u"Child");
    EXPECT_FALSE(b->MoveChild(child.get()));  // no parent yet
    a->AddChild(child.get());
    EXPECT_FALSE(a->MoveChild(child.get()));  // already there
    EXPECT_TRUE(b->MoveChild(child.get()));
    EXPECT_EQ(child->GetParent(), b.get());
    EXPECT_EQ(a->GetChildren()->GetCount(), 0);
    EXPECT_EQ(b->GetChildren()->GetCount(), 1);
}

// "Clip" and "CLIP" clash because sorted insertion ignores case. The refused move must leave the
// child in its old list as well as linked to its old parent, so the lookup by name is checked
// beside the parent pointer. A child taken out before the refusal and not put back would fail that
// lookup.
TEST(AssetTree, MoveChildOntoANameTakenThereLeavesTheChildWhereItWas) {
    auto a = NamedAsset(u"A");
    auto b = NamedAsset(u"B");
    auto child = NamedAsset(u"Clip");
    auto namesake = NamedAsset(u"CLIP");
    a->AddChild(child.get());
    b->AddChild(namesake.get());
    {
        VQUndoTransaction step(u"move");
        EXPECT_FALSE(b->MoveChild(child.get()));
    }
    EXPECT_EQ(child->GetParent(), a.get());
    EXPECT_EQ(a->FindChildByName(VQString(u"Clip")), child.get());
    EXPECT_EQ(b->GetChildren()->GetCount(), 1);
    // At the tail (unsorted) names are not compared.
    EXPECT_TRUE(b->MoveChild(child.get(), false));
    EXPECT_EQ(child->GetParent(), b.get());
}

// The child's owner lies outside the inner block, so the child outlives its parent. Its link must
// be cleared when the parent goes, or GetParent would return a dangling pointer.
TEST(AssetTree, DestroyingAParentLeavesSurvivingChildrenWithoutAParent) {
    auto child = NamedAsset(u"Child");
    {
        auto parent = NamedAsset(u"Parent");
        parent->AddChild(child.get());
        // This folder has no owner in the test, unlike the child above, so the parent is destroyed
        // with both kinds of children in its list.
        parent->AddFolder(VQAssetType::kPicturesFolder, VQAssetText::kPictures);
    }
    EXPECT_EQ(child->GetParent(), nullptr);
}

TEST(AssetLookup, NamesIgnoreCaseAndSymbolNamesDoNot) {
    auto root = NamedAsset(u"Root");
    VQCAsset* pictures = root->AddFolder(VQAssetType::kFolder, VQAssetText::kPictures);
    ASSERT_NE(pictures, nullptr);
    EXPECT_EQ(pictures->GetKindText(), VQString(u"Asset Folder"));
    auto logo = NamedAsset(u"Logo", VQAssetType::kImage);
    logo->SetSymbolName(VQString(u"LogoSymbol"));
    pictures->AddChild(logo.get());
    EXPECT_EQ(root->FindByName(VQString(u"pictures")), pictures);
    // The logo sits below Pictures, so this also shows that the search goes deeper than the root's
    // own children.
    EXPECT_EQ(root->FindByName(VQString(u"LOGO")), logo.get());
    EXPECT_EQ(root->FindBySymbolName(VQString(u"LogoSymbol")), logo.get());
    EXPECT_EQ(root->FindBySymbolName(VQString(u"logosymbol")), nullptr);
    // The count takes in Pictures and the logo beneath it, but not the root itself.
    EXPECT_EQ(root->GetDescendantCount(), 2);
    // The kImage type alone gives no image index; it stays at -1 until one is set.
    EXPECT_EQ(logo->GetImageIndex(), -1);
}

TEST(AssetUndo, DescriptionAndParentComeBackSeparately) {
    ActiveHistory history;
    auto parent = NamedAsset(u"P");
    auto asset = NamedAsset(u"A");
    {
        VQUndoTransaction step(u"describe");
        asset->SetDescription(VQString(u"New text"));
    }
    {
        VQUndoTransaction step(u"parent");
        // The link is set directly, without AddChild, so this step records the parent field alone
        // and no list change.
        asset->SetParent(parent.get());
    }
    // Steps come back in reverse order: the parent first, with the new description still in place,
    // then the description, which returns to its default text.
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(asset->GetParent(), nullptr);
    EXPECT_EQ(asset->GetDescription(), VQString(u"New text"));
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(asset->GetDescription(), VQString(u"No Details"));
    EXPECT_EQ(asset->GetParent(), nullptr);
}

TEST(AssetUndo, UseCountIsRecordedAndNotified) {
    ActiveHistory history;
    auto asset = NamedAsset(u"A");
    CodeRecorder recorder;
    asset->AddListener(&recorder);
    {
        VQUndoTransaction step(u"use");
        asset->IncrementUseCount();
        asset->IncrementUseCount();
    }
    EXPECT_EQ(asset->GetUseCount(), 2);
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(asset->GetUseCount(), 0);
    // Two increments and the undo of each give four notices. The count is taken before the
    // decrement below, which could add its own.
    EXPECT_EQ(std::count(recorder.codes.begin(), recorder.codes.end(), VQAssetChange::kUseCount), 4);
    // The count is already 0 here, and a further decrement must leave it there and not make it
    // negative.
    asset->DecrementUseCount();
    EXPECT_EQ(asset->GetUseCount(), 0);
    // The recorder is declared after the asset and so is destroyed first. It has to be taken off
    // the list before that, or the asset would keep a pointer to a dead listener.
    asset->RemoveListener(&recorder);
}

TEST(AssetChanges, RefreshOfTheAddActorClearsItsPropertyObject) {
    auto asset = NamedAsset(u"VQAddActor", VQAssetType::kDesignElement);
    VQRenderActionObject number(3.0);
    // The value is set before the recorder is attached, so that the recorded codes begin with
    // those of Refresh.
    asset->GetPropertyObject() = number;
    CodeRecorder recorder;
    asset->AddListener(&recorder);
    asset->Refresh(asset.get(), -1);
    // An ASSERT guards the indexing below. More codes may follow, but the first two and their
    // order are fixed: replaced, with a null parameter, then changed.
    ASSERT_GE(recorder.codes.size(), 2u);
    EXPECT_EQ(recorder.codes[0], VQAssetChange::kPropertyObjectReplaced);
    EXPECT_EQ(recorder.codes[1], VQAssetChange::kPropertyObjectChanged);
    EXPECT_EQ(recorder.parameters[0], nullptr);
    EXPECT_TRUE(asset->GetPropertyObject().IsUndefined());
    asset->RemoveListener(&recorder);
}

TEST(AssetChanges, AChildChangeIsForwardedOnlyWithAnAssetParameter) {
    auto parent = NamedAsset(u"P");
    auto child = NamedAsset(u"C");
    parent->AddChild(child.get());
    // The parent is made a listener of the child so that the rename below reaches its OnChange,
    // where the choice to forward or not is made.
    child->AddListener(parent.get());
    CodeRecorder recorder;
    parent->AddListener(&recorder);
    // A rename passes its text: it must not be taken for an asset.
    child->SetName(u"D");
    EXPECT_TRUE(recorder.codes.empty());
    // Calls the handler directly in the child's place. The asset is packed with VQAssetParameter
    // and must be read back with VQAssetFromParameter, as the check below does.
    parent->OnChange(child.get(), VQAssetChange::kChildChanged, VQAssetParameter(child.get()));
    ASSERT_EQ(recorder.codes.size(), 1u);
    EXPECT_EQ(recorder.codes[0], VQAssetChange::kChildChanged);
    EXPECT_EQ(VQAssetFromParameter(recorder.parameters[0]), child.get());
    parent->RemoveListener(&recorder);
    child->RemoveListener(parent.get());
}

// ---- stored record ----

TEST(AssetRecord, Version2MatchesTheHandWrittenBytes) {
    auto asset = NamedAsset(u"ab", VQAssetType::kFolder);
    asset->SetFlags(1);
    asset->SetKindText(VQString(u"K"));
    // The property object's bytes come from its own Serialize, so this test fixes where they stand
    // in the record, not their inner form.
    const Bytes property = StoreWith([](VQArchive& ar) { VQRenderActionObject().Serialize(ar); });
    // Integers are stored low byte first, so 02000000 is record version 2. An empty string still
    // takes four bytes, FF FE FF 00. The description must come last: the version 1 test relies on
    // this when it cuts the record short.
    const Bytes expected = Join({Hex("02000000 01000000"), Utf16String(u"ab"),
                                 Hex("00000000 01000000 0D000000 00"), Utf16String(u"K"), Utf16String(u""),
                                 Hex("FFFFFFFF 01000000 00000000 00000000"), property, Hex("01000000 0000"),
                                 Utf16String(u"No Details")});
    EXPECT_EQ(StoreWith([&](VQArchive& ar) { asset->Serialize(ar); }), expected);
}

TEST(AssetRecord, StoresAndLoadsItsTreeAndFields) {
    auto root = NamedAsset(u"Root", VQAssetType::kFolder);
    root->SetMediaRect(-20, 0, 400, 300);
    root->SetDescription(VQString(u"Described"));
    root->SetSourceId(0x10000003);
    root->SetSymbolName(VQString(u"Sym"));
    auto child = NamedAsset(u"Child", VQAssetType::kImage);
    root->AddChild(child.get());
    const Bytes stored = StoreObject(root.get());
    Held<VQCAsset> loaded(LoadObject<VQCAsset>(stored));
    ASSERT_NE(loaded.get(), nullptr);
    EXPECT_EQ(loaded->GetMediaRect(), VQRect(-20, 0, 400, 300));
    EXPECT_EQ(loaded->GetDescription(), VQString(u"Described"));
    EXPECT_EQ(loaded->GetSourceId(), 0x10000003);
    ASSERT_EQ(loaded->GetChildren()->GetCount(), 1);
    auto* loadedChild = static_cast<VQCAsset*>(loaded->GetChildren()->GetHead());
    // The link must name the newly loaded root, not the asset that was stored.
    EXPECT_EQ(loadedChild->GetParent(), loaded.get());
    // Storing the loaded tree again must give the same bytes, which also covers stored fields that
    // are not compared one by one above.
    EXPECT_EQ(StoreObject(loaded.get()), stored);
}

TEST(AssetRecord, AnUnsetMediaRectangleIsOneZeroByteAndReadsBackUnset) {
    auto asset = NamedAsset(u"A");
    const Bytes stored = StoreWith([&](VQArchive& ar) { asset->Serialize(ar); });
    Held<VQCAsset> loaded;
    // A rectangle is set first, so that the empty one found afterwards proves that loading
    // overwrites an old value.
    loaded->SetMediaRect(1, 2, 3, 4);
    LoadWith(stored, [&](VQArchive& ar) { loaded->Serialize(ar); });
    EXPECT_TRUE(loaded->GetMediaRect().IsEmpty());
}

TEST(AssetRecord, Version1ReadsWithTheDefaultDescriptionAndOthersFail) {
    auto asset = NamedAsset(u"A");
    asset->SetDescription(VQString(u"kept out of version 1"));
    Bytes stored = StoreWith([&](VQArchive& ar) { asset->Serialize(ar); });
    // Version 1 is version 2 without the description at its end.
    const Bytes description = Utf16String(u"kept out of version 1");
    // The 21 characters take 4 + 2 * 21 = 46 bytes with their prefix, and exactly these are cut
    // from the end.
    stored.resize(stored.size() - description.size());
    // The version is stored low byte first and its other three bytes are 0, so changing this one
    // byte changes the whole number.
    stored[0] = 1;
    Held<VQCAsset> loaded;
    LoadWith(stored, [&](VQArchive& ar) { loaded->Serialize(ar); });
    EXPECT_EQ(loaded->GetDescription(), VQString(u"No Details"));
    stored[0] = 3;
    // A try block is used where EXPECT_THROW would check the type alone, because the cause matters
    // too: the load must fail over the version, not over a record that ends early.
    try {
        LoadWith(stored, [&](VQArchive& ar) { loaded->Serialize(ar); });
        FAIL() << "version 3 was read";
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, VQArchiveException::badSchema);
    }
}

TEST(AssetRecord, AChildListOfAnotherClassIsRefused) {
    // A stored child list that names an undoable object that is no asset.
    auto root = NamedAsset(u"Root");
    auto child = NamedAsset(u"Child");
    root->AddChild(child.get());
    Bytes stored = StoreObject(root.get());
    // The child's class id (10001) sits after its tag header: make it a plain list (an
    // undoable object of the foundation).
    const Bytes id = Hex("11270000");
    // The root is a VQCAsset too and has the same id, 10001 or 0x2711, so a search from the first
    // byte could stop at the root's. Starting 8 bytes in passes over the head of the record.
    auto at = std::search(stored.begin() + 8, stored.end(), id.begin(), id.end());
    ASSERT_NE(at, stored.end());
    const int32_t listId = VQ_RUNTIME_CLASS(VQUndoObjectUndoList)->classId;
    if (listId <= 0) GTEST_SKIP() << "the undoable list has no class id";
    // The id is overwritten in place, low byte first like the pattern searched for, so the record
    // keeps its length and the class is the one thing that changes.
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(uint32_t(listId) >> (8 * i));
    EXPECT_THROW(LoadObject<VQCAsset>(stored), VQArchiveException);
}

// ---- drag payload ----

TEST(AssetDrag, ThePayloadIsAHandleThatOnlyThisProcessResolves) {
    auto asset = NamedAsset(u"Dragged");
    Bytes payload = VQAssetHandles::MakePayload(*asset);
    ASSERT_EQ(payload.size(), 8u);
    EXPECT_EQ(VQAssetHandles::ResolvePayload(payload.data(), payload.size()), asset.get());
    // Another process id.
    Bytes foreign = payload;
    // Flipping all bits of the byte gives a different process id whatever the real one is.
    foreign[0] ^= 0xFF;
    EXPECT_EQ(VQAssetHandles::ResolvePayload(foreign.data(), foreign.size()), nullptr);
    // A handle never handed out, a short payload.
    Bytes unknown = payload;
    // Byte 7 is the last byte of the handle, its highest on a little-endian machine, so the handle
    // becomes far larger than those given out so far.
    unknown[7] = 0x7F;
    EXPECT_EQ(VQAssetHandles::ResolvePayload(unknown.data(), unknown.size()), nullptr);
    EXPECT_EQ(VQAssetHandles::ResolvePayload(payload.data(), 4), nullptr);
}

// The payload outlives the asset here. Destroying the asset must end its handle, since a table
// that still held the pointer would hand out freed memory.
TEST(AssetDrag, AHandleOfADestroyedAssetResolvesToNothing) {
    Bytes payload;
    {
        auto asset = NamedAsset(u"Gone");
        payload = VQAssetHandles::MakePayload(*asset);
    }
    EXPECT_EQ(VQAssetHandles::ResolvePayload(payload.data(), payload.size()), nullptr);
}

TEST(AssetDrag, StartDragHandsThePayloadToTheDropSource) {
    struct Source : VQAssetDropSource {
        std::vector<uint8_t> seen;
        VQString format;
        uint32_t RunDrag(const char16_t* name, const std::vector<uint8_t>& payload, uint32_t allowed) override {
            seen = payload;
            format = name;
            // The answer of 2 checks two things at once: StartDrag allowed that effect, and it
            // passes the drop source's answer back to its caller.
            return allowed & 2;
        }
    } source;
    auto asset = NamedAsset(u"Dragged");
    EXPECT_EQ(asset->StartDrag(&source), 2u);
    EXPECT_EQ(source.format, VQString(u"VQThemeAssetClipboardFormat"));
    EXPECT_EQ(VQAssetHandles::ResolvePayload(source.seen.data(), source.seen.size()), asset.get());
    // Without a drop source there is no drag, and the answer is 0, the same as for no effect.
    EXPECT_EQ(asset->StartDrag(nullptr), 0u);
}

TEST(AssetClasses, TheRegistryCreatesEveryAssetClassOfThisLibraryById) {
    const struct {
        int32_t id;
        const char* name;
        uint32_t version;
    } classes[] = {
        {10000, "VQCAssetTheme", 1},       {10001, "VQCAsset", 2},           {10002, "VQCAssetBase", 1},
        {10003, "VQCAssetPresentation", 1}, {10009, "VQCAssetCommonMedia", 1}, {10012, "VQCAssetSource", 3},
        {10013, "VQCAssetSourceSWF", 1},   {10017, "VQCAssetSourceImage", 1}, {10019, "VQCAssetSourceBlob", 1},
    };
    for (const auto& c : classes) {
        const VQRuntimeClass* record = VQClassRegistry::Get()->FindById(c.id);
        ASSERT_NE(record, nullptr) << c.id;
        EXPECT_STREQ(record->className, c.name);
        // The schema holds the version with the top bit set, so version 2 of VQCAsset is
        // 0x80000002.
        EXPECT_EQ(record->schema, 0x80000000u | c.version) << c.name;
        Held<VQCAsset> created(static_cast<VQCAsset*>(record->CreateObject()));
        ASSERT_NE(created.get(), nullptr) << c.name;
        EXPECT_TRUE(created->IsKindOf(VQ_RUNTIME_CLASS(VQCAsset)));
        // A class that lacked its own runtime record would return its base's here, and a stored
        // object would then be written under the wrong id.
        EXPECT_EQ(created->GetRuntimeClass(), record);
    }
}
