#pragma once
// VQScanConverter: turns the crossing lists of one pixel row into finished pixels. For
// every sub-sample it finds the fill styles that are inside, stacks the visible ones in
// depth order, records per pixel which stack each of its n x n sub-samples shows, and
// composites each pixel (or each run of pixels between crossings) from those stacks with
// their blend modes and coverage weights. One converter per raster worker; the same
// structures answer hit tests.

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "render/raster/VQRasterEdge.h"
#include "render/raster/VQRasterFillStyle.h"

class VQRenderDisplayServices;

class VQScanConverter {
public:
    // A stack draws at most this many styles (further styles overwrite the last), and only
    // kShortStackStyles once the stacks made since the last reset hold kRowStackStyles
    // styles in all (a pixel row ends in a reset once they hold kKeptStackStyles), so that
    // deep piles of translucent shapes cannot take memory without bound.
    static constexpr int kMaxStackStyles = 256;
    static constexpr int kShortStackStyles = 20;
    static constexpr size_t kRowStackStyles = size_t(1) << 20;
    static constexpr int kMaxOwners = 20;

    VQScanConverter();
    ~VQScanConverter();
    VQScanConverter(const VQScanConverter&) = delete;
    VQScanConverter& operator=(const VQScanConverter&) = delete;

    // n = 1, 2 or 4 sub-samples per pixel side.
    void SetQuality(int factor);
    int GetFactor() const { return m_factor; }
    // Pixels per row the sample buffers hold (grows only).
    void SetWidth(int32_t width);
    // Returns every cell and stack to its pool.
    void Reset();
    // The frame's numbered fill-style records (VQRasterFillStyle::number below count): the
    // converter keeps their inside states itself; other records keep theirs in their own
    // worker slots.
    void SetStyleCount(uint32_t count);

    // One sub-row (k = 0 .. n - 1 within its pixel row) of crossings; left and right are
    // the pixel row's dirty span (inclusive).
    void ProcessRow(const VQRasterRow& row, int worker, int subRow, int32_t left, int32_t right, bool hitTest);
    // The same for crossings already in x order (entry order among equal x): order[i]
    // holds the i-th crossing's x (offset by 2^31) in its high 32 bits and its index in
    // crossings[] in its low 32 bits.
    void ProcessSortedRow(const VQRasterCrossing* crossings, const uint64_t* order, uint32_t count, int worker,
                          int subRow, int32_t left, int32_t right, bool hitTest);
    // Composites pixel row y over its dirty span into out[left..right] and resets the cells
    // and stacks.
    void CompositeRow(int32_t y, int32_t left, int32_t right, VQPixel* out);
    // The same written straight into a row of bytes B, G, R, A (out[4x] for column x; each
    // lane limited to 0 .. 255 as PackPixels does): runs of one colour are stored packed
    // at once; the rest go through scratch[left..right] first.
    void CompositeRowPacked(int32_t y, int32_t left, int32_t right, VQPixel* scratch, uint8_t* out);

    // After ProcessRow of one sub-row: the owner of the topmost style shown at the pixel
    // column, or null; and the owners of all its styles, topmost first.
    VQRenderDisplayServices* TopmostOwner(int32_t column);
    int AllOwners(int32_t column, VQRenderDisplayServices** owners);

private:
    struct Stack {
        int32_t count;
        uint32_t first;  // its styles, topmost first: m_stackStyles[first .. first + count)
        uint64_t signature;
        VQPixel colour;
        uint16_t flags;  // kSampled, kResolved
        uint32_t tableSlot;  // where the row's stack table holds it
        mutable uint32_t weight;  // sub-samples gathered in the pixel being covered
    };
    enum : uint16_t { kSampled = 1, kResolved = 2 };
    struct Cell {
        int32_t column;
        uint16_t used;           // bit i set: slot i holds a stack
        uint8_t mixed;           // some slot was given a stack other than single
        const Stack* single;     // the stack the cell was first given
        const Stack* slots[16];  // [sub-row * 4 + sub-column]
    };
    struct Entry {
        const Stack* stack;
        uint32_t weight;
    };

