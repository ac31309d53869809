// CCommonStack: a bounded, thread-safe last-in-first-out store of items of eight integers and one float.
#pragma once

#include "calc/BoundedStack.h"

struct CommonStackItem {
    int nValues[8] = {};
    float fValue = 0.0f;
    CommonStackItem* pNext = nullptr;
};

class CCommonStack : public CBoundedStack<CommonStackItem> {
public:
    // maxCount 0 or less: no limit.
    explicit CCommonStack(int maxCount = 0) : CBoundedStack(maxCount) {}

    // The item becomes the newest; nothing happens when the stack is full.
    void Push(int n1, int n2, int n3, int n4, int n5, int n6, int n7, int n8, float f);
    // Removes the newest item and writes its values to the pointers given (any may be null);
    // 1 when an item was removed, 0 when the stack was empty.
    int Pop(int* n1 = nullptr, int* n2 = nullptr, int* n3 = nullptr, int* n4 = nullptr, int* n5 = nullptr,
            int* n6 = nullptr, int* n7 = nullptr, int* n8 = nullptr, float* f = nullptr);
    // "%i items (max: %i): " followed by "{n1,...,n8,f} \n" per item (the float with three decimals),
    // newest first.
    CString DumpToText() const;
};
