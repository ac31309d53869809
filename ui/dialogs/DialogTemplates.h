// The dialog templates of the program.
#pragma once

#include "ui/controls/DialogTemplate.h"

// Each accessor returns a const reference, which callers pass straight to a dialog constructor, as
// CZevlinFinderDlg does with MainDialogTemplate().
const DlgTemplate& MainDialogTemplate();   // 129
const DlgTemplate& AboutDialogTemplate();  // 100
const DlgTemplate& Stm32SettingsTemplate();       // 130
const DlgTemplate& NetwBasicPageTemplate();       // 131
const DlgTemplate& NetwExtended1PageTemplate();   // 132
const DlgTemplate& NetwExtended2PageTemplate();   // 133
const DlgTemplate& SerialPageTemplate();          // 134
const DlgTemplate& ServicePageTemplate();         // 135
