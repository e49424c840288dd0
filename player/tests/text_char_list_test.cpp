// The character list's format table: records name their formats by slots, and the table
// holds one count on each format while any record of the list uses it.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <list>
#include <random>
#include <string>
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
    for (int i = 0; i < 600; ++i) list.SetFormat(list.AddTail()->record, i % 3 == 2 ? b : a);
    EXPECT_EQ(a->GetRefCount(), alone + 1);
    EXPECT_EQ(b->GetRefCount(), alone + 1);
    int visits = 0;
    list.ForEachFormat([&](TF*) { ++visits; });
    EXPECT_EQ(visits, 2);

    // Every record of b let go of it (removed, or given another format or none): the
    // table lets go too, and a later format takes the freed slot without mixing them up.
    // From the back, so that a removal moves none of the records still to visit.
    for (int32_t i = 599; i >= 2; --i) {
        if (i % 3 != 2) continue;
        if (i % 2) list.Remove(list.NodeAt(i));
        else list.SetFormat(list.NodeAt(i)->record, i % 4 ? nullptr : a);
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


// The list's records as a string of their codes, the followed record marked by '|'.
std::string CharListCodes(const VQTextCharList& list, const Node* followed) {
    std::string out;
    for (const Node* node = list.GetHead(); node; node = list.Next(node)) {
        if (node == followed) out += '|';
        out += char(node->record.code);
    }
    return out;
}

void FillCharList(VQTextCharList& list, const char* codes) {
    for (const char* c = codes; *c; ++c) list.AddTail()->record.code = uint16_t(*c);
}

// The followed pointer stays on its record through every change the way a link would, and
// moves to the record after when its own goes (the one before at the end).
TEST(TextCharListEdits, TheFollowedPointerStaysOnItsRecord) {
    struct Case {
        const char* name;
        int32_t caret;
        void (*edit)(VQTextCharList&);
        const char* expected;
    };
    const Case cases[] = {
        {"insert before it", 2,
         [](VQTextCharList& l) {
             Node* first = l.InsertAt(1, 2);
             first[0].record.code = 'x';
             first[1].record.code = 'y';
         },
         "axyb|cde"},
        {"insert after it", 2, [](VQTextCharList& l) { l.InsertAt(3, 1)->record.code = 'x'; }, "ab|cxde"},
        {"insert at it", 2, [](VQTextCharList& l) { l.InsertBefore(l.NodeAt(2))->record.code = 'x'; }, "abx|cde"},
        {"many inserts, growing", 4,
         [](VQTextCharList& l) {
             for (int i = 0; i < 300; ++i) l.InsertAt(0, 1)->record.code = 'x';
             l.RemoveRange(0, 300);
         },
         "abcd|e"},
        {"breaks before each", 2,
         [](VQTextCharList& l) {
             l.InsertBeforeEach({0, 2, 5});
             for (int32_t i = 0; i < l.GetCount(); ++i)
                 if (l.NodeAt(i)->record.code == 0) l.NodeAt(i)->record.code = '/';
         },
         "/ab/|cde/"},
        {"breaks before each, storage moved", 2,
         [](VQTextCharList& l) {
             l.InsertAt(0, 1000);  // storage far larger than the records left
             l.RemoveRange(0, 1000);
             l.InsertBeforeEach({0, 2, 5});
             for (int32_t i = 0; i < l.GetCount(); ++i)
                 if (l.NodeAt(i)->record.code == 0) l.NodeAt(i)->record.code = '/';
         },
         "/ab/|cde/"},
        {"remove before it", 3, [](VQTextCharList& l) { l.RemoveRange(0, 2); }, "c|de"},
        {"remove it", 2, [](VQTextCharList& l) { l.Remove(l.NodeAt(2)); }, "ab|de"},
        {"remove it at the end", 4, [](VQTextCharList& l) { l.RemoveRange(3, 2); }, "ab|c"},
        {"remove where, it too", 1,
         [](VQTextCharList& l) { l.RemoveWhere(0, [](const VQRenderCharacterRecord& r) { return r.code < 'd'; }); },
         "|de"},
        {"remove where, after it", 1,
         [](VQTextCharList& l) { l.RemoveWhere(2, [](const VQRenderCharacterRecord& r) { return r.code != 'e'; }); },
         "a|be"},
        {"remove all", 1, [](VQTextCharList& l) { l.RemoveAll(); }, ""},
    };
    for (const Case& c : cases) {
        VQTextCharList list;
        Node* followed = nullptr;
        list.FollowPointer(&followed);
        FillCharList(list, "abcde");
        followed = list.NodeAt(c.caret);
        c.edit(list);
        EXPECT_EQ(CharListCodes(list, followed), c.expected) << c.name;
        if (list.IsEmpty()) {
            EXPECT_EQ(followed, nullptr) << c.name;
        }
    }
}

// A removal lets go of the formats of the records it takes, in one pass or a range.
TEST_F(TextCharList, RemovalsInOnePassLetGoOfTheirFormats) {
    TF* a = NewFormat();
    const uint32_t alone = a->GetRefCount();
    VQTextCharList list;
    FillCharList(list, "abcabc");
    list.SetFormat(list.NodeAt(1)->record, a);
    list.SetFormat(list.NodeAt(4)->record, a);
    list.RemoveWhere(0, [](const VQRenderCharacterRecord& r) { return r.code == 'b'; });
    EXPECT_EQ(a->GetRefCount(), alone);
    EXPECT_EQ(CharListCodes(list, nullptr), "acac");
    list.SetFormat(list.NodeAt(3)->record, a);
    list.RemoveRange(2, 2);
    EXPECT_EQ(a->GetRefCount(), alone);
    EXPECT_EQ(CharListCodes(list, nullptr), "ac");
}


// Random edits of the list agree step by step with a plain linked list of the same records,
// the followed pointer with an iterator that keeps to its record the way a link does.
TEST(TextCharListEdits, RandomEditsAgreeWithALinkedModel) {
    std::mt19937 random(20261215);
    auto below = [&](int32_t n) { return n <= 0 ? 0 : int32_t(random() % uint32_t(n)); };
    VQTextCharList list;
    Node* followed = nullptr;
    list.FollowPointer(&followed);
    std::list<int32_t> model;  // each record's own number, kept in its advance
    auto modelFollowed = model.end();
    int32_t nextNumber = 1;
    auto fresh = [&](Node* node) { node->record.advance = nextNumber++; };
    auto modelAt = [&](int32_t index) { return std::next(model.begin(), index); };
    // The model's followed record after the records the function picks went: the first
    // kept one after it, else the last kept one.
    auto removeFromModel = [&](auto&& picked) {
        const bool hadFollowed = modelFollowed != model.end();
        bool passed = false;
        auto nextKept = model.end();
        int32_t lastKept = -1;
        for (auto it = model.begin(); it != model.end(); ++it) {
            if (it == modelFollowed) passed = true;
            if (!picked(it)) {
                lastKept = *it;
                if (passed && nextKept == model.end()) nextKept = it;
            }
        }
        const int32_t target = !hadFollowed ? 0 : nextKept != model.end() ? *nextKept : lastKept;
        for (auto it = model.begin(); it != model.end();) it = picked(it) ? model.erase(it) : std::next(it);
        modelFollowed = model.end();
        if (target > 0)
            for (auto it = model.begin(); it != model.end(); ++it)
                if (*it == target) modelFollowed = it;
    };
    for (int step = 0; step < 3000; ++step) {
        const int32_t count = list.GetCount();
        switch (below(6)) {
        case 0: {  // a few records at a place
            const int32_t at = below(count + 1), n = 1 + below(4);
            Node* first = list.InsertAt(at, n);
            for (int32_t i = 0; i < n; ++i) fresh(first + i);
            for (int32_t i = 0; i < n; ++i) model.insert(modelAt(at), first[n - 1 - i].record.advance);
            break;
        }
        case 1: {  // one record before each of some places
            std::vector<int32_t> at;
            for (int32_t i = below(count + 1); i <= count && at.size() < 5; i += 1 + below(8)) at.push_back(i);
            list.InsertBeforeEach(at);
            for (size_t k = at.size(); k-- > 0;) {
                fresh(list.NodeAt(at[k] + int32_t(k)));
                model.insert(modelAt(at[k]), list.NodeAt(at[k] + int32_t(k))->record.advance);
            }
            break;
        }
        case 2: {  // a range
            const int32_t at = below(count + 1), n = below(5);
            list.RemoveRange(at, n);
            const int32_t end = std::min(count, at + n);
            const int32_t low = std::min(at, count);
            std::vector<int32_t> gone(modelAt(low), modelAt(end));
            removeFromModel([&](std::list<int32_t>::iterator it) {
                return std::find(gone.begin(), gone.end(), *it) != gone.end();
            });
            break;
        }
        case 3: {  // every third record from a place on
            const int32_t from = below(count + 1);
            std::vector<int32_t> after(modelAt(from), model.end());
            list.RemoveWhere(from, [](const VQRenderCharacterRecord& r) { return r.advance % 3 == 0; });
            removeFromModel([&](std::list<int32_t>::iterator it) {
                return *it % 3 == 0 && std::find(after.begin(), after.end(), *it) != after.end();
            });
            break;
        }
        case 4:  // the followed pointer goes elsewhere
            if (count > 0 && below(4) > 0) {
                const int32_t at = below(count);
                followed = list.NodeAt(at);
                modelFollowed = modelAt(at);
            } else {
                followed = nullptr;
                modelFollowed = model.end();
            }
            break;
        default:  // and now and then everything
            if (below(20) == 0) {
                list.RemoveAll();
                model.clear();
                modelFollowed = model.end();
            }
            break;
        }
        std::vector<int32_t> numbers;
        for (const Node* node = list.GetHead(); node; node = list.Next(node)) numbers.push_back(node->record.advance);
        ASSERT_EQ(numbers, std::vector<int32_t>(model.begin(), model.end())) << "step " << step;
        ASSERT_EQ(followed ? int32_t(followed->record.advance) : 0, modelFollowed == model.end() ? 0 : *modelFollowed)
            << "step " << step;
    }
}

}  // namespace
