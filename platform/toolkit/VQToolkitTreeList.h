#pragma once
// A tree of rows with columns (the toolkit's tree list): each row has a parent row (or
// none), its texts by column and whether it is open. The program gives the whole tree
// again after each change; the author opens and closes rows, selects them and asks for
// a row's context menu.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit/VQToolkitControls.h"

class VQToolkitDialog;

class VQToolkitTreeList {
public:
    struct Column {
        std::string title;
        int32_t width;
    };
    struct Row {
        int32_t parent = -1;  // index of an earlier row; -1 for a top row
        std::vector<std::string> texts;
        bool open = false;
    };
    struct MenuItem {
        std::string label;
        bool enabled = true;
        std::function<void()> chosen;
    };
    struct Handlers {
        // A row was opened or closed by the author.
        std::function<void(int32_t row, bool open)> opened;
        // The menu of a row clicked with the right button (empty: no menu).
        std::function<std::vector<MenuItem>(int32_t row)> menu;
        // The selection changed (several rows can be selected).
        std::function<void(const std::vector<int32_t>& rows)> selected;
        // Dragging the selected rows onto another row: whether the rows may go (false:
        // the list beeps and nothing is dragged), whether the target row takes them, and
        // the drop itself.
        std::function<bool(const std::vector<int32_t>& rows)> canDrag;
        std::function<bool(const std::vector<int32_t>& rows, int32_t target)> canDrop;
        std::function<void(const std::vector<int32_t>& rows, int32_t target)> dropped;
    };

    VQToolkitTreeList(VQToolkitDialog& owner, VQToolkitRect rect, const std::vector<Column>& columns,
                      Handlers handlers);
    ~VQToolkitTreeList();
    VQToolkitTreeList(const VQToolkitTreeList&) = delete;
    VQToolkitTreeList& operator=(const VQToolkitTreeList&) = delete;

    // Replaces the rows, keeping the first visible row where it can.
    void SetRows(const std::vector<Row>& rows);
    // The first selected row; -1 for none.
    int32_t GetSelection() const;
    std::vector<int32_t> GetSelections() const;
    // Selects only the row and shows it.
    void Select(int32_t row);
    // A row's place on the screen (x, y, width, height of its first column, the part in
    // view); false when it is not shown.
    bool GetRowScreenRect(int32_t row, VQToolkitRect& rect) const;
    std::vector<int32_t> GetColumnWidths() const;
    void SetRect(VQToolkitRect rect);

    struct Impl;

private:
    Impl* m_impl;  // the toolkit's window, owned by its parent
};
