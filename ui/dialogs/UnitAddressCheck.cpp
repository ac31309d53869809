#include "ui/dialogs/UnitAddressCheck.h"

#include <algorithm>

CString WhyNotAUnitAddress(const std::array<int, 4>& fields, const CString& szShown) {
    CString why;
    if (std::any_of(fields.begin(), fields.end(), [](int f) { return f < 0; })) {
        why.Format(L"The new IP address %s is not complete: fill in all four fields.", szShown);
    } else if (std::any_of(fields.begin(), fields.end(), [](int f) { return f > 255; })) {
        why.Format(L"The new IP address %s is not valid: each of its four numbers must be from 0 to 255.", szShown);
    } else if (fields[0] == 0) {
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
