// The framework's list of CString with its POSITION-based walking.
//
// A POSITION stays valid while other elements are added or removed (it names a node, not an index), so
// the usual "remember the position, step on, remove the remembered one" loops work. A null POSITION is
// the end. Range-for over the list is offered as well.
#pragma once

#include "platform/winapi/CString.h"

#include <iterator>
#include <utility>

// Keeps a doubly linked list of heap-allocated nodes owned by CStringList, with head, tail and
// count updated together by Link and RemoveAt. A POSITION is a node pointer, so GetNext and
// GetPrev step it along the links and RemoveAt unlinks one node without disturbing the others.
// Copying repeats AddTail for each element, moving swaps the three fields, and the destructor
// frees every node through RemoveAll.
struct CStringListNode;
using POSITION = CStringListNode*;

struct CStringListNode {
    CString value;
    CStringListNode* prev = nullptr;
    CStringListNode* next = nullptr;
};

class CStringList {
public:
    CStringList() = default;
    // Deep copy: each string goes into a new node, in the same order.
    CStringList(const CStringList& other) { for (const CString& s : other) AddTail(s); }
    CStringList& operator=(const CStringList& other) {
        if (this != &other) {
            RemoveAll();
            for (const CString& s : other) AddTail(s);
        }
        return *this;
    }
    // Starts empty and swaps, so the source is left as an empty list.
    CStringList(CStringList&& other) noexcept { Swap(other); }
    // Frees this list's nodes before taking the other's, leaving the other empty.
    CStringList& operator=(CStringList&& other) noexcept { if (this != &other) { RemoveAll(); Swap(other); } return *this; }
    ~CStringList() { RemoveAll(); }

    int GetCount() const { return m_count; }
    int GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    POSITION AddTail(const CString& s) { return InsertAfter(m_tail, s); }
    POSITION AddHead(const CString& s) { return InsertBefore(m_head, s); }
    // A null pos inserts at the head, which is how AddTail on an empty list creates the first
    // node.
    POSITION InsertAfter(POSITION pos, const CString& s) {
        auto* n = new CStringListNode{s, pos, pos ? pos->next : m_head};
        Link(n);
        return n;
    }
    POSITION InsertBefore(POSITION pos, const CString& s) {
        // A null pos appends at the tail.
        if (!pos) return InsertAfter(m_tail, s);
        auto* n = new CStringListNode{s, pos->prev, pos};
        Link(n);
        return n;
    }
    // Points the neighbours, or head and tail at the ends, past pos; pos must be a node of this
    // list and is invalid afterwards, while other positions stay usable.
    void RemoveAt(POSITION pos) {
        if (!pos) return;
        (pos->prev ? pos->prev->next : m_head) = pos->next;
        (pos->next ? pos->next->prev : m_tail) = pos->prev;
        delete pos;
        --m_count;
    }
    // On an empty list returns an empty string and removes nothing.
    CString RemoveHead() { CString s = m_head ? m_head->value : CString(); RemoveAt(m_head); return s; }
    CString RemoveTail() { CString s = m_tail ? m_tail->value : CString(); RemoveAt(m_tail); return s; }
    void RemoveAll() { while (m_head) RemoveAt(m_head); }

    POSITION GetHeadPosition() const { return m_head; }
    POSITION GetTailPosition() const { return m_tail; }
    // Returns the element at pos and moves pos to the next node, null after the tail; pos must not
    // be null.
    CString& GetNext(POSITION& pos) const { CStringListNode* n = pos; pos = n->next; return n->value; }
    CString& GetPrev(POSITION& pos) const { CStringListNode* n = pos; pos = n->prev; return n->value; }
    CString& GetAt(POSITION pos) const { return pos->value; }
    void SetAt(POSITION pos, const CString& s) { if (pos) pos->value = s; }
    // The list must not be empty: GetHead and GetTail read the end nodes directly.
    const CString& GetHead() const { return m_head->value; }
    const CString& GetTail() const { return m_tail->value; }
    // The node at a zero-based index; null when out of range.
    POSITION FindIndex(int index) const {
        // A negative index gives null; otherwise it steps index times, so an index of GetCount()
        // or more runs off the end to null.
        if (index < 0) return nullptr;
        POSITION p = m_head;
        while (p && index-- > 0) p = p->next;
        return p;
    }
    // The first node from `after` (exclusive; null = from the head) whose text equals s exactly.
    POSITION Find(const CString& s, POSITION after = nullptr) const {
        // Uses CString's exact ordinal equality; passing a previous result as after finds the next
        // match.
        for (POSITION p = after ? after->next : m_head; p; p = p->next) if (p->value == s) return p;
        return nullptr;
    }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CString;
        using difference_type = std::ptrdiff_t;
        using pointer = const CString*;
        using reference = const CString&;
        explicit const_iterator(const CStringListNode* n = nullptr) : m_n(n) {}
        reference operator*() const { return m_n->value; }
        pointer operator->() const { return &m_n->value; }
        const_iterator& operator++() { m_n = m_n->next; return *this; }
        const_iterator operator++(int) { const_iterator t = *this; m_n = m_n->next; return t; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_n == b.m_n; }
        friend bool operator!=(const const_iterator& a, const const_iterator& b) { return a.m_n != b.m_n; }
    private:
        const CStringListNode* m_n;
    };
    const_iterator begin() const { return const_iterator(m_head); }
    // A null node marks the end, matching the tail's null next pointer.
    const_iterator end() const { return const_iterator(); }

private:
    // Expects n->prev and n->next already set to its neighbours; a null neighbour means n becomes
    // the head or the tail.
    void Link(CStringListNode* n) {
        (n->prev ? n->prev->next : m_head) = n;
        (n->next ? n->next->prev : m_tail) = n;
        ++m_count;
    }
    void Swap(CStringList& o) noexcept {
        std::swap(m_head, o.m_head);
        std::swap(m_tail, o.m_tail);
        std::swap(m_count, o.m_count);
    }

    CStringListNode* m_head = nullptr;
    CStringListNode* m_tail = nullptr;
    int m_count = 0;
};
