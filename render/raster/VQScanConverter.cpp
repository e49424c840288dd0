#include "render/raster/VQScanConverter.h"

#include <algorithm>
#include <cstring>

#include <emmintrin.h>

#include "render/raster/VQSpanFill.h"
#include "render/surface/VQPixelSpans.h"

namespace {

constexpr int kMaxClipDepth = 64;
constexpr int kMaxClipLayerStyles = 1 << 16;

// Every lane times weight, each product cut to 16 bits (as a 16-bit lane multiply does).
inline __m128i WeightedLanes(const VQPixel& c, uint32_t weight) {
    return _mm_mullo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&c)), _mm_set1_epi16(int16_t(weight)));
}

inline VQPixel ToPixel(__m128i v) {
    VQPixel p;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&p), v);
    return p;
}

inline uint16_t SatAdd(uint32_t a, uint32_t b) { return uint16_t(std::min<uint32_t>(a + b, 0xFFFF)); }

inline void AddSaturating(VQPixel& acc, const VQPixel& v) {
    acc.b = SatAdd(acc.b, v.b);
    acc.g = SatAdd(acc.g, v.g);
    acc.r = SatAdd(acc.r, v.r);
    acc.a = SatAdd(acc.a, v.a);
}

inline size_t StackHash(uint64_t signature, int32_t count) {
    return size_t((signature ^ (signature >> 29) ^ uint64_t(count)) * 0x9E3779B97F4A7C15ull >> 32);
}

}  // namespace

// Whether the clip chain starting at head lets a style show at the current sub-sample:
// some style of each clip layer (the head's next chain; a head without one by its own
// inside state) is inside, from the innermost layer outwards.
bool VQScanConverter::ClipSatisfied(const VQRasterFillStyle* head, int worker) {
    for (int depth = 0; head && depth < kMaxClipDepth; ++depth) {
        bool inside = false;
        if (!head->next) {
            inside = IsInside(head, worker);
        } else {
            int guard = 0;
            for (const VQRasterFillStyle* s = head->next; s && !inside && guard < kMaxClipLayerStyles; s = s->next, ++guard) {
                inside = IsInside(s, worker);
            }
        }
        if (!inside) return false;
        if (!head->clipChain) return true;
        if (head->clipChain == head) return IsInside(head, worker);
        head = head->clipChain;
    }
    return head == nullptr;
}

VQScanConverter::VQScanConverter() {
    m_listBottom.order = INT64_MIN;
    SetWidth(16);
}
VQScanConverter::~VQScanConverter() = default;

void VQScanConverter::SetQuality(int factor) {
    if (factor != 1 && factor != 2 && factor != 4) factor = 4;
    m_factor = factor;
    m_shift = factor == 4 ? 2 : factor == 2 ? 1 : 0;
    m_mask = factor - 1;
    m_samples = factor * factor;
    m_averageShift = 2 * m_shift;
}

void VQScanConverter::SetWidth(int32_t width) {
    if (width < m_widthCapacity) return;
    m_widthCapacity = std::max(width, 16);
    const size_t rounded = (size_t(m_widthCapacity) + 255) & ~size_t(255);
    m_buffer0.assign(rounded, VQPixel());
    m_buffer1.assign(rounded, VQPixel());
    m_cellOfColumn.assign(size_t(m_widthCapacity) + 2, -1);
    m_columnBits.assign((size_t(m_widthCapacity) + 2 + 63) / 64, 0);
}

void VQScanConverter::SetStyleCount(uint32_t count) {
    // The states stay 0 between sub-rows, so only new ones need clearing.
    if (m_insideCapacity < count) {
        const size_t capacity = std::max<size_t>(2 * m_insideCapacity, (size_t(count) + 31) & ~size_t(31));
        auto* states = static_cast<int16_t*>(::operator new[](capacity * sizeof(int16_t), std::align_val_t(64)));
        std::fill_n(states, capacity, int16_t(0));
        m_insideStates.reset(states);
        m_insideCapacity = capacity;
    }
    // Numbers may name other records now.
    ForgetSingleStacks();
    if (m_singleStacks.size() < count) m_singleStacks.resize(count, nullptr);
    m_styleCount = count;
}

void VQScanConverter::ForgetSingleStacks() {
    for (const uint32_t number : m_singleNumbers) m_singleStacks[number] = nullptr;
    m_singleNumbers.clear();
}

void VQScanConverter::Reset() {
    for (size_t i = 0; i < m_cellCount; ++i) {
        const int32_t index = m_cells[i].column + 1;
        if (index >= 0 && size_t(index) < m_cellOfColumn.size()) {
            m_cellOfColumn[size_t(index)] = -1;
            m_columnBits[size_t(index) >> 6] = 0;
        }
    }
    ResetStacks();
}

// After SortCells has emptied the index by column: the cells and stacks only.
void VQScanConverter::ResetStacks() {
    m_cellCount = 0;
    for (size_t block = 0; block * kStackBlock < m_stacksUsed; ++block) {
        const Stack* stacks = m_stackBlocks[block].get();
        const size_t count = std::min(kStackBlock, m_stacksUsed - block * kStackBlock);
        for (size_t i = 0; i < count; ++i) m_stackTable[stacks[i].tableSlot] = nullptr;
    }
    m_stacksUsed = 0;
    m_stackStylesUsed = 0;
    m_emptyStack = nullptr;
    ForgetSingleStacks();
}

