// What the user-interface side does with the records of a search, for the fuzz targets: duplicates
// marked, the list sorted, and every line and name text made of each record.
#pragma once

#include "discovery/ZevlinList.h"

inline void FuzzListTexts(ZevlinList& list) {
    MarkDuplicateIPs(&list, nullptr);
    SortZevlinList(&list, nullptr);
    for (const ZevlinInfo& r : list) {
        (void)FormatDeviceListLine(r, 0);
        (void)FormatDeviceListLine(r, 1);
        (void)FormatRecordName(&r, 0);
    }
}
