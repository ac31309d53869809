// The program's icon (a "Z" on a blue tile), drawn at the sizes window managers ask for.
#pragma once

#include <QIcon>

QIcon ZevlinAppIcon();
