#include "platform/toolkit/VQToolkitTreeList.h"

#include <wx/dataview.h>
#include <wx/menu.h>
#include <wx/treelist.h>

#include "platform/toolkit/VQToolkitDialogAccess_p.h"

struct VQToolkitTreeList::Impl : public wxTreeListCtrl {
    Impl(wxWindow* parent, VQToolkitRect rect, const std::vector<Column>& columns, Handlers events)
        : wxTreeListCtrl(parent, wxID_ANY, wxPoint(rect.x, rect.y), wxSize(rect.width, rect.height), wxTL_SINGLE),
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
    bool filling = false;
};

VQToolkitTreeList::VQToolkitTreeList(VQToolkitDialog& owner, VQToolkitRect rect, const std::vector<Column>& columns,
                                     Handlers handlers)
    : m_impl(new Impl(VQToolkitDialogAccess::Window(owner), rect, columns, std::move(handlers))) {}

VQToolkitTreeList::~VQToolkitTreeList() { m_impl->Destroy(); }

void VQToolkitTreeList::SetRows(const std::vector<Row>& rows) {
    m_impl->filling = true;
    m_impl->Freeze();
    m_impl->DeleteAllItems();
    m_impl->items.clear();
    for (const Row& row : rows) {
        const wxTreeListItem parent = row.parent >= 0 && size_t(row.parent) < m_impl->items.size()
                                          ? m_impl->items[size_t(row.parent)]
                                          : m_impl->GetRootItem();
        const wxTreeListItem item =
            m_impl->AppendItem(parent, wxString::FromUTF8(row.texts.empty() ? "" : row.texts[0].c_str()));
        for (size_t column = 1; column < row.texts.size(); ++column)
            m_impl->SetItemText(item, unsigned(column), wxString::FromUTF8(row.texts[column].c_str()));
        m_impl->items.push_back(item);
    }
    // Rows open once their children are there.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].open) m_impl->Expand(m_impl->items[i]);
    m_impl->Thaw();
    m_impl->filling = false;
}

int32_t VQToolkitTreeList::GetSelection() const { return m_impl->RowOf(m_impl->GetSelection()); }

std::vector<int32_t> VQToolkitTreeList::GetColumnWidths() const {
    std::vector<int32_t> widths;
    for (unsigned column = 0; column < m_impl->GetColumnCount(); ++column)
        widths.push_back(m_impl->GetColumnWidth(column));
    return widths;
}

void VQToolkitTreeList::SetRect(VQToolkitRect rect) { m_impl->SetSize(rect.x, rect.y, rect.width, rect.height); }
