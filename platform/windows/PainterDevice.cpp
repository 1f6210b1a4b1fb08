/*
 * Draws text, rectangles and bitmaps through a QPainter for windows and preview pages. Text is not
 * painted at once: DrawGlyphs collects runs that continue each other, and Flush paints them as
 * one. Rectangles and bitmaps flush first, so that things appear in the order they were drawn.
 * ExternalPainterDevice supplies the painter and the device's measures, and AfxCreatePainterDC
 * wraps it in an HDC.
 */
#include "PainterDevice.h"

#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <cmath>
#include <cstring>
#include <map>

#include "../drawing/DibCache.h"
#include "DibImage.h"
#include "../drawing/FontFace.h"

namespace {

// Positions are computed in floating point, so runs are joined when they meet within this
// distance, not only when exactly equal.
constexpr double SAME_POSITION = 0.01; // device units
// Glyph runs are drawn from fonts loaded at this size and scaled to the em.
constexpr double REFERENCE_PIXELS = 100.0;

const QRawFont& RawFont(const CFontFace& face)
{
    // Kept for the whole process, as the Qt application is: a font engine
    // must not outlive Qt's own globals at exit.
    static auto& fonts = *new std::map<std::string, QRawFont>;
    // Keyed by file path, so faces from one file share one loaded font whatever their size.
    auto it = fonts.find(face.File());
    if (it == fonts.end())
        it = fonts.emplace(face.File(), QRawFont(QString::fromLocal8Bit(face.File().c_str()), REFERENCE_PIXELS,
                                                  QFont::PreferNoHinting))
                 .first;
    return it->second;
}

} // namespace

// A COLORREF holds red in its lowest byte: 0x000000FF becomes (255, 0, 0).
QColor AfxColor(COLORREF color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

// True if the run starts where the gathered one ends, in the same face, size, stretch, colour and
// line. With first.x 100, advance 60 and 5 glyphs gathered, the next run must start at 400.
bool PainterDevice::Continues(const GLYPHRUN& run, COLORREF color) const
{
    const GLYPHRUN& first = m_run.first;
    return !m_run.glyphs.empty() && run.pFace == first.pFace && run.emSize == first.emSize &&
           run.hScale == first.hScale && color == m_run.color && std::abs(run.baseline - first.baseline) < SAME_POSITION &&
           std::abs(run.x - (first.x + first.advance * m_run.glyphs.size())) < SAME_POSITION;
}

void PainterDevice::DrawGlyphs(const GLYPHRUN& run, COLORREF color)
{
    if (!Painter() || run.nGlyphs == 0)
        return;
    if (!Continues(run, color)) {
        Flush();
        m_run.first = run;
        m_run.color = color;
    }
    // The glyphs are copied, so the caller's array may go after the call. The face is kept by
    // pointer and must live until the next Flush.
    m_run.glyphs.insert(m_run.glyphs.end(), run.pGlyphs, run.pGlyphs + run.nGlyphs);
}

void PainterDevice::Paint(const Run& run)
{
    QPainter* painter = Painter();
    const GLYPHRUN& first = run.first;
    const double sy = first.emSize / REFERENCE_PIXELS;
    const double sx = sy * first.hScale;
    QVector<quint32> indexes;
    QVector<QPointF> positions;
    indexes.reserve(static_cast<int>(run.glyphs.size()));
    positions.reserve(static_cast<int>(run.glyphs.size()));
    for (size_t i = 0; i < run.glyphs.size(); ++i) {
        indexes.push_back(run.glyphs[i].nGlyph);
        // Positions are divided by sx because the painter multiplies by it again. An em of 600
        // with hScale 0.5 gives sy 6 and sx 3; an advance of 360 is stored as 120 and lands at
        // 360.
        positions.push_back(QPointF(i * first.advance / sx, 0));
    }
    QGlyphRun glyphs;
    glyphs.setRawFont(RawFont(*first.pFace));
    glyphs.setGlyphIndexes(indexes);
    glyphs.setPositions(positions);
    painter->save();
    // Translated before scaling, so the origin is in device units and not stretched with the
    // glyphs.
    painter->translate(first.x, first.baseline);
    painter->scale(sx, sy);
    painter->setPen(AfxColor(run.color));
    painter->drawGlyphRun(QPointF(0, 0), glyphs);
    painter->restore();
}

void PainterDevice::Flush()
{
    if (m_run.glyphs.empty())
        return;
    if (Painter())
        Paint(m_run);
    // Cleared even when there was no painter, so old text cannot turn up in a later drawing.
    m_run.glyphs.clear();
}

void PainterDevice::FillRect(const DRECT& rect, COLORREF color)
{
    Flush();
    if (QPainter* painter = Painter())
        painter->fillRect(QRectF(rect.x, rect.y, rect.cx, rect.cy), AfxColor(color));
}

void PainterDevice::DrawDib(const DRECT& target, const DIBSOURCE& source)
{
    Flush();
    QPainter* painter = Painter();
    if (!painter)
        return;
    // Decoded by our own bounded decoder, once for as long as the same
    // bitmap comes back: Qt never reads the file's bytes.
    const std::shared_ptr<const DECODEDDIB> decoded =
        AfxDecodedDibFor(reinterpret_cast<const BYTE*>(source.pInfo), source.cbInfo,
                         static_cast<const BYTE*>(source.pBits), source.cbBits, source.nBitsId);
    if (!decoded)
        return;
    // Source rows count from the bottom of the picture.
    const int top = decoded->nHeight - (source.ySrc + source.cySrc);
    const QImage image =
        AfxDibImage(decoded, QRect(source.xSrc, top, source.cxSrc, source.cySrc), source.bMirrorX, source.bMirrorY);
    if (!image.isNull())
        painter->drawImage(QRectF(target.x, target.y, target.cx, target.cy), image);
}

namespace {

// A window or preview page: the caller owns the painter.
class ExternalPainterDevice : public PainterDevice {
public:
    ExternalPainterDevice(QPainter* painter, double dpiX, double dpiY, const QSizeF& printable, int technology)
        : m_painter(painter), m_dpiX(dpiX), m_dpiY(dpiY), m_printable{printable.width(), printable.height()},
          m_technology(technology) {}
    // Flushing has to happen here: in the base destructor Painter() would be pure virtual again.
    // The caller's painter must therefore still be active when the device is destroyed.
    ~ExternalPainterDevice() override { Flush(); }

    double DpiX() const override { return m_dpiX; }
    double DpiY() const override { return m_dpiY; }
    DSIZE PrintableSize() const override { return m_printable; }
    int Technology() const override { return m_technology; }

protected:
    QPainter* Painter() override { return m_painter; }

private:
    QPainter* m_painter;
    double m_dpiX, m_dpiY;
    DSIZE m_printable;
    int m_technology;
};

} // namespace

HDC AfxCreatePainterDC(QPainter* painter, double dpiX, double dpiY, const QSizeF& printable, int technology)
{
    return AfxAddDC(std::make_unique<ExternalPainterDevice>(painter, dpiX, dpiY, printable, technology));
}
