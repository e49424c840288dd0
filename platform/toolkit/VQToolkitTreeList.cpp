#include "platform/toolkit/VQToolkitTreeList.h"

#include <wx/dataobj.h>
#include <wx/dataview.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/treelist.h>

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/toolkit/VQToolkitDialogAccess_p.h"

struct VQToolkitTreeList::Impl : public wxTreeListCtrl {
    Impl(wxWindow* parent, VQToolkitRect rect, const std::vector<Column>& columns, Handlers events)
        : wxTreeListCtrl(parent, wxID_ANY, wxPoint(rect.x, rect.y), wxSize(rect.width, rect.height), wxTL_MULTIPLE),
          handlers(std::move(events)) {
        for (const Column& column : columns)
            AppendColumn(wxString::FromUTF8(column.title.c_str()), column.width, wxALIGN_LEFT, wxCOL_RESIZABLE);
        // The tree list tells no closing: its data view does, for both.
        GetDataView()->Bind(wxEVT_DATAVIEW_ITEM_EXPANDED, [this](wxDataViewEvent& event) {
            Opened(event.GetItem().GetID(), true);
            event.Skip();
        });
        GetDataView()->Bind(wxEVT_DATAVIEW_ITEM_COLLAPSED, [this](wxDataViewEvent& event) {
            Opened(event.GetItem().GetID(), false);
            event.Skip();
        });
        Bind(wxEVT_TREELIST_ITEM_CONTEXT_MENU, [this](wxTreeListEvent& event) { ShowMenu(event.GetItem()); });
        Bind(wxEVT_TREELIST_SELECTION_CHANGED, [this](wxTreeListEvent&) {
            if (!filling && handlers.selected) handlers.selected(Selections());
        });
        // Rows move inside the list only: the drag carries no data of its own, the
        // dragged rows are kept here.
        wxDataViewCtrl* view = GetDataView();
        view->EnableDragSource(wxDF_UNICODETEXT);
        view->EnableDropTarget(wxDF_UNICODETEXT);
        g_signal_connect(view->GtkGetTreeView(), "button-press-event", G_CALLBACK(&Impl::Pressed), this);
        view->Bind(wxEVT_DATAVIEW_ITEM_BEGIN_DRAG, [this](wxDataViewEvent& event) {
            dragged = Selections();
            // The press that starts a drag has left only its own row selected: the rows
            // selected before it go along, and show selected again.
            const int32_t pressed = RowOfId(event.GetItem().GetID());
            if (std::find(selectedAtPress.begin(), selectedAtPress.end(), pressed) != selectedAtPress.end()) {
                dragged = selectedAtPress;
                CallAfter([this, rows = dragged] { SelectRows(rows); });
            }
            selectedAtPress.clear();
            if (dragged.empty() || !handlers.canDrag || !handlers.canDrag(dragged)) {
                dragged.clear();
                wxBell();
                event.Veto();
                return;
            }
            event.SetDataObject(new wxTextDataObject("rows"));
            event.SetDragFlags(wxDrag_DefaultMove);
        });
        view->Bind(wxEVT_DATAVIEW_ITEM_DROP_POSSIBLE, [this](wxDataViewEvent& event) {
            const int32_t target = RowOfId(event.GetItem().GetID());
            if (dragged.empty() || target < 0 || !handlers.canDrop || !handlers.canDrop(dragged, target)) event.Veto();
        });
        view->Bind(wxEVT_DATAVIEW_ITEM_DROP, [this](wxDataViewEvent& event) {
            const int32_t target = RowOfId(event.GetItem().GetID());
            const std::vector<int32_t> rows = std::move(dragged);
            dragged.clear();
            if (rows.empty() || target < 0 || !handlers.canDrop || !handlers.canDrop(rows, target)) {
                event.Veto();
                return;
            }
            // The handler refills the list: it runs once the toolkit is done with the drop.
            CallAfter([this, rows, target] {
                if (handlers.dropped) handlers.dropped(rows, target);
            });
        });
    }

