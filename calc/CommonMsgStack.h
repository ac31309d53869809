// CCommonMsgStack: a bounded, thread-safe last-in-first-out store of items of three texts.
#pragma once

#include "calc/BoundedStack.h"

struct CommonMsgStackItem {
    CString szText1;
    CString szText2;
    CString szText3;
    CommonMsgStackItem* pNext = nullptr;
};

class CCommonMsgStack : public CBoundedStack<CommonMsgStackItem> {
public:
    // maxCount 0 or less: no limit.
    explicit CCommonMsgStack(int maxCount = 0) : CBoundedStack(maxCount) {}

    // The item becomes the newest; nothing happens when the stack is full.
    void Push(const CString& text1, const CString& text2, const CString& text3);
    // Removes the newest item and writes its texts to the pointers given (any may be null);
    // 1 when an item was removed, 0 when the stack was empty.
    int Pop(CString* text1 = nullptr, CString* text2 = nullptr, CString* text3 = nullptr);
    // "%i items (max: %i): " followed by "{text1,text2,text3} \n" per item, newest first.
    CString DumpToText() const;
};
