/*
 * Turns four typed address fields into a sentence telling the user why they are refused, or an
 * empty string when they are accepted. WhyNotAUnitAddress first applies the general completeness
 * and range check, then also refuses the first fields 0, 127 and 224 upward.
 */
#include "ui/dialogs/UnitAddressCheck.h"

#include "net/TypedValues.h"

CString WhyNotAnAddress(const wchar_t* szField, const std::array<int, 4>& fields, const CString& szShown) {
    CString why;
    switch (CheckTypedAddress(fields)) {
    case TypedAddress::Incomplete:
        why.Format(L"The %s %s is not complete: fill in all four fields.", szField, szShown);
        break;
    case TypedAddress::OutOfRange:
        why.Format(L"The %s %s is not valid: each of its four numbers must be from 0 to 255.", szField, szShown);
        break;
    // Complete leaves `why` empty, and callers read that as acceptance.
    case TypedAddress::Complete: break;
    }
    return why;
}

CString WhyNotAUnitAddress(const std::array<int, 4>& fields, const CString& szShown) {
    CString why = WhyNotAnAddress(L"new IP address", fields, szShown);
    if (!why.IsEmpty()) return why;
    if (fields[0] == 0) {
        why.Format(L"The new IP address %s can't be given to a unit: addresses 0.x.x.x are not unit addresses.", szShown);
    } else if (fields[0] == 127) {
        why.Format(L"The new IP address %s can't be given to a unit: addresses 127.x.x.x are the computer's own loopback.",
                   szShown);
    } else if (fields[0] >= 224) {
        why.Format(L"The new IP address %s can't be given to a unit: addresses from 224.0.0.0 up are multicast or reserved.",
                   szShown);
    }
    return why;
}
