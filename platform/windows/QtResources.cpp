/*
 * Turns entries of the resource tables into Qt objects: icon files into a QIcon, one button's part
 * of a toolbar bitmap into an icon, accelerator entries into key sequences. The icon and toolbar
 * paths both decode embedded bytes through Bytes. An icon that is not found, a bitmap that does
 * not decode or a key with no match gives an empty object, not an error.
 */
#include "QtText.h"
#include "QtResources.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPixmap>

namespace {

// The array points at the given bytes without copying them, so they must outlive it.
QByteArray Bytes(std::span<const BYTE> bytes)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace

QIcon AfxLoadQIcon(UINT nID)
{
    const AFX_ICONRES* pIcon = AfxFindIcon(nID);
    if (!pIcon)
        return {};
    QByteArray data = Bytes(pIcon->file);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ICO");
    QIcon icon;
    // An image count of 0 still gets one attempt at reading, and an image that fails to decode is
    // skipped while the others are kept.
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
        if (!reader.jumpToNextImage())
            break;
    }
    return icon;
}

QIcon AfxToolBarButtonIcon(const AFX_TOOLBARRES& toolbar, int iImage)
{
    static const QRgb background = qRgb(192, 192, 192);
    QImage strip;
    strip.loadFromData(Bytes(toolbar.bitmap), "BMP");
    if (strip.isNull())
        return {};
    // Button 2 of 16-pixel buttons starts at x = 32. The conversion gives each pixel an alpha
    // value, which the loop below needs to clear the background.
    QImage image = strip.copy(iImage * toolbar.cxButton, 0, toolbar.cxButton, toolbar.cyButton)
                       .convertToFormat(QImage::Format_ARGB32);
    // Each pixel of exactly 192, 192, 192 is cleared, also one inside the drawing; alpha is left
    // out of the comparison.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (background & 0xFFFFFF))
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return QIcon(QPixmap::fromImage(image));
}

QKeySequence AfxAccelKey(const ACCEL& accel)
{
    int key = 0;
    if (accel.key >= '0' && accel.key <= '9')
        key = Qt::Key_0 + (accel.key - '0');
    else if (accel.key >= 'A' && accel.key <= 'Z')
        key = Qt::Key_A + (accel.key - 'A');
    else {
        switch (accel.key) {
        case VK_BACK: key = Qt::Key_Backspace; break;
        case VK_ESCAPE: key = Qt::Key_Escape; break;
        case VK_PRIOR: key = Qt::Key_PageUp; break;
        case VK_NEXT: key = Qt::Key_PageDown; break;
        case VK_END: key = Qt::Key_End; break;
        case VK_HOME: key = Qt::Key_Home; break;
        case VK_INSERT: key = Qt::Key_Insert; break;
        case VK_DELETE: key = Qt::Key_Delete; break;
        default:
            // The range runs from F1 to F24, counted from VK_F6: VK_F6 itself lies 5 above the
            // start and gives Qt::Key_F1 + 5, which is F6.
            if (accel.key >= VK_F6 - 5 && accel.key <= VK_F6 + 18)
                key = Qt::Key_F1 + (accel.key - (VK_F6 - 5));
            break;
        }
    }
    if (key == 0)
        return {};
    int modifiers = 0;
    if (accel.fVirt & FCONTROL)
        modifiers |= Qt::CTRL;
    if (accel.fVirt & FSHIFT)
        modifiers |= Qt::SHIFT;
    if (accel.fVirt & FALT)
        modifiers |= Qt::ALT;
    return QKeySequence(key | modifiers);
}
