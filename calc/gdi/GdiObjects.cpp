/*
 * Each wrapper is either empty or holds one Qt value; creating or attaching returns FALSE while
 * one is held, and DeleteObject returns FALSE when there is nothing to empty.
 */
#include "calc/gdi/GdiObjects.h"

#include <QString>

#include <cstring>

BOOL CFont::CreatePointFont(int pointTenths, const wchar_t* faceName, bool bold) {
    if (m_font) return FALSE;
    QFont font(QString::fromWCharArray(faceName ? faceName : L""));
    // A size of zero or less keeps the default size; 95 gives 9.5 points.
    if (pointTenths > 0) font.setPointSizeF(pointTenths / 10.0);
    font.setBold(bold);
    m_font = font;
    return TRUE;
}

BOOL CFont::DeleteObject() {
    if (!m_font) return FALSE;
    m_font.reset();
    return TRUE;
}

BOOL CBitmap::Attach(QImage image) {
    if (HasObject() || image.isNull()) return FALSE;
    m_image = std::move(image);
    return TRUE;
}

BOOL CBitmap::CreateMonochromeBitmap(int width, int height, const unsigned char* bits) {
    if (HasObject() || width <= 0 || height <= 0 || !bits) return FALSE;
    QImage image(width, height, QImage::Format_Mono);
    if (image.isNull()) return FALSE;
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Width 20 reads source rows 4 bytes apart and copies 3 bytes into each scan line.
    const int rowBytes = (width + 15) / 16 * 2;
    for (int y = 0; y < height; ++y) std::memcpy(image.scanLine(y), bits + static_cast<size_t>(y) * rowBytes, static_cast<size_t>((width + 7) / 8));
    m_image = std::move(image);
    return TRUE;
}

BOOL CBitmap::DeleteObject() {
    if (!HasObject()) return FALSE;
    m_image = QImage();
    return TRUE;
}
