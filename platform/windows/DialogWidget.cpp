/*
 * Builds a Qt dialog from the resource template whose number the CDialog holds in m_nIDHelp. The
 * template's font size sets the pixels per dialog unit, and through them the dialog's fixed size
 * and each control's place. Controls are children of the dialog, so Qt deletes them with it.
 * Button clicks go back to the CDialog as OnOK or OnCancel.
 */
#include "DialogWidget.h"

#include <QDialog>
#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "../framework/CDialog.h"
#include "../system/Resources.h"
#include "QtPeer.h"
#include "QtResources.h"

namespace {

// Dialog units follow the dialog's font: a quarter of its average character
// width across, an eighth of its height down.
struct DialogUnits {
    double x;
    double y;
    int Px(int n) const { return static_cast<int>(n * x + 0.5); }
    int Py(int n) const { return static_cast<int>(n * y + 0.5); }
};

DialogUnits UnitsOf(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const double average = metrics.horizontalAdvance(
                               QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
    // An average width of 7 and a height of 16 give 1.75 and 2 pixels a unit; 10 units across are
    // then 17.5, which Px rounds to 18.
    return {average / 4.0, metrics.height() / 8.0};
}

class DialogWidget : public QtPeer<QDialog, CDialogPeer> {
public:
    using QtPeer::QtPeer;
    void Exec() override { exec(); }
    void Done(int nResult) override { done(nResult); }
};

} // namespace

CDialogPeer* AfxCreateDialogWidget(CDialog& dialog, CWnd* pParentWnd)
{
    QWidget* pParent = pParentWnd ? pParentWnd->GetWidgetIfMade() : nullptr;
    auto* pDialog = new DialogWidget(pParent);
    const AFX_DIALOGRES* pTemplate = AfxFindDialog(dialog.m_nIDHelp);
    // An unknown number still yields a dialog, but with no title, size or controls set.
    if (!pTemplate)
        return pDialog;
    pDialog->setWindowTitle(AfxQString(pTemplate->lpszCaption));
    QFont font = pDialog->font();
    // The template's face may not exist here: only its size is kept.
    font.setPointSize(pTemplate->nPointSize);
    pDialog->setFont(font);
    const DialogUnits units = UnitsOf(font);
    pDialog->setFixedSize(units.Px(pTemplate->cx), units.Py(pTemplate->cy));
    for (const AFX_DLGITEM& item : pTemplate->items) {
        QWidget* pControl = nullptr;
        switch (item.kind) {
        case AFX_CONTROL::text: pControl = new QLabel(AfxQString(item.lpszText), pDialog); break;
        case AFX_CONTROL::icon: {
            auto* pLabel = new QLabel(pDialog);
            const QIcon icon = AfxLoadQIcon(item.nID);
            pLabel->setPixmap(icon.pixmap(32, 32));
            pControl = pLabel;
            break;
        }
        case AFX_CONTROL::defPushButton:
        case AFX_CONTROL::pushButton: {
            auto* pButton = new QPushButton(AfxQString(item.lpszText), pDialog);
            pButton->setDefault(item.kind == AFX_CONTROL::defPushButton);
            const UINT nID = item.nID;
            // The CDialog is held by reference, so it must outlive the clicks; the number is
            // copied, and any but IDOK cancels.
            QObject::connect(pButton, &QPushButton::clicked, pDialog, [&dialog, nID] {
                if (nID == IDOK)
                    dialog.OnOK();
                else
                    dialog.OnCancel();
            });
            pControl = pButton;
            break;
        }
        }
        pControl->setObjectName(QStringLiteral("control%1").arg(item.nID));
        // Every control is at least 32 pixels wide; the comparison, worth 0 or 1, gives that least
        // height to icons alone, to fit the 32-pixel pixmap.
        pControl->setGeometry(units.Px(item.x), units.Py(item.y), std::max(units.Px(item.cx), 32),
                              std::max(units.Py(item.cy), 32 * (item.kind == AFX_CONTROL::icon)));
    }
    return pDialog;
}

