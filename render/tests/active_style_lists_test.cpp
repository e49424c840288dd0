#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "render/raster/VQActiveStyleLists.h"
#include "render/raster/VQRasterFillStyle.h"

namespace {

using List = std::vector<const VQRasterFillStyle*>;

// The plain form: the list edited in place.
void Change(List& list, const VQRasterFillStyle* style, bool in) {
    if (in) {
        list.insert(list.begin() + long(VQActiveStyleLists::InsertionPoint(list.data(), list.size(), style)), style);
    } else {
        const auto found = std::find(list.begin(), list.end(), style);
        if (found != list.end()) list.erase(found);
    }
}

List Kept(const VQActiveStyleLists& lists, uint32_t number) {
    return List(lists.GetStyles(number), lists.GetStyles(number) + lists.GetLength(number));
}

}  // namespace

// Walks that bring random styles in and out (equal orders, negative orders, the same list
// reached along different walks) step from kept list to kept list exactly as a list edited
// in place changes, and a list reached twice is the same kept list.
TEST(ActiveStyleLists, StepsMatchTheListEditedInPlace) {
    std::mt19937 rng(3);
    VQRasterFillStyle styles[12];
    for (int i = 0; i < 12; ++i) styles[i].order = (i % 5 - 1) << 16;  // orders repeat; some negative
    VQActiveStyleLists lists;
    std::vector<std::pair<List, uint32_t>> seen;
    for (int walk = 0; walk < 400; ++walk) {
        List plain;
        uint32_t kept = VQActiveStyleLists::kEmpty;
        for (int step = 0; step < 30; ++step) {
            const VQRasterFillStyle* style = &styles[rng() % 12];
            const bool in = std::find(plain.begin(), plain.end(), style) == plain.end();
            Change(plain, style, in);
            kept = lists.Next(kept, style, in);
            ASSERT_NE(kept, VQActiveStyleLists::kNone);
            ASSERT_EQ(Kept(lists, kept), plain) << "walk " << walk << " step " << step;
            for (const auto& [list, number] : seen) {
                if (list == plain) {
                    ASSERT_EQ(number, kept);
                }
            }
            seen.emplace_back(plain, kept);
        }
        if (walk % 100 == 99) {
            lists.Clear();
            seen.clear();
        }
    }
}

// A list longer than the limit is refused (the walk keeps its own list from there on).
TEST(ActiveStyleLists, LongListsAreRefused) {
    std::vector<VQRasterFillStyle> styles(VQActiveStyleLists::kMaxLength + 1);
    VQActiveStyleLists lists;
    uint32_t kept = VQActiveStyleLists::kEmpty;
    for (uint32_t i = 0; i < VQActiveStyleLists::kMaxLength; ++i) kept = lists.Next(kept, &styles[i], true);
    EXPECT_EQ(lists.GetLength(kept), VQActiveStyleLists::kMaxLength);
    EXPECT_EQ(lists.Next(kept, &styles.back(), true), VQActiveStyleLists::kNone);
    EXPECT_FALSE(lists.IsFull());
}