VQScanConverter::Stack* VQScanConverter::NewStack() {
    const size_t block = m_stacksUsed / kStackBlock;
    if (block == m_stackBlocks.size()) m_stackBlocks.emplace_back(new Stack[kStackBlock]);
    return &m_stackBlocks[block][m_stacksUsed++ % kStackBlock];
}

inline VQScanConverter::Stack* VQScanConverter::FindOrAddStack(uint64_t signature, int32_t count,
                                                               const VQRasterFillStyle* const* styles) {
    if (!m_stackTable.empty()) {
        Stack* found = m_stackTable[StackHash(signature, count) & (m_stackTable.size() - 1)];
        if (found && found->signature == signature && found->count == count) return found;
    }
    return FindOrAddStackSlow(signature, count, styles);
}

inline const VQScanConverter::Stack* VQScanConverter::EmptyStack() {
    if (!m_emptyStack) m_emptyStack = FindOrAddStack(0, 0, nullptr);
    return m_emptyStack;
}

VQScanConverter::Stack* VQScanConverter::FindOrAddStackSlow(uint64_t signature, int32_t count,
                                                           const VQRasterFillStyle* const* styles) {
    if (m_stackTable.size() < 2 * (m_stacksUsed + 1)) GrowStackTable();
    const size_t mask = m_stackTable.size() - 1;
    size_t slot = StackHash(signature, count) & mask;
    for (;; slot = (slot + 1) & mask) {
        Stack* found = m_stackTable[slot];
        if (!found) break;
        if (found->signature == signature && found->count == count) return found;
    }
    if (m_stackStyles.size() < m_stackStylesUsed + size_t(count)) {
        m_stackStyles.resize(std::max(2 * m_stackStyles.size(), m_stackStylesUsed + size_t(count) + 1024));
    }
    Stack* stack = NewStack();
    stack->count = count;
    stack->first = uint32_t(m_stackStylesUsed);
    stack->signature = signature;
    stack->flags = 0;
    stack->colour = VQPixel();
    stack->tableSlot = uint32_t(slot);
    stack->weight = 0;
    std::copy_n(styles, count, m_stackStyles.data() + m_stackStylesUsed);
    m_stackStylesUsed += size_t(count);
    m_stackTable[slot] = stack;
    return stack;
}

void VQScanConverter::GrowStackTable() {
    const size_t size = std::max<size_t>(1024, 2 * m_stackTable.size());
    m_stackTable.assign(size, nullptr);
    for (size_t i = 0; i < m_stacksUsed; ++i) {
        Stack& stack = m_stackBlocks[i / kStackBlock][i % kStackBlock];
        size_t slot = StackHash(stack.signature, stack.count) & (size - 1);
        while (m_stackTable[slot]) slot = (slot + 1) & (size - 1);
        stack.tableSlot = uint32_t(slot);
        m_stackTable[slot] = &stack;
    }
}

// Orders the crossings by x, keeping the order they were entered in among equal x (the
// keys hold x above the entry position, so every key is unique).
void VQScanConverter::SortCrossings(const VQRasterRow& row) {
    const uint32_t n = row.count;
    m_sorted.resize(n);
    for (uint32_t i = 0; i < n; ++i) m_sorted[i] = VQCrossingSortKey(row.crossings[i].x, i);
    // Insertion sort while the crossings come nearly in order (as the edges of shapes drawn
    // left to right do); past a budget of moves, a full sort.
    size_t budget = 24 + 4 * size_t(n);
    size_t i = 1;
    for (; i < n; ++i) {
        const uint64_t key = m_sorted[i];
        size_t j = i;
        for (; j > 0 && key < m_sorted[j - 1]; --j) m_sorted[j] = m_sorted[j - 1];
        m_sorted[j] = key;
        const size_t moves = i - j;
        if (moves > budget) break;
        budget -= moves;
    }
    if (i >= n) return;
    if (n < 1024) {
        std::sort(m_sorted.begin(), m_sorted.end());
        return;
    }
    // Long rows: least significant byte first over the four bytes of x; each pass is stable, and the
    // sorted part and the rest are both in entry order among equal x, so equal x stay in
    // entry order. Passes where every key has the same byte are skipped.
    uint32_t counts[4][256] = {};
    for (const uint64_t key : m_sorted) {
        const uint32_t x = uint32_t(key >> 32);
        ++counts[0][x & 0xFF];
        ++counts[1][(x >> 8) & 0xFF];
        ++counts[2][(x >> 16) & 0xFF];
        ++counts[3][x >> 24];
    }
    m_sortScratch.resize(n);
    uint64_t* from = m_sorted.data();
    uint64_t* to = m_sortScratch.data();
    for (int pass = 0; pass < 4; ++pass) {
        const int shift = 32 + 8 * pass;
        if (counts[pass][(from[0] >> shift) & 0xFF] == n) continue;
        uint32_t offsets[256];
        uint32_t sum = 0;
        for (int b = 0; b < 256; ++b) {
            offsets[b] = sum;
            sum += counts[pass][b];
        }
        for (uint32_t k = 0; k < n; ++k) to[offsets[(from[k] >> shift) & 0xFF]++] = from[k];
        std::swap(from, to);
    }
    if (from != m_sorted.data()) std::copy_n(from, n, m_sorted.data());
}

