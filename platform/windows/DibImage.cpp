#include "DibImage.h"

#include <QList>
#include <cstring>
#include <mutex>

QImage AfxDibToQImage(const DECODEDDIB& dib)
{
    const bool bMono = dib.nBitsPerIndex == 1;
    const QImage::Format format = !dib.IsIndexed() ? QImage::Format_RGB32
                                  : bMono          ? QImage::Format_Mono
                                                   : QImage::Format_Indexed8;
    QImage image(dib.nWidth, dib.nHeight, format);
    if (image.isNull())
        return image;

    if (dib.IsIndexed()) {
        QList<QRgb> colors;
        for (const RGBQUAD& q : dib.palette)
            colors.append(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
        // A one-colour picture still gets the two entries Format_Mono has.
        while (bMono && !colors.isEmpty() && colors.size() < 2)
            colors.append(colors.back());
        image.setColorTable(colors);
    }

    const int nBits = dib.nBitsPerIndex;
    for (int y = 0; y < dib.nHeight; ++y) {
        const BYTE* pIn = dib.Row(y);
        uchar* pOut = image.scanLine(y);
        if (bMono || nBits == 8) {
            std::memcpy(pOut, pIn, dib.nStride);
            std::memset(pOut + dib.nStride, 0, static_cast<size_t>(image.bytesPerLine()) - dib.nStride);
        } else if (nBits != 0) {
            // 2 and 4 bits: one index a byte.
            const int nPerByte = 8 / nBits;
            const unsigned nMask = (1u << nBits) - 1;
            for (int x = 0; x < dib.nWidth; ++x) {
                const int nShift = 8 - nBits * (x % nPerByte + 1);
                pOut[x] = static_cast<uchar>((pIn[x / nPerByte] >> nShift) & nMask);
            }
            std::memset(pOut + dib.nWidth, 0, static_cast<size_t>(image.bytesPerLine() - dib.nWidth));
        } else {
            auto* pPixel = reinterpret_cast<QRgb*>(pOut);
            for (int x = 0; x < dib.nWidth; ++x, pIn += 3)
                pPixel[x] = qRgb(pIn[0], pIn[1], pIn[2]);
        }
    }
    return image;
}

QImage AfxDibImage(const std::shared_ptr<const DECODEDDIB>& dib, const QRect& source, bool bMirrorX, bool bMirrorY)
{
    if (!dib)
        return QImage();

    // One picture at a time: the one the last drawing used, converted, and
    // the last part of it drawn. Holding the picture keeps its address from
    // being reused by another while it is the key.
    struct Kept {
        std::shared_ptr<const DECODEDDIB> dib;
        QImage whole;
        QRect source;
        bool bMirrorX = false;
        bool bMirrorY = false;
        QImage shown;
    };
    static std::mutex mutex;
    static Kept kept;

    const std::lock_guard<std::mutex> lock(mutex);
    if (kept.dib != dib) {
        kept = Kept{};
        kept.whole = AfxDibToQImage(*dib);
        kept.dib = dib;
    } else if (!kept.shown.isNull() && kept.source == source && kept.bMirrorX == bMirrorX
               && kept.bMirrorY == bMirrorY) {
        return kept.shown;
    }
    if (kept.whole.isNull())
        return QImage();
    kept.source = source;
    kept.bMirrorX = bMirrorX;
    kept.bMirrorY = bMirrorY;
    // The usual drawing shows the whole picture unmirrored: no copy then.
    kept.shown = source == kept.whole.rect() ? kept.whole : kept.whole.copy(source);
    if (bMirrorX || bMirrorY)
        kept.shown = kept.shown.mirrored(bMirrorX, bMirrorY);
    return kept.shown;
}
