/*
 * Paints a white bold letter on a rounded blue square at 16, 32 and 48 pixels, and adds each
 * pixmap to one QIcon.
 */
#include "ui/app/AppIcon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

QIcon ZevlinAppIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x1F, 0x5F, 0xAF));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        QFont font;
        font.setBold(true);
        // The letter is three quarters of the side: 12 pixels at 16, 36 at 48.
        font.setPixelSize(size * 3 / 4);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("Z"));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