void VQScanConverter::ProcessRow(const VQRasterRow& row, int worker, int subRow, int32_t left, int32_t right,
                                 bool hitTest) {
    if (right < left || row.count == 0) {
        ProcessSortedRow(nullptr, nullptr, 0, worker, subRow, left, right, hitTest);
        return;
    }
    SortCrossings(row);
    ProcessSortedRow(row.crossings, m_sorted.data(), row.count, worker, subRow, left, right, hitTest);
}

// The active list holds the styles bottom first, so that a style coming in on top or going
// out from the top (as most do) is the same store at the list's end: only the count moves,
// one way or the other, and nothing branches on which. The place below the list holds a
// record of the lowest order, so the list always has a top to compare with.
inline size_t VQScanConverter::UpdateActive(VQRasterFillStyle** active, size_t count, VQRasterFillStyle* style,
                                            bool insert) {
    const VQRasterFillStyle* top = active[ptrdiff_t(count) - 1];
    // A style comes in on top when its order is not below the top's (the newest on top
    // among equal orders); a negative order goes to the bottom.
    // (Both tests are made and one picked by arithmetic, which a branch on insert would
    // not do as cheaply: insert follows no pattern.)
    const unsigned comesOnTop = unsigned(style->order >= 0) & unsigned(top->order <= style->order);
    const unsigned leavesTop = unsigned(top == style);
    const unsigned in = unsigned(insert);
    if ((in & comesOnTop) | (~in & leavesTop & 1u)) [[likely]] {
        active[count] = style;
        return count + 2 * size_t(in) - 1;
    }
    return UpdateActiveBelowTop(active, count, style, insert);
}

// Below the top: walking down from the top, each style passed moves one place, up to make
// room or down over the style going out (one loop each, found and moved in one pass).
size_t VQScanConverter::UpdateActiveBelowTop(VQRasterFillStyle** active, size_t count, VQRasterFillStyle* style,
                                             bool insert) {
    size_t at = count;
    if (insert) {
        // Above every style whose order is not greater; a negative order at the bottom.
        const bool bottom = style->order < 0;
        while (at > 0 && (bottom || active[at - 1]->order > style->order)) {
            active[at] = active[at - 1];
            --at;
        }
        active[at] = style;
        return count + 1;
    }
    // The style is on the list (it came in this sub-row); the top is handed down until it
    // has taken the style's place.
    VQRasterFillStyle* carried = active[--at];
    while (carried != style && at > 0) std::swap(carried, active[--at]);
    if (carried == style) return count - 1;
    // Not listed after all: every style below the top went one place down; back up.
    for (size_t i = 0; i + 1 < count; ++i) std::swap(carried, active[i]);
    return count;
}

inline bool VQScanConverter::ShowsAlone(const VQRasterFillStyle* style) {
    return style->fillKind != VQRasterFillStyle::kKindNone && !style->clipChain && style->IsOpaque() &&
           style->blendMode <= kBlendNormal;
}

void VQScanConverter::GrowActive(size_t needed) {
    const size_t size = m_active.size();
    m_active.resize(std::max<size_t>({2 * size, needed, 64}));
    m_active[0] = &m_listBottom;
}

