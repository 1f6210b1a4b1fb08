#include <algorithm>

#include "../view/CartaView.h"
#include "StrikeCell.h"
#include "TypedLayer.h"

namespace {

constexpr char BLANK = ' ';
constexpr char UNDERSCORE = '_';

bool IsMark(char ch)
{
    return ch == BLANK || ch == UNDERSCORE;
}

} // namespace

void CCartaView::MergeOverstrike(CString& strBase, CString& strOver)
{
    if (strOver.IsEmpty())
        return;
    if (strOver.GetLength() > strBase.GetLength())
        strBase += CString(' ', strOver.GetLength() - strBase.GetLength());
    else if (strOver.GetLength() < strBase.GetLength())
        strOver += CString(' ', strBase.GetLength() - strOver.GetLength());

    std::string b = strBase.str();
    std::string o = strOver.str();
    for (size_t k = 0; k < b.size(); ++k) {
        // Fill-in: a character typed over a blank or an underscore takes its place.
        if (IsMark(b[k]) && o[k] != b[k] && !IsMark(o[k])) {
            b[k] = o[k];
            o[k] = ' ';
        }
        // Double strike: the same character twice prints bold.
        if (!IsMark(b[k]) && b[k] == o[k])
            b[k] = ' ';
    }
    strBase = CString(b + static_cast<char>(LAYER_SEPARATOR) + o);
}

void StrikeCell(char& b, char& o, char ch, BOOL bFillIn)
{
    if (ch == BLANK)
        return;
    const bool bUnderlined = b == UNDERSCORE || o == UNDERSCORE;
    const bool bNormal = !IsMark(b);
    const bool bBold = !IsMark(o);
    if (ch == UNDERSCORE) {
        // A column holding two characters has no place left for the mark.
        if (bUnderlined || (bNormal && bBold))
            return;
        if (bNormal)
            o = UNDERSCORE;
        else
            b = UNDERSCORE;
        return;
    }
    if (bBold && ch == o)
        return;
    if (!bNormal && !bBold) {
        b = ch;
        o = bUnderlined && !bFillIn ? UNDERSCORE : BLANK;
    } else if (bNormal && !bBold && ch == b) {
        b = bUnderlined ? UNDERSCORE : BLANK;
        o = ch;
    } else if (bNormal && ch == b) {
        // Already there, under another one in bold.
    } else if (bNormal) {
        o = ch;
    } else {
        b = ch;
    }
}

namespace {

// A column of a layer struck on a column of the line: its characters in
// the order that makes it (a bold one twice), then its underline.
void StrikeColumn(char& b, char& o, char chOverBase, char chOverBold)
{
    const bool bUnderlined = chOverBase == UNDERSCORE || chOverBold == UNDERSCORE;
    if (!IsMark(chOverBase))
        StrikeCell(b, o, chOverBase, TRUE);
    if (!IsMark(chOverBold)) {
        if (IsMark(chOverBase))
            StrikeCell(b, o, chOverBold, TRUE);
        StrikeCell(b, o, chOverBold, TRUE);
    }
    if (bUnderlined)
        StrikeCell(b, o, UNDERSCORE, TRUE);
}

} // namespace

CString MergeStruckLayers(const CTypedLayer& base, const CTypedLayer& over, char chSeparator)
{
    const CString& strBase = base.GetCells();
    const CString& strOver = over.GetCells();
    const int nLength = std::max(strBase.GetLength(), strOver.GetLength());
    std::string b = strBase.str();
    std::string o = base.IsStruck() ? base.GetStruck().str() : std::string();
    b.resize(static_cast<size_t>(nLength), BLANK);
    o.resize(static_cast<size_t>(nLength), BLANK);
    for (int k = 0; k < strOver.GetLength(); ++k) {
        const size_t i = static_cast<size_t>(k);
        StrikeColumn(b[i], o[i], strOver[k], over.IsStruck() ? over.GetStruck()[k] : BLANK);
    }
    if (o.find_first_not_of(BLANK) == std::string::npos)
        return CString(std::move(b));
    return CString(b + chSeparator + o);
}
