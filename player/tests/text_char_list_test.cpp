// The character list's format table: records name their formats by slots, and the table
// holds one count on each format while any record of the list uses it.

#include <gtest/gtest.h>

#include <vector>

#include "player/tests/text_test_support.h"
#include "player/text/VQTextCharList.h"
#include "script/builtins/VQRenderActionTextFormat.h"

namespace {

using TF = VQRenderActionTextFormat;
using Node = VQTextCharList::Node;

class TextCharList : public ::testing::Test {
protected:
    TF* NewFormat() {
        held.emplace_back(TF::Create(&player));
        return TF::From(&held.back());
    }
    std::vector<TF*> FormatsOf(const VQTextCharList& list) const {
        std::vector<TF*> formats;
        for (const Node* node = list.GetHead(); node; node = list.Next(node)) formats.push_back(list.FormatOf(node->record));
        return formats;
    }
    TextPlayer player;
    std::vector<VQRenderActionObject> held;
};

TEST_F(TextCharList, AFormatIsCountedOnceWhileRecordsUseItAndLetGoWithTheLast) {
    TF* a = NewFormat();
    TF* b = NewFormat();
    const uint32_t alone = a->GetRefCount();
    VQTextCharList list;
    std::vector<Node*> nodes;
    for (int i = 0; i < 600; ++i) {  // more than one block of nodes
        nodes.push_back(list.AddTail());
        list.SetFormat(nodes.back()->record, i % 3 == 2 ? b : a);
    }
    EXPECT_EQ(a->GetRefCount(), alone + 1);
    EXPECT_EQ(b->GetRefCount(), alone + 1);
    int visits = 0;
    list.ForEachFormat([&](TF*) { ++visits; });
    EXPECT_EQ(visits, 2);

    // Every record of b let go of it (removed, or given another format or none): the
    // table lets go too, and a later format takes the freed slot without mixing them up.
    for (size_t i = 2; i < nodes.size(); i += 3) {
        if (i % 2) list.Remove(nodes[i]);
        else list.SetFormat(nodes[i]->record, i % 4 ? nullptr : a);
    }
    EXPECT_EQ(b->GetRefCount(), alone);
    EXPECT_EQ(a->GetRefCount(), alone + 1);
    TF* c = NewFormat();
    list.SetFormat(list.GetTail()->record, c);
    EXPECT_EQ(list.FormatOf(list.GetTail()->record), c);
    EXPECT_EQ(list.FormatOf(list.GetHead()->record), a);
    for (TF* format : FormatsOf(list)) EXPECT_TRUE(format == a || format == c || format == nullptr);

    // Emptied one by one, then all at once: no counts remain.
    while (list.GetCount() > 300) list.Remove(list.GetHead());
    EXPECT_EQ(a->GetRefCount(), alone + 1);
    list.RemoveAll();
    EXPECT_EQ(a->GetRefCount(), alone);
    EXPECT_EQ(c->GetRefCount(), alone);
    Node* again = list.AddTail();
    EXPECT_EQ(list.FormatOf(again->record), nullptr);
    list.SetFormat(again->record, b);
    list.Remove(again);
    EXPECT_EQ(b->GetRefCount(), alone);
}

}  // namespace