void VQScanConverter::ProcessSortedRow(const VQRasterCrossing* crossings, const uint64_t* order, uint32_t count,
                                       int worker, int subRow, int32_t left, int32_t right, bool hitTest) {
    m_left = left;
    m_right = right;
    if (right < left || count == 0) return;
    right = std::min(right, m_widthCapacity - 1);
    left = std::max(left, 0);

    // The active styles, topmost first (the list's storage grows as needed and is kept).
    // Room, made once for the sub-row, for what its crossings can add: two styles each on
    // the active list (which also holds the record below the bottom and a spare place
    // above the top), one cell each.
    if (m_active.size() < 2 * size_t(count) + 2) GrowActive(2 * size_t(count) + 2);
    if (m_cellCount + count + 1 >= m_cells.size()) {
        m_cells.resize(std::max<size_t>(2 * m_cells.size() + 64, m_cellCount + count + 2));
    }
    VQRasterFillStyle** const active = m_active.data() + 1;
    size_t activeCount = 0;
    // Puts a stack into a slot (sub-row x 4 + sub-column) of the column's cell. Without a
    // branch on whether the column has a cell yet (columns with and without come in no
    // pattern): the next unused record is made ready in any case, and taken only when the
    // column has none. A cell's slots are read only where its used mask says they hold a
    // stack, so a cell taken again needs no clearing beyond the mask. (Through locals,
    // which the stores to the cells cannot be taken to change.)
    Cell* const cells = m_cells.data();
    int32_t* const cellOfColumn = m_cellOfColumn.data() + 1;
    uint64_t* const columnBits = m_columnBits.data();
    size_t cellCount = m_cellCount;
    auto place = [&](const Stack* stack, int32_t column, int slot) __attribute__((always_inline)) {
        int32_t& index = cellOfColumn[column];
        Cell& fresh = cells[cellCount];
        fresh.column = column;
        fresh.used = 0;
        fresh.mixed = 0;
        fresh.single = stack;
        const bool isNew = index < 0;
        index = isNew ? int32_t(cellCount) : index;
        cellCount += isNew;
        columnBits[size_t(column + 1) >> 6] |= uint64_t(1) << ((column + 1) & 63);
        Cell& cell = cells[size_t(index)];
        cell.mixed = uint8_t(cell.mixed | (cell.single != stack));
        cell.slots[slot] = stack;
        cell.used = uint16_t(cell.used | (1u << slot));
    };
    // The inside states of the frame's numbered styles (others keep theirs in their worker
    // slot), read into locals: the stores to the states could otherwise be taken to
    // change them.
    int16_t* const numbered = m_insideStates.get();
    const uint32_t styleCount = m_styleCount;
    // The stacks of the numbered styles that show alone (none in a hit test, where every
    // style shows).
    const Stack** const singles = m_singleStacks.data();
    const uint32_t singleCount = hitTest ? 0 : styleCount;
    // Applies the crossing to one of its styles: whether the style came in or went out.
    auto apply = [&](VQRasterFillStyle* style, const VQRasterCrossing& c) __attribute__((always_inline)) {
        int16_t& state = style->number < styleCount ? numbered[style->number] : style->inside[worker];
        const int16_t was = state;
        const int16_t now = (c.flags & VQRasterEdge::kNonZero) ? int16_t(was + c.direction) : int16_t(was == 0);
        state = now;
        const bool in = now != 0;
        if ((was != 0) == in) return false;
        activeCount = UpdateActive(active, activeCount, style, in);
        return true;
    };

    // Left of the first crossing nothing shows: the empty stack, a stack like any other, so
    // that the samples where nothing shows weigh in every pixel they are part of.
    const Stack* previous = EmptyStack();
    if (m_scratchStyles.size() < size_t(kMaxStackStyles)) m_scratchStyles.resize(kMaxStackStyles);
    const VQRasterFillStyle** scratch = m_scratchStyles.data();
    const int shift = m_shift, mask = m_mask;
    const int rowSlot = subRow * 4;
    // How deep a stack may be: shallow once the stacks made hold many styles in all (only a
    // new stack adds to them).
    auto stackLimit = [this] { return m_stackStylesUsed < kRowStackStyles ? kMaxStackStyles : kShortStackStyles; };
    int limit = stackLimit();
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t key = order[i];
        const VQRasterCrossing& c = crossings[uint32_t(key)];
        const int32_t subColumnAbs = VQCrossingKeyX(key) >> 16;
        int32_t column = subColumnAbs >> shift;
        int subColumn = subColumnAbs & mask;
        if (column > right) break;  // nothing right of the span shows
        if (column < left) {
            // Everything left of the span only decides the state carried into it.
            column = left - 1;
            subColumn = mask;
        }

        // Apply the crossing to its two styles (both, whatever the first gives).
        const bool changedA = c.styleA ? apply(c.styleA, c) : false;
        const bool changedB = c.styleB ? apply(c.styleB, c) : false;
        // No style came in or went out: the stack is the one already shown.
        if (!(changedA | changedB)) continue;
        // A style on top that shows alone has a stack of its own, once made.
        const VQRasterFillStyle* const top = active[ptrdiff_t(activeCount) - 1];
        const Stack* stack = top->number < singleCount ? singles[top->number] : nullptr;
        if (!stack) [[unlikely]] {
            // The stack of visible styles from the top down. The signature depends on the
            // order too: the same styles stacked otherwise blend to another colour.
            int32_t depth = 0;
            uint64_t signature = 0;
            for (size_t a = activeCount; a-- > 0;) {
                const VQRasterFillStyle* style = active[a];
                if (style->fillKind == VQRasterFillStyle::kKindNone) break;
                if (style->clipChain && !ClipSatisfied(style->clipChain, worker)) continue;
                if (depth < limit) {
                    scratch[depth++] = style;
                    signature = signature * 0x100000001B3ull + style->stackSignature;
                } else {
                    scratch[limit - 1] = style;  // further styles overwrite the last
                }
                if (!hitTest && style->IsOpaque() && style->blendMode <= kBlendNormal) break;
            }
            if (depth == limit) {
                // The last style may have been overwritten.
                signature = 0;
                for (int a = 0; a < depth; ++a) signature = signature * 0x100000001B3ull + scratch[a]->stackSignature;
            }
            stack = previous->count == depth && previous->signature == signature
                        ? previous
                        : FindOrAddStack(signature, depth, scratch);
            limit = stackLimit();
            if (top->number < singleCount && ShowsAlone(top)) {
                singles[top->number] = stack;
                m_singleNumbers.push_back(top->number);
            }
        }
        if (stack == previous) continue;
        previous = stack;
        place(stack, column, rowSlot + subColumn);
    }
    m_cellCount = cellCount;

    // Leave every style of this worker outside for the next sub-row.
    // (A style outside the active list already has a zero count.)
    for (size_t a = 1; a <= activeCount; ++a) InsideState(m_active[a], worker) = 0;
}

inline void VQScanConverter::ResolveStack(Stack& stack) const {
    if (!(stack.flags & kResolved)) ResolveStackSlow(stack);
}

void VQScanConverter::ResolveStackSlow(Stack& stack) const {
    stack.flags |= kResolved;
    if (stack.count == 0) {
        stack.colour = VQPixel();
        return;
    }
    const VQRasterFillStyle* const* styles = StylesOf(stack);
    for (int i = 0; i < stack.count; ++i) {
        if (styles[i]->NeedsSampling()) {
            stack.flags |= kSampled;
            return;
        }
    }
    VQPixel colour = styles[stack.count - 1]->colour;
    for (int i = stack.count - 2; i >= 0; --i) VQBlendPixel(styles[i]->blendMode, styles[i]->colour, colour);
    stack.colour = colour;
}

