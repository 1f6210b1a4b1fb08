// Inside the seam: a device that paints with a QPainter (printer, PDF file,
// window). Consecutive characters of one font on one line are gathered into
// one positioned run, which keeps printed files small; every glyph lands
// where a single character would.
#pragma once

#include <QPainter>

#include "DeviceBackend.h"

class PainterDevice : public DeviceContext {
public:
    void DrawText(const QPointF& cellTopLeft, const QString& text, const RealizedFont& font, bool bOpaque) override;
    void DrawImage(const QRectF& target, const QImage& image) override;
    void Flush() override;

protected:
    virtual QPainter* Painter() = 0;

private:
    struct Run {
        const RealizedFont* font = nullptr;
        QColor color;
        QPointF start;
        double nextX = 0;
        QString text;
    };
    bool Continues(const QPointF& at, const RealizedFont& font) const;
    void Paint(const QPointF& cellTopLeft, const QString& text, const RealizedFont& font, const QColor& color);

    Run m_run;
};
