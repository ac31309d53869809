#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/Dialog.h"
#include "ui/Edit.h"
#include "ui/IPAddressCtrl.h"
#include "ui/ListBox.h"

#include <gtest/gtest.h>

#include <QTest>

TEST(ControlLayer, Placeholder) { SUCCEED(); }
