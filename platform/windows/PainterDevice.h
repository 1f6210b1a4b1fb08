// Inside the seam: a device that paints with a QPainter (a window, a preview
// page). Glyphs come from the same font files as on paper, drawn as glyph
// runs at the columns the context gives them; consecutive runs of one face
// on one line are gathered into one.
#pragma once

#include <QColor>
#include <QPainter>
#include <QSizeF>
#include <vector>

#include "../drawing/DeviceBackend.h"

class PainterDevice : public DeviceContext {
public:
    void DrawGlyphs(const GLYPHRUN& run, COLORREF color) override;
    void FillRect(const DRECT& rect, COLORREF color) override;
    void DrawDib(const DRECT& target, const DIBSOURCE& source) override;
    void Flush() override;

protected:
    virtual QPainter* Painter() = 0;

private:
    struct Run {
        GLYPHRUN first;
        COLORREF color = 0;
        std::vector<DEVGLYPH> glyphs;
    };
    bool Continues(const GLYPHRUN& run, COLORREF color) const;
    void Paint(const Run& run);

    Run m_run;
};

QColor AfxColor(COLORREF color);

// A context over a painter the caller owns (a window, a preview page),
// with that device's resolution and printable size.
HDC AfxCreatePainterDC(QPainter* painter, double dpiX, double dpiY, const QSizeF& printable,
                       int technology = DT_RASDISPLAY);