VQPixel VQScanConverter::SamplePixel(const Stack& stack, int32_t x, int32_t y) const {
    if (!(stack.flags & kSampled)) return stack.colour;
    const VQRasterFillStyle* const* styles = StylesOf(stack);
    VQPixel colour = SampleStyle(*styles[stack.count - 1], x, y);
    for (int i = stack.count - 2; i >= 0; --i) VQBlendPixel(styles[i]->blendMode, SampleStyle(*styles[i], x, y), colour);
    return colour;
}

// A stack keeps the weight it has gathered in the pixel being covered; entries lists the
// stacks that have some (at most 16: one per sub-sample).
inline void VQScanConverter::AddEntry(Entry* entries, int& count, const Stack* stack, uint32_t weight) {
    if (stack->weight == 0) {
        if (count == 16) return;
        entries[count++].stack = stack;
    }
    stack->weight += weight;
}

// Moves the gathered weights into the entries (leaving every stack's weight 0 again).
inline void VQScanConverter::TakeWeights(Entry* entries, int count) {
    for (int i = 0; i < count; ++i) {
        entries[i].weight = entries[i].stack->weight;
        entries[i].stack->weight = 0;
    }
}

namespace {

// The first slot a sub-row's four bits hold (4 when none): the sub-samples of the stack
// carried in from the left.
constexpr uint32_t kFirstSlot[16] = {4, 0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0};

// Zero exactly when the four sub-rows carry the same stack (one test where three
// comparisons would each be a branch of their own).
template <class Stack>
inline uintptr_t SubRowDifferences(const Stack* const* state) {
    const uintptr_t first = reinterpret_cast<uintptr_t>(state[0]);
    return (reinterpret_cast<uintptr_t>(state[1]) ^ first) | (reinterpret_cast<uintptr_t>(state[2]) ^ first) |
           (reinterpret_cast<uintptr_t>(state[3]) ^ first);
}

// The same summed over the two sub-rows whose bits a byte holds.
struct FirstSlotPairs {
    uint8_t sum[256];
    constexpr FirstSlotPairs() : sum{} {
        for (int i = 0; i < 256; ++i) sum[i] = uint8_t(kFirstSlot[i & 15] + kFirstSlot[i >> 4]);
    }
};
constexpr FirstSlotPairs kFirstSlotPairs;

}  // namespace

// A sub-row with a slot shows the carried stack A before it and the cell's one stack B
// from it on (a cell gets a slot at most once per sub-row while all its slots hold one
// stack: the sub-row places a stack only where it differs from the one before); a sub-row
// without shows A throughout. So A weighs the sum of the first slots (4 where none) and B
// the rest, and B is carried on wherever a sub-row has a slot.
inline void VQScanConverter::OneEdgeCoverage(const Cell& cell, const Stack** state, Entry* entries, int& count) {
    const Stack* const a = state[0];
    const Stack* const b = cell.single;
    const uint32_t used = cell.used;
    const uint32_t weightA = uint32_t(kFirstSlotPairs.sum[used & 0xFFu]) + kFirstSlotPairs.sum[used >> 8];
    for (int k = 0; k < 4; ++k) state[k] = (used >> (4 * k)) & 0xFu ? b : a;
    const bool onlyB = (weightA == 0) | (a == b);
    entries[0] = {onlyB ? b : a, onlyB ? 16u : weightA};
    entries[1] = {b, 16u - weightA};
    count = 2 - int(onlyB);
}

