// The drawing objects the GDI helpers work with, over Qt Gui.
//
// CFont: a font that exists once created (the platform's font handle); QFont stands in for it.
// CBitmap: a bitmap that exists once loaded or created (its system object); QImage holds the pixels.
// A device context is a QPainter on the target (a QImage, QPixmap or widget).
#pragma once

#include "platform/winapi/CString.h"

#include <QFont>
#include <QImage>

#include <optional>

class CFont {
public:
    CFont() = default;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // Creates the font from a face name and a height in tenths of a point; FALSE when it exists already.
    BOOL CreatePointFont(int pointTenths, const wchar_t* faceName, bool bold = false);
    bool HasHandle() const { return m_font.has_value(); }
    // The font; null until it is created.
    const QFont* GetQFont() const { return m_font ? &*m_font : nullptr; }
    BOOL DeleteObject();

private:
    std::optional<QFont> m_font;
};

class CBitmap {
public:
    CBitmap() = default;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // Takes over an image (a null image attaches nothing); FALSE when the bitmap has one already.
    BOOL Attach(QImage image);
    // A monochrome bitmap whose rows come from bits (each row padded to 16 bits, most significant bit
    // leftmost; 0 draws black, 1 white).
    BOOL CreateMonochromeBitmap(int width, int height, const unsigned char* bits);
    bool HasObject() const { return !m_image.isNull(); }
    const QImage& GetImage() const { return m_image; }
    BOOL DeleteObject();

private:
    QImage m_image;
};