    // The toolkit's tree selects only the pressed row of several selected ones at once,
    // before a drag can start: the selection as it was is kept for the drag.
    static gboolean Pressed(GtkWidget* widget, GdkEventButton* press, gpointer data) {
        // A double press follows its first press, which has kept the selection already.
        if (press->type != GDK_BUTTON_PRESS) return FALSE;
        auto* self = static_cast<Impl*>(data);
        self->selectedAtPress.clear();
        GtkTreeView* tree = GTK_TREE_VIEW(widget);
        if (press->button != 1 || (press->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) ||
            press->window != gtk_tree_view_get_bin_window(tree))
            return FALSE;
        GtkTreePath* path = nullptr;
        if (!gtk_tree_view_get_path_at_pos(tree, int(press->x), int(press->y), &path, nullptr, nullptr, nullptr))
            return FALSE;
        GtkTreeSelection* selection = gtk_tree_view_get_selection(tree);
        if (gtk_tree_selection_path_is_selected(selection, path) &&
            gtk_tree_selection_count_selected_rows(selection) > 1)
            self->selectedAtPress = self->Selections();
        gtk_tree_path_free(path);
        return FALSE;
    }
    void SelectRows(const std::vector<int32_t>& rows) {
        for (const int32_t row : rows)
            if (row >= 0 && size_t(row) < items.size()) Select(items[size_t(row)]);
        if (handlers.selected) handlers.selected(Selections());
    }

    std::vector<int32_t> Selections() const {
        wxTreeListItems selected;
        GetSelections(selected);
        std::vector<int32_t> rows;
        for (const wxTreeListItem& item : selected)
            if (const int32_t row = RowOf(item); row >= 0) rows.push_back(row);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    int32_t RowOfId(const void* id) const {
        if (!id) return -1;
        for (size_t i = 0; i < items.size(); ++i)
            if (static_cast<const void*>(items[i].GetID()) == id) return int32_t(i);
        return -1;
    }

    int32_t RowOf(const wxTreeListItem& item) const {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == item) return int32_t(i);
        return -1;
    }
    void Opened(const void* id, bool open) {
        if (filling || !handlers.opened) return;
        for (size_t i = 0; i < items.size(); ++i)
            if (static_cast<const void*>(items[i].GetID()) == id) handlers.opened(int32_t(i), open);
    }
    // The row's path in the tree view: its place among its siblings at each level.
    GtkTreePath* PathOf(int32_t row) const {
        std::vector<int32_t> places;
        for (int32_t at = row; at >= 0 && size_t(at) < parents.size(); at = parents[size_t(at)])
            places.push_back(siblingPlaces[size_t(at)]);
        GtkTreePath* path = gtk_tree_path_new();
        for (auto place = places.rbegin(); place != places.rend(); ++place) gtk_tree_path_append_index(path, *place);
        return path;
    }
    // Scrolls the tree as little as it takes to show the row whole; nothing when it is.
    void ShowRow(int32_t row) {
        if (row < 0 || size_t(row) >= items.size()) return;
        GtkTreeView* tree = GTK_TREE_VIEW(GetDataView()->GtkGetTreeView());
        GtkTreePath* path = PathOf(row);
        GdkRectangle cell{}, visible{};
        gtk_tree_view_get_background_area(tree, path, nullptr, &cell);
        gtk_tree_view_get_visible_rect(tree, &visible);
        int x = 0, y = 0;
        gtk_tree_view_convert_bin_window_to_tree_coords(tree, cell.x, cell.y, &x, &y);
        if (cell.height <= 0 || y < visible.y || y + cell.height > visible.y + visible.height)
            gtk_tree_view_scroll_to_cell(tree, path, nullptr, FALSE, 0, 0);
        gtk_tree_path_free(path);
    }
    void ShowMenu(const wxTreeListItem& item) {
        const int32_t row = RowOf(item);
        if (row < 0 || !handlers.menu) return;
        std::vector<MenuItem> entries = handlers.menu(row);
        if (entries.empty()) return;
        wxMenu menu;
        for (size_t i = 0; i < entries.size(); ++i) {
            menu.Append(int(i) + 1, wxString::FromUTF8(entries[i].label.c_str()));
            menu.Enable(int(i) + 1, entries[i].enabled);
        }
        const int chosen = GetPopupMenuSelectionFromUser(menu);
        if (chosen >= 1 && size_t(chosen) <= entries.size() && entries[size_t(chosen) - 1].chosen)
            entries[size_t(chosen) - 1].chosen();
    }

    Handlers handlers;
    std::vector<wxTreeListItem> items;
    // Each row's parent row (-1: a top row) and its place among its parent's children.
    std::vector<int32_t> parents, siblingPlaces;
    // Counts the refills: work put off to later is for the rows of one fill only.
    uint64_t fills = 0;
    std::vector<int32_t> dragged;
    std::vector<int32_t> selectedAtPress;
    bool filling = false;
};

