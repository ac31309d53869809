// A menu as the library sees it: items by position, each with its flags, command id and text. The
// dialog layer builds its real menus from (or alongside) this model; the library only reads items.
#pragma once

#include "platform/winapi/CString.h"

#include <cstdint>
#include <memory>
#include <vector>

using HMENU = void*;

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

class CMenu {
public:
    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();
    // For MF_POPUP, nIDNewItem is the sub-menu's HMENU (GetSafeHmenu of a CMenu that outlives this one).
    BOOL AppendMenu(UINT nFlags, std::uintptr_t nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL AppendMenuW(UINT nFlags, std::uintptr_t nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr) {
        return AppendMenu(nFlags, nIDNewItem, lpszNewItem);
    }

    // -1 (as UINT) when this is not a menu.
    UINT GetMenuItemCount() const;
    // The item's text into rString and its length; 0 (and an empty text) for a separator, a missing
    // item or an item without text. nFlags: MF_BYPOSITION or MF_BYCOMMAND.
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    UINT GetMenuItemID(int nPos) const;  // -1 (as UINT) for a pop-up or a missing item, 0 for a separator
    HMENU GetSafeHmenu() const { return m_bCreated ? const_cast<CMenu*>(this) : nullptr; }
    BOOL IsMenu() const { return m_bCreated ? TRUE : FALSE; }

private:
    struct Item {
        UINT flags;
        std::uintptr_t id;
        CString text;
    };
    const Item* Find(UINT nIDItem, UINT nFlags) const;

    bool m_bCreated = false;
    std::vector<Item> m_items;
};
