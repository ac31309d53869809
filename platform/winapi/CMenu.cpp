/*
 * Keeps a menu as an in-memory list of items with no window behind it. Creating and destroying
 * only flip m_bCreated and clear the list. While the menu is not created, every change fails and
 * every query returns an error value.
 */
#include "platform/winapi/CMenu.h"

BOOL CMenu::CreateMenu() {
    if (m_bCreated) return FALSE;
    m_bCreated = true;
    m_items.clear();
    return TRUE;
}

BOOL CMenu::CreatePopupMenu() { return CreateMenu(); }

BOOL CMenu::DestroyMenu() {
    if (!m_bCreated) return FALSE;
    m_bCreated = false;
    m_items.clear();
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT nFlags, std::uintptr_t nIDNewItem, LPCTSTR lpszNewItem) {
    if (!m_bCreated) return FALSE;
    // A separator stores empty text, whatever string is passed.
    m_items.push_back(Item{nFlags, nIDNewItem, (nFlags & MF_SEPARATOR) ? CString() : CString(lpszNewItem)});
    return TRUE;
}

UINT CMenu::GetMenuItemCount() const { return m_bCreated ? static_cast<UINT>(m_items.size()) : static_cast<UINT>(-1); }

const CMenu::Item* CMenu::Find(UINT nIDItem, UINT nFlags) const {
    if (!m_bCreated) return nullptr;
    // By position any item matches, popups and separators included. By command id, the first plain
    // item with that id wins.
    if (nFlags & MF_BYPOSITION) return nIDItem < m_items.size() ? &m_items[nIDItem] : nullptr;
    for (const Item& item : m_items)
        if (!(item.flags & (MF_POPUP | MF_SEPARATOR)) && item.id == nIDItem) return &item;
    return nullptr;
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
    const Item* item = Find(nIDItem, nFlags);
    rString = item ? item->text : CString();
    return rString.GetLength();
}

UINT CMenu::GetMenuItemID(int nPos) const {
    if (!m_bCreated || nPos < 0 || static_cast<size_t>(nPos) >= m_items.size()) return static_cast<UINT>(-1);
    const Item& item = m_items[static_cast<size_t>(nPos)];
    if (item.flags & MF_POPUP) return static_cast<UINT>(-1);
    // A separator reports id 0, which differs from the -1 returned for a popup or a bad position.
    if (item.flags & MF_SEPARATOR) return 0;
    return static_cast<UINT>(item.id);
}