VQToolkitTreeList::VQToolkitTreeList(VQToolkitDialog& owner, VQToolkitRect rect, const std::vector<Column>& columns,
                                     Handlers handlers)
    : m_impl(new Impl(VQToolkitDialogAccess::Window(owner), rect, columns, std::move(handlers))) {}

VQToolkitTreeList::~VQToolkitTreeList() { m_impl->Destroy(); }

void VQToolkitTreeList::SetRows(const std::vector<Row>& rows) {
    m_impl->filling = true;
    m_impl->Freeze();
    ++m_impl->fills;
    m_impl->DeleteAllItems();
    m_impl->items.clear();
    m_impl->parents.clear();
    m_impl->siblingPlaces.clear();
    m_impl->selectedAtPress.clear();
    std::vector<int32_t> childCounts(rows.size(), 0);
    int32_t topCount = 0;
    for (const Row& row : rows) {
        const bool nested = row.parent >= 0 && size_t(row.parent) < m_impl->items.size();
        const wxTreeListItem parent = nested ? m_impl->items[size_t(row.parent)] : m_impl->GetRootItem();
        const wxTreeListItem item =
            m_impl->AppendItem(parent, wxString::FromUTF8(row.texts.empty() ? "" : row.texts[0].c_str()));
        for (size_t column = 1; column < row.texts.size(); ++column)
            m_impl->SetItemText(item, unsigned(column), wxString::FromUTF8(row.texts[column].c_str()));
        m_impl->items.push_back(item);
        m_impl->parents.push_back(nested ? row.parent : -1);
        m_impl->siblingPlaces.push_back(nested ? childCounts[size_t(row.parent)]++ : topCount++);
    }
    // Rows open once their children are there.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].open) m_impl->Expand(m_impl->items[i]);
    m_impl->Thaw();
    m_impl->filling = false;
}

int32_t VQToolkitTreeList::GetSelection() const {
    const std::vector<int32_t> rows = m_impl->Selections();
    return rows.empty() ? -1 : rows.front();
}

std::vector<int32_t> VQToolkitTreeList::GetSelections() const { return m_impl->Selections(); }

void VQToolkitTreeList::Select(int32_t row) {
    if (row < 0 || size_t(row) >= m_impl->items.size()) return;
    m_impl->UnselectAll();
    // Selecting opens the row's ancestors.
    m_impl->Select(m_impl->items[size_t(row)]);
    // Shown once the tree is laid out, by its row number and only while no refill has
    // come between. The toolkit's own EnsureVisible keeps the item until the next idle
    // time and reads it then, though a refill the program posted (and a dialog's loop
    // ran) has deleted it by then.
    m_impl->CallAfter([impl = m_impl, fill = m_impl->fills, row] {
        if (impl->fills == fill) impl->ShowRow(row);
    });
    if (m_impl->handlers.selected) m_impl->handlers.selected(m_impl->Selections());
}

bool VQToolkitTreeList::GetRowScreenRect(int32_t row, VQToolkitRect& rect) const {
    if (row < 0 || size_t(row) >= m_impl->items.size()) return false;
    wxDataViewCtrl* view = m_impl->GetDataView();
    // Rows have no place before the tree is first shown.
    if (!gtk_widget_get_realized(view->GtkGetTreeView())) return false;
    wxWindow* rows = view->GetMainWindow();
    // Only the part the author sees: a row scrolled away or a column cut by a narrow pane
    // is not where a click reaches it.
    const wxRect place = view->GetItemRect(wxDataViewItem(m_impl->items[size_t(row)].GetID()), view->GetColumn(0))
                             .Intersect(wxRect(rows->GetClientSize()));
    if (place.IsEmpty()) return false;
    // The item's place is in the view's main window, which starts below the header.
    const wxPoint origin = rows->ClientToScreen(wxPoint(place.x, place.y));
    rect = {origin.x, origin.y, place.width, place.height};
    return true;
}

std::vector<int32_t> VQToolkitTreeList::GetColumnWidths() const {
    std::vector<int32_t> widths;
    for (unsigned column = 0; column < m_impl->GetColumnCount(); ++column)
        widths.push_back(m_impl->GetColumnWidth(column));
    return widths;
}

void VQToolkitTreeList::SetRect(VQToolkitRect rect) { m_impl->SetSize(rect.x, rect.y, rect.width, rect.height); }
