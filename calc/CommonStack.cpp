/*
 * Copies eight integers and a float into a heap item and hands it to the CBoundedStack base, whose
 * PushItem, PopItem and DumpItems keep the order, the limit and the locking. The code here only
 * maps between argument lists and item fields.
 */
#include "calc/CommonStack.h"

void CCommonStack::Push(int n1, int n2, int n3, int n4, int n5, int n6, int n7, int n8, float f) {
    auto item = std::make_unique<CommonStackItem>();
    const int values[8] = {n1, n2, n3, n4, n5, n6, n7, n8};
    for (int i = 0; i < 8; ++i) item->nValues[i] = values[i];
    item->fValue = f;
    PushItem(std::move(item));
}

int CCommonStack::Pop(int* n1, int* n2, int* n3, int* n4, int* n5, int* n6, int* n7, int* n8, float* f) {
    return PopItem([&](const CommonStackItem& item) {
        // The eight out pointers sit in an array so that one loop writes each non-null one.
        int* const outs[8] = {n1, n2, n3, n4, n5, n6, n7, n8};
        for (int i = 0; i < 8; ++i)
            if (outs[i]) *outs[i] = item.nValues[i];
        if (f) *f = item.fValue;
    });
}

CString CCommonStack::DumpToText() const {
    return DumpItems([](const CommonStackItem& item) {
        const int* v = item.nValues;
        CString text;
        text.Format(L"{%i,%i,%i,%i,%i,%i,%i,%i,%0.3f}", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], item.fValue);
        return text;
    });
}
