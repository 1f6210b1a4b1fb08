/*
 * Builds a Qt dialog from a resource template and runs it modally. DoModal obtains the widget,
 * lets OnInitDialog prepare it, then blocks in exec until a button's handler reaches EndDialog,
 * which stores the result in m_nResult and closes the widget. Template positions and sizes are
 * scaled by the dialog's own font, so the font is settled before anything is measured.
 */
#include "QtText.h"
#include "CDialog.h"

#include <QDialog>
#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>

#include "QtApplication.h"
#include "QtResources.h"
#include "Resources.h"

namespace {

// Dialog units follow the dialog's font: a quarter of its average character
// width across, an eighth of its height down.
struct DialogUnits {
    double x;
    double y;
    // Adding 0.5 before the truncating cast rounds sizes of zero or more to the nearest pixel: 50
    // units at 1.75 give 87.5, so 88.
    int Px(int n) const { return static_cast<int>(n * x + 0.5); }
    int Py(int n) const { return static_cast<int>(n * y + 0.5); }
};

DialogUnits UnitsOf(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const double average = metrics.horizontalAdvance(
                               QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
    return {average / 4.0, metrics.height() / 8.0};
}

} // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

QWidget* CDialog::CreateWidget()
{
    QWidget* pParent = m_pParentWnd ? m_pParentWnd->GetWidgetIfMade() : nullptr;
    auto* pDialog = new QDialog(pParent);
    const AFX_DIALOGRES* pTemplate = AfxFindDialog(m_nIDHelp);
    // Without a template the dialog comes up empty, with no controls.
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
            // IDOK accepts; the button of any other ID cancels. The handler holds this, so the
            // CDialog must outlive its widget.
            QObject::connect(pButton, &QPushButton::clicked, pDialog, [this, nID] {
                if (nID == IDOK)
                    OnOK();
                else
                    OnCancel();
            });
            pControl = pButton;
            break;
        }
        }
        pControl->setObjectName(QStringLiteral("control%1").arg(item.nID));
        // No control is narrower than 32 pixels, the icon's size; the comparison multiplies to 0
        // for other kinds, so only icons get a least height.
        pControl->setGeometry(units.Px(item.x), units.Py(item.y), std::max(units.Px(item.cx), 32),
                              std::max(units.Py(item.cy), 32 * (item.kind == AFX_CONTROL::icon)));
    }
    return pDialog;
}

int CDialog::DoModal()
{
    if (!AfxCanRunDialogs())
        return IDCANCEL;
    m_hWnd = this;
    auto* pDialog = static_cast<QDialog*>(GetWidget());
    // Set before OnInitDialog: if that returns false, or the window is closed without a button,
    // the answer is still IDCANCEL.
    m_nResult = IDCANCEL;
    if (OnInitDialog())
        pDialog->exec();
    const int nResult = m_nResult;
    DestroyWindow();
    return nResult;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int nResult)
{
    m_nResult = nResult;
    if (auto* pDialog = static_cast<QDialog*>(GetWidgetIfMade()))
        pDialog->done(nResult);
}