// The coverage of a cell (factor 4) that shows at most two stacks, A and B, with at most
// one slot per sub-row, as in most cells: an edge passing between two stacks, steep or
// flat (a flat one carries A into some sub-rows and B into others), or no edge at all (the
// run between two cells). A sub-row's sub-samples before its slot show the stack carried
// in, the rest the slot's; the weights are counted without walking the sub-samples or a
// branch per sub-row. False (with nothing changed) for any other cell.
inline bool VQScanConverter::TwoStackCoverage(uint32_t used, const Stack* const* slots, const Stack** state,
                                              Entry* entries, int& count) {
    const uint32_t overlap = (used & (used >> 1) & 0x7777u) | (used & (used >> 2) & 0x3333u) | (used & (used >> 3) & 0x1111u);
    const Stack* carried[4];
    const Stack* shown[4];
    uint32_t before[4];
    for (int k = 0; k < 4; ++k) {
        const uint32_t bits = (used >> (4 * k)) & 0xFu;
        before[k] = kFirstSlot[bits];
        carried[k] = state[k];
        // (Every slot may be read: the cells' records start out null and keep old stacks.)
        const Stack* slot = slots[4 * k + (before[k] & 3)];
        // (Picked through a mask: the compiler would branch on the sub-rows without slots,
        // which come in no pattern.)
        const uintptr_t hasSlot = uintptr_t(0) - uintptr_t(bits != 0);
        shown[k] = reinterpret_cast<const Stack*>((reinterpret_cast<uintptr_t>(slot) & hasSlot) |
                                                  (reinterpret_cast<uintptr_t>(carried[k]) & ~hasSlot));
    }
    // A is carried into the first sub-row. Where every stack is A or one other, B, each
    // one's bits differ from A's in none or in those of A ^ B, so B is A with the union of
    // the differences (A itself when there is none); where there are more, no single B
    // passes the test below. (Found without a branch: which stacks differ follows no
    // pattern.)
    const Stack* a = carried[0];
    uintptr_t differences = 0;
    for (int k = 0; k < 4; ++k) {
        differences |= reinterpret_cast<uintptr_t>(carried[k]) ^ reinterpret_cast<uintptr_t>(a);
        differences |= reinterpret_cast<uintptr_t>(shown[k]) ^ reinterpret_cast<uintptr_t>(a);
    }
    const Stack* b = reinterpret_cast<const Stack*>(reinterpret_cast<uintptr_t>(a) ^ differences);
    bool twoOnly = (overlap == 0) & (a != nullptr) & (b != nullptr);
    uint32_t weightA = 0;
    for (int k = 0; k < 4; ++k) {
        twoOnly &= ((carried[k] == a) | (carried[k] == b)) & ((shown[k] == a) | (shown[k] == b));
        weightA += (carried[k] == a ? before[k] : 0u) + (shown[k] == a ? 4u - before[k] : 0u);
    }
    if (!twoOnly) return false;
    for (int k = 0; k < 4; ++k) state[k] = shown[k];
    const bool onlyB = weightA == 0;
    entries[0] = {onlyB ? b : a, onlyB ? 16u : weightA};
    entries[1] = {b, 16u - weightA};
    count = 1 + int((weightA != 0) & (weightA != 16));
    return true;
}

// The coverage of any cell: only the slots that hold a stack can change what a sub-row
// shows, so each sub-row's runs of one stack are weighed by their lengths.
inline int VQScanConverter::CellCoverage(const Cell& cell, const Stack** state, Entry* entries) const {
    const int n = m_factor;
    int count = 0;
    for (int k = 0; k < n; ++k) {
        const Stack* current = state[k];
        unsigned bits = (cell.used >> (4 * k)) & 0xFu;
        int runStart = 0;
        while (bits) {
            const int j = __builtin_ctz(bits);
            bits &= bits - 1;
            const Stack* s = cell.slots[k * 4 + j];
            if (s == current) continue;
            if (current && j > runStart) AddEntry(entries, count, current, uint32_t(j - runStart));
            current = s;
            runStart = j;
        }
        if (current && n > runStart) AddEntry(entries, count, current, uint32_t(n - runStart));
        state[k] = current;
    }
    TakeWeights(entries, count);
    return count;
}

inline void VQScanConverter::CompositePixel(const Entry* entries, int count, int32_t x, int32_t y, VQPixel& out) {
    if (count == 1) {
        Stack& stack = const_cast<Stack&>(*entries[0].stack);
        ResolveStack(stack);
        out = (stack.flags & kSampled) ? SamplePixel(stack, x, y) : stack.colour;
        return;
    }
    if (count == 2) {
        // Most mixed pixels lie on one edge between two stacks of solid colours.
        Stack& first = const_cast<Stack&>(*entries[0].stack);
        Stack& second = const_cast<Stack&>(*entries[1].stack);
        ResolveStack(first);
        ResolveStack(second);
        if (!((first.flags | second.flags) & kSampled)) {
            const __m128i sum = _mm_adds_epu16(WeightedLanes(first.colour, entries[0].weight),
                                               WeightedLanes(second.colour, entries[1].weight));
            out = ToPixel(_mm_srli_epi16(sum, m_averageShift));
            return;
        }
    }
    CompositeMixedPixel(entries, count, x, y, out);
}

void VQScanConverter::CompositeMixedPixel(const Entry* entries, int count, int32_t x, int32_t y, VQPixel& out) {
    if (count == 0) {
        out = VQPixel();
        return;
    }
    for (int i = 0; i < count; ++i) ResolveStack(const_cast<Stack&>(*entries[i].stack));
    // Sum of colour x weight, each product cut to 16 bits, added with saturation.
    __m128i sum = _mm_setzero_si128();
    for (int i = 0; i < count; ++i) {
        const Stack& stack = *entries[i].stack;
        const VQPixel colour = (stack.flags & kSampled) ? SamplePixel(stack, x, y) : stack.colour;
        sum = _mm_adds_epu16(sum, WeightedLanes(colour, entries[i].weight));
    }
    out = ToPixel(_mm_srli_epi16(sum, m_averageShift));
}

void VQScanConverter::FillStackRun(const Stack& stack, int32_t y, int32_t x0, int32_t x1, VQPixel* out) {
    const int32_t count = x1 - x0 + 1;
    if (stack.count == 0) {
        std::fill_n(out, count, VQPixel());
        return;
    }
    if (!(stack.flags & kSampled)) {
        FillPixels(out, stack.colour, count);
        return;
    }
    const VQRasterFillStyle* const* styles = StylesOf(stack);
    FillStyleSpan(*styles[stack.count - 1], y, x0, x1, out);
    for (int i = stack.count - 2; i >= 0; --i) {
        const VQRasterFillStyle& style = *styles[i];
        VQBlendSpanFunction blend = VQGetBlendSpan(style.blendMode);
        if (!blend) continue;
        FillStyleSpan(style, y, x0, x1, m_buffer1.data());
        blend(m_buffer1.data(), out, count);
    }
}

