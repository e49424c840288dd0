#include "render/raster/VQReferenceScanConverter.h"

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#include "render/raster/VQRasterFillStyle.h"
#include "render/surface/VQPixelSpans.h"

namespace {

using Stack = std::vector<const VQRasterFillStyle*>;  // topmost first

struct State {
    std::map<const VQRasterFillStyle*, int> inside;  // winding count or 0/1
    std::vector<const VQRasterFillStyle*> active;    // in stacking order, topmost first

    bool IsInside(const VQRasterFillStyle* s) const {
        auto it = inside.find(s);
        return it != inside.end() && it->second != 0;
    }

    bool ClipSatisfied(const VQRasterFillStyle* head) const {
        for (int depth = 0; head && depth < 64; ++depth) {
            bool in = false;
            if (!head->next) {
                in = IsInside(head);
            } else {
                for (const VQRasterFillStyle* s = head->next; s && !in; s = s->next) in = IsInside(s);
            }
            if (!in) return false;
            if (!head->clipChain) return true;
            if (head->clipChain == head) return IsInside(head);
            head = head->clipChain;
        }
        return head == nullptr;
    }

    void Apply(const VQRasterCrossing& c) {
        for (const VQRasterFillStyle* s : {c.styleA, c.styleB}) {
            if (!s) continue;
            int& count = inside[s];
            const bool was = count != 0;
            count = (c.flags & 2) ? count + c.direction : (was ? 0 : 1);
            const bool now = count != 0;
            if (was == now) continue;
            if (now) {
                // Above every style of a lower order; among equal orders the newest on top;
                // negative orders beneath everything.
                size_t at = active.size();
                if (s->order >= 0) {
                    for (size_t i = 0; i < active.size(); ++i) {
                        if (active[i]->order <= s->order) {
                            at = i;
                            break;
                        }
                    }
                }
                active.insert(active.begin() + long(at), s);
            } else {
                active.erase(std::find(active.begin(), active.end(), s));
            }
        }
    }

    Stack Visible() const {
        Stack stack;
        for (const VQRasterFillStyle* s : active) {
            if (s->fillKind == 0) break;
            if (s->clipChain && !ClipSatisfied(s->clipChain)) continue;
            if (stack.size() == 256) stack.back() = s; else stack.push_back(s);
            if (s->IsOpaque() && s->blendMode <= 1) break;
        }
        return stack;
    }
};

VQPixel Resolve(const Stack& stack) {
    if (stack.empty()) return VQPixel();
    VQPixel colour = stack.back()->colour;
    for (size_t i = stack.size() - 1; i-- > 0;) VQBlendPixel(stack[i]->blendMode, stack[i]->colour, colour);
    return colour;
}

}  // namespace

void VQReferenceSpans::ScanConvertRow(const VQRasterRow* rows, int factor, int32_t left, int32_t right,
                                      VQPixel* out) {
    const int n = factor;
    const int shift = n == 4 ? 2 : n == 2 ? 1 : 0;
    const int64_t firstSample = int64_t(left) * n, lastSample = int64_t(right) * n + n - 1;
    // shown[k][s - firstSample]: the stack at each sub-sample.
    std::vector<std::vector<const Stack*>> shown(static_cast<size_t>(n));
    std::deque<Stack> stacks;  // stable addresses
    std::vector<bool> pixelTouched(size_t(right - left + 1), false);
    for (int k = 0; k < n; ++k) {
        std::vector<std::pair<int64_t, const VQRasterCrossing*>> sorted;
        for (uint32_t i = 0; i < rows[k].count; ++i) sorted.push_back({int64_t(rows[k].crossings[i].x), &rows[k].crossings[i]});
        // By x, keeping the entry order among equal x; the sub-sample is x's integer part.
        std::stable_sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& entry : sorted) entry.first >>= 16;
        State state;
        // Nothing shows left of the first crossing: the empty stack, weighed like any other.
        stacks.emplace_back();
        const Stack* current = &stacks.back();
        size_t next = 0;
        shown[size_t(k)].assign(size_t(lastSample - firstSample + 1), nullptr);
        for (int64_t s = firstSample - 1; s <= lastSample; ++s) {
            // Crossings at this sub-sample (all those left of the span at the first step).
            for (; next < sorted.size() && sorted[next].first <= s; ++next) {
                state.Apply(*sorted[next].second);
                Stack visible = state.Visible();
                if (*current == visible) continue;
                stacks.push_back(std::move(visible));
                current = &stacks.back();
                if (s >= firstSample) pixelTouched[size_t((s >> shift) - left)] = true;
            }
            if (s >= firstSample) shown[size_t(k)][size_t(s - firstSample)] = current;
        }
    }
    auto same = [](const Stack* a, const Stack* b) { return *a == *b; };
    for (int32_t x = left; x <= right; ++x) {
        std::vector<std::pair<const Stack*, uint32_t>> entries;
        auto add = [&](const Stack* st, uint32_t w) {
            for (auto& e : entries) {
                if (same(e.first, st)) {
                    e.second += w;
                    return;
                }
            }
            entries.push_back({st, w});
        };
        // A pixel a crossing touches is weighted as one pixel, and so is a run of one pixel
        // between two such pixels (or the span's ends); longer runs are weighted as runs.
        auto touched = [&](int32_t px) { return px < left || px > right || pixelTouched[size_t(px - left)]; };
        const bool cell = pixelTouched[size_t(x - left)] || (touched(x - 1) && touched(x + 1));
        for (int k = 0; k < n; ++k) {
            for (int j = 0; j < n; ++j) {
                const Stack* st = shown[size_t(k)][size_t(int64_t(x) * n + j - firstSample)];
                if (cell || j == 0) add(st, cell ? 1 : uint32_t(n));
            }
        }
        VQPixel& p = out[x];
        if (entries.empty()) {
            p = VQPixel();
        } else if (entries.size() == 1) {
            p = Resolve(*entries[0].first);
        } else if (cell) {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (auto& e : entries) {
                const VQPixel c = Resolve(*e.first);
                sum[0] = std::min<uint32_t>(sum[0] + uint16_t(c.b * e.second), 0xFFFF);
                sum[1] = std::min<uint32_t>(sum[1] + uint16_t(c.g * e.second), 0xFFFF);
                sum[2] = std::min<uint32_t>(sum[2] + uint16_t(c.r * e.second), 0xFFFF);
                sum[3] = std::min<uint32_t>(sum[3] + uint16_t(c.a * e.second), 0xFFFF);
            }
            const int avg = 2 * shift;
            p = VQPixel(uint16_t(sum[0] >> avg), uint16_t(sum[1] >> avg), uint16_t(sum[2] >> avg), uint16_t(sum[3] >> avg));
        } else {
            const uint32_t samples = uint32_t(n * n);
            uint32_t sum[4] = {0, 0, 0, 0};
            for (auto& e : entries) {
                const VQPixel c = Resolve(*e.first);
                sum[0] = std::min<uint32_t>(sum[0] + uint16_t(c.b * e.second) / samples, 0xFFFF);
                sum[1] = std::min<uint32_t>(sum[1] + uint16_t(c.g * e.second) / samples, 0xFFFF);
                sum[2] = std::min<uint32_t>(sum[2] + uint16_t(c.r * e.second) / samples, 0xFFFF);
                sum[3] = std::min<uint32_t>(sum[3] + uint16_t(c.a * e.second) / samples, 0xFFFF);
            }
            p = VQPixel(uint16_t(sum[0]), uint16_t(sum[1]), uint16_t(sum[2]), uint16_t(sum[3]));
        }
    }
}
