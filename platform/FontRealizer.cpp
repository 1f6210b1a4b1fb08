// Logical fonts made real with Qt, so that the cell height (ascent plus
// descent) and the average character width come out exactly as requested.
#include <QFontInfo>
#include <QFontMetricsF>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "DeviceBackend.h"
#include "QtApplication.h"

namespace {

// The pixel size at which a face is first measured; the size that gives the requested cell is
// scaled from it.
constexpr int REFERENCE_PIXELS = 100;

std::string Key(const LOGFONTA& lf, double unitsX, double unitsY)
{
    // The bytes themselves: this runs for every character drawn.
    std::string key(reinterpret_cast<const char*>(&lf), offsetof(LOGFONTA, lfFaceName));
    // The name is added only up to its terminator, so leftover bytes behind it do not make a
    // second entry for the same font. The scales go in as raw bits: the same font at another
    // resolution or mapping mode gets its own entry.
    key.append(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    key.append(reinterpret_cast<const char*>(&unitsX), sizeof unitsX);
    key.append(reinterpret_cast<const char*>(&unitsY), sizeof unitsY);
    return key;
}

QFont BaseFont(const LOGFONTA& lf)
{
    QFont font(QString::fromLatin1(lf.lfFaceName, static_cast<int>(strnlen(lf.lfFaceName, LF_FACESIZE))));
    font.setStyleHint(QFont::TypeWriter);
    // Without kerning and hinting, a character's advance does not depend on its neighbours or on
    // the pixel grid, which keeps columns even.
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    // A weight of zero means no preference and becomes normal; others are held to the 1 to 1000
    // that Qt accepts.
    font.setWeight(static_cast<QFont::Weight>(lf.lfWeight > 0 ? std::clamp<int>(lf.lfWeight, 1, 1000) : FW_NORMAL));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    font.setPixelSize(REFERENCE_PIXELS);
    // A face fontconfig cannot find, or a proportional one in its place,
    // gives way to a monospaced face: every character keeps its cell.
    if (!QFontInfo(font).fixedPitch())
        font.setFamily(QStringLiteral("monospace"));
    return font;
}

} // namespace

const RealizedFont& AfxRealizeFont(const LOGFONTA& lf, double unitsX, double unitsY)
{
    // Entries are not removed, and a map does not move its elements, so the returned reference
    // stays valid as further fonts are added.
    static std::map<std::string, RealizedFont> cache;
    const std::string key = Key(lf, unitsX, unitsY);
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;

    AfxEnsureQtApplication();
    QFont font = BaseFont(lf);
    const QFontMetricsF ref(font);
    const double refCell = ref.ascent() + ref.descent();

    // Requested cell height in device units.
    double cell = 0;
    // A positive height is the whole cell; a negative one is the character height, enlarged by the
    // face's own ratio of cell to size. With lfHeight -10, unitsY 2 and a reference cell of 117,
    // the cell is 10 * 2 * 1.17 = 23.4. Zero takes 12 points at 96 dpi, whatever the scale.
    if (lf.lfHeight > 0)
        cell = lf.lfHeight * unitsY;
    else if (lf.lfHeight < 0)
        cell = -lf.lfHeight * unitsY * refCell / REFERENCE_PIXELS;
    else
        cell = 12.0 / 72.0 * 96.0 * refCell / REFERENCE_PIXELS;
    cell = std::max(cell, 0.01);

    // Qt takes whole pixel sizes, so the nearest is chosen and sy makes up the difference. A cell
    // of 50 with a reference cell of 117 asks for 42.7 and gets 43; if the metrics scale evenly,
    // that cell is about 50.3 and sy about 0.994.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(REFERENCE_PIXELS * cell / refCell))));
    const QFontMetricsF metrics(font);
    RealizedFont real;
    real.sy = cell / (metrics.ascent() + metrics.descent());
    const double natural = metrics.horizontalAdvance(QLatin1Char('M'));
    // A requested width fixes the column; otherwise the width follows the vertical stretch, so sx
    // equals sy and the letters keep their shape.
    const double advance = lf.lfWidth > 0 ? lf.lfWidth * unitsX : natural * real.sy;
    real.sx = natural > 0 ? advance / natural : real.sy;
    real.font = font;
    real.ascent = metrics.ascent() * real.sy;
    real.cell = cell;
    real.advance = advance;
    // What the metrics calls report is found once, here, not at every page.
    const QFontInfo info(font);
    real.fixedPitch = info.fixedPitch();
    real.face = info.family().toUtf8();
    real.maxWidth = metrics.maxWidth() * real.sx;
    return cache.emplace(key, real).first->second;
}

// The realized font is measured in device units, and each value is divided by the scale to report
// it in logical units.
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* lptm)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    LOGFONTA lf{};
    if (!dc || !lptm || !GetLogFont(dc->hFont, &lf))
        return FALSE;
    const double ux = AfxUnitsX(*dc);
    const double uy = AfxUnitsY(*dc);
    const RealizedFont& real = AfxRealizeFont(lf, ux, uy);
    TEXTMETRICA tm{};
    tm.tmHeight = std::lround(real.cell / uy);
    tm.tmAscent = std::lround(real.ascent / uy);
    // The descent is what remains, so that ascent and descent always add up to the height. Rounded
    // separately, 7.6 and 2.8 would give 8 and 3, one more than a height of 10.4 rounded to 10.
    tm.tmDescent = tm.tmHeight - tm.tmAscent;
    // Some faces have a cell smaller than their character size; the leading then stops at zero.
    tm.tmInternalLeading = std::max(0L, tm.tmHeight - std::lround(real.font.pixelSize() * real.sy / uy));
    tm.tmExternalLeading = 0;
    // The override is in logical units already and is not scaled.
    tm.tmAveCharWidth = dc->nAveCharWidthOverride > 0 ? dc->nAveCharWidthOverride : std::lround(real.advance / ux);
    tm.tmMaxCharWidth = std::lround(real.maxWidth / ux);
    tm.tmWeight = lf.lfWeight > 0 ? lf.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = std::lround(dc->DpiX());
    tm.tmDigitizedAspectY = std::lround(dc->DpiY());
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    // TMPF_FIXED_PITCH is left out because, against its name, that bit marks a variable pitch.
    tm.tmPitchAndFamily = TMPF_VECTOR | TMPF_TRUETYPE | FF_MODERN;
    tm.tmCharSet = lf.lfCharSet;
    *lptm = tm;
    return TRUE;
}

int GetTextFaceA(HDC hdc, int c, LPSTR lpName)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    LOGFONTA lf{};
    if (!dc || !GetLogFont(dc->hFont, &lf) || c <= 0 || !lpName)
        return 0;
    const RealizedFont& real = AfxRealizeFont(lf, AfxUnitsX(*dc), AfxUnitsY(*dc));
    const QByteArray& face = real.face;
    // One byte is kept for the terminator, which the result counts too: with c 5, "Monospace" is
    // cut to "Mono" and 5 is returned.
    const int n = std::min<int>(static_cast<int>(face.size()), c - 1);
    std::memcpy(lpName, face.constData(), static_cast<size_t>(n));
    lpName[n] = '\0';
    return n + 1;
}
