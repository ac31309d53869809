// The common part of the library's small thread-safe last-in-first-out stores (CCommonStack,
// CCommonMsgStack): a singly linked chain of heap items, newest first, an optional maximum number of
// items and a lock of the stack's own that every operation holds for its whole work.
//
// A stack owns its items, so it can be neither copied nor moved: a copy would share the chain and free
// it twice. Any thread may call any member but the destructor at any time.
#pragma once

#include "platform/winapi/CCriticalSection.h"
#include "platform/winapi/CString.h"

#include <memory>
#include <mutex>

template <class Item>
class CBoundedStack {
public:
    // maxCount 0 or less: no limit.
    explicit CBoundedStack(int maxCount) : m_nMaxCount(maxCount), m_pLock(std::make_unique<CCriticalSection>()) {}
    CBoundedStack(const CBoundedStack&) = delete;
    CBoundedStack& operator=(const CBoundedStack&) = delete;
    virtual ~CBoundedStack() { Clear(); }

    // Deletes every item.
    void Clear() {
        std::lock_guard<CCriticalSection> hold(*m_pLock);
        while (m_pHead) {
            Item* next = m_pHead->pNext;
            delete m_pHead;
            m_pHead = next;
        }
        m_pBottom = nullptr;
        m_nCount = 0;
    }

    int GetCount() const {
        std::lock_guard<CCriticalSection> hold(*m_pLock);
        return m_nCount;
    }
    int GetMaxCount() const { return m_nMaxCount; }

protected:
    // Makes item the newest one; when the stack is full the item is dropped instead.
    void PushItem(std::unique_ptr<Item> item) {
        std::lock_guard<CCriticalSection> hold(*m_pLock);
        if (m_nMaxCount > 0 && m_nCount >= m_nMaxCount) return;
        item->pNext = m_pHead;
        m_pHead = item.release();
        if (!m_pBottom) m_pBottom = m_pHead;
        ++m_nCount;
    }

    // Hands the newest item to read, then deletes it; 0 when the stack was empty.
    template <class Read>
    int PopItem(Read read) {
        std::lock_guard<CCriticalSection> hold(*m_pLock);
        if (!m_pHead) return 0;
        std::unique_ptr<Item> newest(m_pHead);
        read(static_cast<const Item&>(*newest));
        m_pHead = newest->pNext;
        if (--m_nCount <= 0 || !m_pHead) {
            m_pBottom = nullptr;
            m_nCount = 0;
        }
        return 1;
    }

    // "%i items (max: %i): " then, newest first, each item's text as describe writes it, a blank and a
    // line break.
    template <class Describe>
    CString DumpItems(Describe describe) const {
        std::lock_guard<CCriticalSection> hold(*m_pLock);
        CString text;
        text.Format(L"%i items (max: %i): ", m_nCount, m_nMaxCount);
        for (const Item* p = m_pHead; p; p = p->pNext) {
            text += describe(*p);
            text += L" \n";
        }
        return text;
    }

    Item* m_pHead = nullptr;    // newest item
    Item* m_pBottom = nullptr;  // oldest item
    int m_nCount = 0;
    const int m_nMaxCount;
    std::unique_ptr<CCriticalSection> m_pLock;
};
