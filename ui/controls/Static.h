// CStatic: a static text control (a QLabel).
#pragma once

#include "ui/controls/Wnd.h"

class CStatic : public CWnd {
public:
    CStatic() = default;
    explicit CStatic(QWidget* widget) : CWnd(widget) {}
};