    // The inside state of a style for this converter (worker: the style's slot for records
    // without a number).
    int16_t& InsideState(const VQRasterFillStyle* style, int worker) {
        return style->number < m_styleCount ? m_insideStates[style->number]
                                            : const_cast<VQRasterFillStyle*>(style)->inside[worker];
    }
    bool IsInside(const VQRasterFillStyle* style, int worker) { return InsideState(style, worker) != 0; }
    bool ClipSatisfied(const VQRasterFillStyle* head, int worker);
    // Puts a style that came in on the active list (active[0 .. count), bottom first, with
    // the record below the bottom at active[-1]), or takes one that went out off it;
    // returns the new count.
    static size_t UpdateActive(VQRasterFillStyle** active, size_t count, VQRasterFillStyle* style, bool insert);
    static size_t UpdateActiveBelowTop(VQRasterFillStyle** active, size_t count, VQRasterFillStyle* style,
                                       bool insert);
    // Whether a style, on top of the active list, is the only one its stack shows (drawn,
    // unclipped, opaque, blended normally; hit tests aside).
    static bool ShowsAlone(const VQRasterFillStyle* style);
    // Makes the active list at least this long (its record below the bottom included).
    void GrowActive(size_t needed);
    Stack* NewStack();
    const VQRasterFillStyle* const* StylesOf(const Stack& stack) const { return m_stackStyles.data() + stack.first; }
    // The row's one stack of these styles (topmost first) with their signature, made when
    // new.
    Stack* FindOrAddStack(uint64_t signature, int32_t count, const VQRasterFillStyle* const* styles);
    Stack* FindOrAddStackSlow(uint64_t signature, int32_t count, const VQRasterFillStyle* const* styles);
    void GrowStackTable();
    // The row's stack of no styles (what shows where nothing does).
    const Stack* EmptyStack();
    void SortCrossings(const VQRasterRow& row);
    void ResolveStack(Stack& stack) const;
    void ResolveStackSlow(Stack& stack) const;
    VQPixel SamplePixel(const Stack& stack, int32_t x, int32_t y) const;
    // Stacks are unique within a pixel row (by count and signature), so entries are
    // matched by address.
    static void AddEntry(Entry* entries, int& count, const Stack* stack, uint32_t weight);
    static void TakeWeights(Entry* entries, int count);
    // The coverage of a cell (factor 4) whose slots all hold one stack, entered with one
    // stack carried into every sub-row.
    static void OneEdgeCoverage(const Cell& cell, const Stack** state, Entry* entries, int& count);
    static bool TwoStackCoverage(uint32_t used, const Stack* const* slots, const Stack** state, Entry* entries,
                                 int& count);
    int CellCoverage(const Cell& cell, const Stack** state, Entry* entries) const;
    void CompositePixel(const Entry* entries, int count, int32_t x, int32_t y, VQPixel& out);
    void CompositeMixedPixel(const Entry* entries, int count, int32_t x, int32_t y, VQPixel& out);
    // The run x0..x1 of the entries' stacks: true with its one colour in solid when every
    // pixel has the same (nothing written), otherwise written into out[0 .. x1 - x0].
    bool FillRun(const Entry* entries, int count, int32_t y, int32_t x0, int32_t x1, VQPixel* out, VQPixel& solid);
    template <class Writer>
    void CompositeRowWith(int32_t y, int32_t left, int32_t right, Writer& writer);
    void FillStackRun(const Stack& stack, int32_t y, int32_t x0, int32_t x1, VQPixel* out);
    // Walks the cells in column order up to and including the given column and returns
    // the stack shown at the right end of that column in sub-row 0.
    const Stack* StackAtColumn(int32_t column);
    // Lists the cells in column order and empties the index by column.
    void SortCells();
    void ResetStacks();
    void ForgetSingleStacks();

    int m_factor = 4;
    int m_shift = 2;
    int m_mask = 3;
    int m_samples = 16;
    int m_averageShift = 4;

    int32_t m_widthCapacity = 0;
    std::vector<VQPixel> m_buffer0;
    std::vector<VQPixel> m_buffer1;

    // Stacks of the pixel rows being built (those of earlier rows are kept while few), in
    // blocks that stay allocated.
    std::vector<std::unique_ptr<Stack[]>> m_stackBlocks;
    size_t m_stacksUsed = 0;
    static constexpr size_t kStackBlock = 256;
    // Stacks are kept from one pixel row to the next while there are at most this many, with
    // at most this many styles in all.
    static constexpr size_t kKeptStacks = 4096;
    static constexpr size_t kKeptStackStyles = 16384;
    // The stacks made by count and signature (open addressing; never more than half full),
    // so that a repeated stack is shared and resolved once and two stacks of a row are the
    // same exactly when their addresses are.
    std::vector<Stack*> m_stackTable;
    Stack* m_emptyStack = nullptr;
    // The styles of the row's stacks, one run per stack (kept allocated).
    std::vector<const VQRasterFillStyle*> m_stackStyles;
    size_t m_stackStylesUsed = 0;
    // The stack of each numbered style that shows alone (ShowsAlone) once it has been made,
    // so that a crossing leaving such a style on top finds its stack without walking the
    // active list; and the numbers set, to empty it with the stacks.
    std::vector<const Stack*> m_singleStacks;
    std::vector<uint32_t> m_singleNumbers;
    // The stack being gathered at a crossing.
    std::vector<const VQRasterFillStyle*> m_scratchStyles;

    // Cells of the pixel row by column (index + 1 into m_cellOfColumn, -1 = left carry).
    std::vector<Cell> m_cells;  // the first m_cellCount in use (records kept for reuse)
    size_t m_cellCount = 0;
    std::vector<int32_t> m_cellOfColumn;  // column + 1 -> index into m_cells, or -1
    std::vector<uint64_t> m_columnBits;   // bit column + 1 set: the column has a cell
    int32_t m_left = 0;
    int32_t m_right = -1;

    // Inside states of the numbered styles (all 0 between sub-rows), in whole cache lines
    // of their own: the converters' arrays are made one after another, and a line shared
    // with another worker's would be written by both cores.
    struct AlignedDelete {
        void operator()(int16_t* p) const { ::operator delete[](p, std::align_val_t(64)); }
    };
    std::unique_ptr<int16_t[], AlignedDelete> m_insideStates;
    size_t m_insideCapacity = 0;  // a multiple of 32 states (64 bytes)
    uint32_t m_styleCount = 0;

    // The active styles of the sub-row, bottom first from m_active[1]; m_active[0] is
    // m_listBottom, below every style.
    std::vector<VQRasterFillStyle*> m_active;
    VQRasterFillStyle m_listBottom;
    // Sort keys of a sub-row's crossings: x (offset to unsigned) above the entry position;
    // and the scratch of the radix sort.
    std::vector<uint64_t> m_sorted;
    std::vector<uint64_t> m_sortScratch;
    // Cells of the row in column order (indexes into m_cells).
    std::vector<uint32_t> m_cellOrder;
};