bool VQScanConverter::FillRun(const Entry* entries, int count, int32_t y, int32_t x0, int32_t x1, VQPixel* out,
                              VQPixel& solid) {
    const int32_t length = x1 - x0 + 1;
    if (count == 0) {
        solid = VQPixel();
        return true;
    }
    for (int i = 0; i < count; ++i) ResolveStack(const_cast<Stack&>(*entries[i].stack));
    if (count == 1) {
        const Stack& stack = *entries[0].stack;
        if (!(stack.flags & kSampled)) {
            // A resolved stack of no styles has the colour 0.
            solid = stack.colour;
            return true;
        }
        if (stack.count == 1) {
            FillStyleSpan(*StylesOf(stack)[0], y, x0, x1, out);
        } else {
            FillStackRun(stack, y, x0, x1, out);
        }
        return false;
    }
    // Each pixel of each entry weighted: lane x weight cut to 16 bits, over n x n (a
    // shift, as n x n is a power of two); the entries added with saturation. The solid
    // entries give every pixel of the run the same sum, so they are summed once; the
    // sampled ones are added pixel by pixel (the sums saturate at the same place in any
    // order).
    const __m128i shift = _mm_cvtsi32_si128(m_averageShift);
    __m128i sum = _mm_setzero_si128();
    bool anySolid = false, anySampled = false;
    for (int e = 0; e < count; ++e) {
        const Stack& stack = *entries[e].stack;
        if (stack.flags & kSampled) {
            anySampled = true;
            continue;
        }
        sum = _mm_adds_epu16(sum, _mm_srl_epi16(WeightedLanes(stack.colour, entries[e].weight), shift));
        anySolid = true;
    }
    if (!anySampled) {
        solid = ToPixel(sum);
        return true;
    }
    if (anySolid) FillPixels(out, ToPixel(sum), length);
    bool first = !anySolid;
    for (int e = 0; e < count; ++e) {
        const Stack& stack = *entries[e].stack;
        if (!(stack.flags & kSampled)) continue;
        const __m128i weight = _mm_set1_epi16(int16_t(entries[e].weight));
        VQPixel* run = m_buffer0.data();
        FillStackRun(stack, y, x0, x1, run);
        int32_t i = 0;
        for (; i + 1 < length; i += 2) {
            const __m128i v = _mm_srl_epi16(_mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(run + i)), weight), shift);
            __m128i* o = reinterpret_cast<__m128i*>(out + i);
            _mm_storeu_si128(o, first ? v : _mm_adds_epu16(_mm_loadu_si128(o), v));
        }
        for (; i < length; ++i) {
            const VQPixel v = ToPixel(_mm_srl_epi16(WeightedLanes(run[i], entries[e].weight), shift));
            if (first) {
                out[i] = v;
            } else {
                AddSaturating(out[i], v);
            }
        }
        first = false;
    }
    return false;
}

namespace {

// Where CompositeRow puts its pixels: a row of pixels ...
struct PixelRowWriter {
    VQPixel* out;
    VQPixel& PixelAt(int32_t x) { return out[x]; }
    void PixelDone(int32_t) {}
    VQPixel* RunAt(int32_t x) { return out + x; }
    void RunDone(int32_t, int32_t) {}
    void Solid(int32_t x0, int32_t length, const VQPixel& colour) { FillPixels(out + x0, colour, length); }
};

// ... or a row of packed bytes, through a row of pixels where a run is not of one colour.
struct PackedRowWriter {
    VQPixel* scratch;
    uint8_t* out;
    VQPixel& PixelAt(int32_t x) { return scratch[x]; }
    void PixelDone(int32_t x) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(scratch + x));
        const uint32_t packed = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
        std::memcpy(out + 4 * size_t(x), &packed, 4);
    }
    VQPixel* RunAt(int32_t x) { return scratch + x; }
    void RunDone(int32_t x0, int32_t length) { PackPixels(scratch + x0, out + 4 * size_t(x0), length); }
    void Solid(int32_t x0, int32_t length, const VQPixel& colour) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&colour));
        const __m128i four = _mm_shuffle_epi32(_mm_packus_epi16(v, v), 0);
        uint8_t* p = out + 4 * size_t(x0);
        if (length < 4) {
            const uint32_t packed = uint32_t(_mm_cvtsi128_si32(four));
            for (int32_t i = 0; i < length; ++i) std::memcpy(p + 4 * i, &packed, 4);
            return;
        }
        // Four pixels a store; the last store ends at the run's end (overlapping the one
        // before), so that no pixel is left for a loop of its own.
        for (int32_t i = 0; i + 4 < length; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4 * i), four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4 * (length - 4)), four);
    }
};

}  // namespace

void VQScanConverter::CompositeRow(int32_t y, int32_t left, int32_t right, VQPixel* out) {
    PixelRowWriter writer{out};
    CompositeRowWith(y, left, right, writer);
}

void VQScanConverter::CompositeRowPacked(int32_t y, int32_t left, int32_t right, VQPixel* scratch, uint8_t* out) {
    PackedRowWriter writer{scratch, out};
    CompositeRowWith(y, left, right, writer);
}

