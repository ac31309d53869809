// The dialog templates of the program.
#pragma once

#include "ui/DialogTemplate.h"

const DlgTemplate& MainDialogTemplate();   // 129
const DlgTemplate& AboutDialogTemplate();  // 100
