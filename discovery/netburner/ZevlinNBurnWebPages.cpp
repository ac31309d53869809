// The port list of a NetBurner search. Until the web-page reader is in place, list 2 is built from
// list 1 alone, one entry per unit, as a search without ports builds it.
#include "discovery/ZevlinBaseFinderThread.h"

void CZevlinBaseFinderThread::CreateZNList2_NBurn_WithReadingAllWebPages(int* /*pbStop*/) {
    if (!m_bCreateList2FromWebPages) return;
    CreateZNList2(0);
}