template <class Writer>
void VQScanConverter::CompositeRowWith(int32_t y, int32_t left, int32_t right, Writer& writer) {
    left = std::max(left, 0);
    right = std::min(right, m_widthCapacity - 1);
    if (right < left) {
        Reset();
        return;
    }
    // Cells in column order (the index by column is emptied).
    SortCells();

    // Every sub-row starts with the empty stack on the left, as the crossings do.
    const Stack* empty = EmptyStack();
    const Stack* state[4] = {empty, empty, empty, empty};
    const int n = m_factor;
    // A run between cells is a cell without slots.
    static constexpr const Stack* kNoSlots[16] = {};
    auto runEntries = [&](Entry* entries, int& count) {
        // Most runs lie inside one fill, with the same stack in every sub-row.
        if ((SubRowDifferences(state) == 0) & (state[0] != nullptr)) {
            entries[0] = {state[0], uint32_t(n * n)};
            count = 1;
            return;
        }
        if (n == 4 && TwoStackCoverage(0, kNoSlots, state, entries, count)) return;
        count = 0;
        for (int k = 0; k < n; ++k) {
            if (state[k]) AddEntry(entries, count, state[k], uint32_t(n));
        }
        TakeWeights(entries, count);
    };
    auto pixel = [&](const Entry* entries, int count, int32_t x) {
        CompositePixel(entries, count, x, y, writer.PixelAt(x));
        writer.PixelDone(x);
    };
    auto run = [&](const Entry* entries, int count, int32_t x0, int32_t x1) {
        VQPixel solid;
        if (FillRun(entries, count, y, x0, x1, writer.RunAt(x0), solid)) {
            writer.Solid(x0, x1 - x0 + 1, solid);
        } else {
            writer.RunDone(x0, x1 - x0 + 1);
        }
    };
    Entry entries[16];
    int count = 0;
    int32_t x = left;  // next pixel to write
    for (const uint32_t order : m_cellOrder) {
        const Cell& cell = m_cells[order];
        if (cell.column > right) break;
        // Runs up to the cell.
        if (cell.column > x) {
            runEntries(entries, count);
            if (cell.column - 1 == x) {
                pixel(entries, count, x);
            } else {
                run(entries, count, x, cell.column - 1);
            }
            x = cell.column;
        }
        // The cell's own coverage; empty leading slots continue the state from the left.
        if ((SubRowDifferences(state) | cell.mixed | uintptr_t(n ^ 4)) == 0) {
            OneEdgeCoverage(cell, state, entries, count);
        } else if (n != 4 || !TwoStackCoverage(cell.used, cell.slots, state, entries, count)) {
            count = CellCoverage(cell, state, entries);
        }
        if (cell.column >= left) {
            pixel(entries, count, cell.column);
            x = cell.column + 1;
        }
    }
    if (x <= right) {
        runEntries(entries, count);
        if (x == right) {
            pixel(entries, count, x);
        } else {
            run(entries, count, x, right);
        }
    }
    // The stacks (and their resolved colours) serve the next pixel rows too, which mostly
    // show the same ones, until there are many.
    m_cellCount = 0;
    if (m_stacksUsed > kKeptStacks || m_stackStylesUsed > kKeptStackStyles) ResetStacks();
}

void VQScanConverter::SortCells() {
    // The cells in column order, read off the bitmap of columns that have one; the bitmap
    // and the index by column are left empty for the next pixel row on the way.
    // (Every cell has its column's bit, so the list has room for all; written through
    // locals, which the stores to the index cannot be taken to change.)
    m_cellOrder.resize(m_cellCount);
    uint32_t* order = m_cellOrder.data();
    int32_t* const cellOfColumn = m_cellOfColumn.data();
    uint64_t* const words = m_columnBits.data();
    const size_t wordCount = m_columnBits.size();
    for (size_t word = 0; word < wordCount; ++word) {
        const size_t base = word * 64;
        for (uint64_t bits = words[word]; bits; bits &= bits - 1) {
            const size_t index = base + size_t(__builtin_ctzll(bits));
            *order++ = uint32_t(cellOfColumn[index]);
            cellOfColumn[index] = -1;
        }
        words[word] = 0;
    }
    m_cellOrder.resize(size_t(order - m_cellOrder.data()));
}

const VQScanConverter::Stack* VQScanConverter::StackAtColumn(int32_t column) {
    SortCells();
    const Stack* state = nullptr;
    for (const uint32_t order : m_cellOrder) {
        const Cell& cell = m_cells[order];
        if (cell.column > column) break;
        for (int j = 0; j < m_factor; ++j) {
            if (cell.used & (1u << j)) state = cell.slots[j];
        }
    }
    return state;
}

VQRenderDisplayServices* VQScanConverter::TopmostOwner(int32_t column) {
    const Stack* stack = StackAtColumn(column);
    VQRenderDisplayServices* owner = stack && stack->count > 0 ? StylesOf(*stack)[0]->owner : nullptr;
    Reset();
    return owner;
}

int VQScanConverter::AllOwners(int32_t column, VQRenderDisplayServices** owners) {
    const Stack* stack = StackAtColumn(column);
    int count = 0;
    if (stack) {
        count = std::min(stack->count, kMaxOwners);
        const VQRasterFillStyle* const* styles = StylesOf(*stack);
        for (int i = 0; i < count; ++i) owners[i] = styles[i]->owner;
    }
    Reset();
    return count;
}
