/*
 * Paints text and images through a QPainter that a derived class supplies, holding back text that
 * may still grow into a longer run. The pending run is painted when new text does not continue it,
 * before anything painted directly, and on Flush. If there is no painter by then, the run is
 * dropped.
 */
#include "PainterDevice.h"

#include <QFontMetricsF>
#include <cmath>

namespace {

constexpr double SAME_POSITION = 0.01; // device units

} // namespace

bool PainterDevice::Continues(const QPointF& at, const RealizedFont& font) const
{
    // The font is compared by address, and the run keeps that pointer until it is painted, so the
    // font object must outlive the run.
    return m_run.font == &font && m_run.color == AfxColor(crText) && std::abs(at.y() - m_run.start.y()) < SAME_POSITION &&
           std::abs(at.x() - m_run.nextX) < SAME_POSITION;
}

void PainterDevice::DrawText(const QPointF& cellTopLeft, const QString& text, const RealizedFont& font, bool bOpaque)
{
    QPainter* painter = Painter();
    if (!painter)
        return;
    // Only characters of the monospaced face itself share its advance;
    // a character taken from another face is placed on its own.
    const QFontMetricsF metrics(font.font);
    bool bGather = !bOpaque && font.fixedPitch;
    for (const QChar ch : text)
        bGather = bGather && metrics.inFont(ch);
    if (!bGather) {
        // Earlier text goes out first, so that this cell's background and glyphs land on top of
        // it.
        Flush();
        if (bOpaque) {
            const QRectF cell(cellTopLeft, QSizeF(font.advance * text.size(), font.cell));
            painter->fillRect(cell, AfxColor(crBk));
        }
        Paint(cellTopLeft, text, font, AfxColor(crText));
        return;
    }
    if (!m_run.text.isEmpty() && !Continues(cellTopLeft, font))
        Flush();
    if (m_run.text.isEmpty()) {
        m_run.font = &font;
        m_run.color = AfxColor(crText);
        m_run.start = cellTopLeft;
        m_run.nextX = cellTopLeft.x();
    }
    m_run.text += text;
    // With an advance of 10, "AB" at x = 100 makes nextX 120: a "C" at 120 joins the run, one at
    // 125 starts another.
    m_run.nextX += font.advance * text.size();
}

void PainterDevice::Paint(const QPointF& cellTopLeft, const QString& text, const RealizedFont& font, const QColor& color)
{
    QPainter* painter = Painter();
    painter->save();
    painter->setFont(font.font);
    painter->setPen(color);
    // QPainter draws text from its baseline, hence the ascent. Moving before scaling keeps the
    // position in device units, untouched by sx and sy.
    painter->translate(cellTopLeft.x(), cellTopLeft.y() + font.ascent);
    painter->scale(font.sx, font.sy);
    painter->drawText(QPointF(0, 0), text);
    painter->restore();
}

void PainterDevice::Flush()
{
    if (m_run.text.isEmpty())
        return;
    // The run's own colour is used because crText may have changed since the text was gathered.
    if (Painter())
        Paint(m_run.start, m_run.text, *m_run.font, m_run.color);
    m_run = Run{};
}

void PainterDevice::DrawImage(const QRectF& target, const QImage& image)
{
    Flush();
    if (QPainter* painter = Painter())
        painter->drawImage(target, image);
}

namespace {

// A window or preview page: the caller owns the painter.
class ExternalPainterDevice : public PainterDevice {
public:
    ExternalPainterDevice(QPainter* painter, double dpiX, double dpiY, const QSizeF& printable, int technology)
        : m_painter(painter), m_dpiX(dpiX), m_dpiY(dpiY), m_printable(printable), m_technology(technology) {}
    // Must happen here, while this class's Painter() can still be called; a base destructor could
    // not reach it. The caller's painter therefore has to outlive this device.
    ~ExternalPainterDevice() override { Flush(); }

    double DpiX() const override { return m_dpiX; }
    double DpiY() const override { return m_dpiY; }
    QSizeF PrintableSize() const override { return m_printable; }
    int Technology() const override { return m_technology; }

protected:
    QPainter* Painter() override { return m_painter; }

private:
    QPainter* m_painter;
    double m_dpiX, m_dpiY;
    QSizeF m_printable;
    int m_technology;
};

} // namespace

HDC AfxCreatePainterDC(QPainter* painter, double dpiX, double dpiY, const QSizeF& printable, int technology)
{
    return AfxAddDC(std::make_unique<ExternalPainterDevice>(painter, dpiX, dpiY, printable, technology));
}
