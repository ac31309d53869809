/*
 * Wraps three texts in a heap item and leaves the order, the limit and any locking to the
 * CBoundedStack base through PushItem, PopItem and DumpItems.
 */
#include "calc/CommonMsgStack.h"

void CCommonMsgStack::Push(const CString& text1, const CString& text2, const CString& text3) {
    auto item = std::make_unique<CommonMsgStackItem>();
    item->szText1 = text1;
    item->szText2 = text2;
    item->szText3 = text3;
    // The unique_ptr hands ownership of the item to the base.
    PushItem(std::move(item));
}

int CCommonMsgStack::Pop(CString* text1, CString* text2, CString* text3) {
    // PopItem's 1 or 0 is returned unchanged; the callback copies texts only to non-null pointers.
    return PopItem([&](const CommonMsgStackItem& item) {
        if (text1) *text1 = item.szText1;
        if (text2) *text2 = item.szText2;
        if (text3) *text3 = item.szText3;
    });
}

CString CCommonMsgStack::DumpToText() const {
    return DumpItems([](const CommonMsgStackItem& item) {
        CString text;
        text.Format(L"{%s,%s,%s}", item.szText1, item.szText2, item.szText3);
        return text;
    });
}
