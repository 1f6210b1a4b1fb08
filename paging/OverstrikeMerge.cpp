#include "../view/CartaView.h"

namespace {

bool IsMark(char ch)
{
    return ch == ' ' || ch == '_';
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
