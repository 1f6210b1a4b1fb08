/*
 * Wraps a Qt progress dialog as the peer through which a job shows its label, polls for
 * cancellation and closes the display.
 */
#include "ProgressDialog.h"

#include <QProgressDialog>

#include "../framework/CWnd.h"
#include "QtText.h"

namespace {

class ProgressDialog : public CProgressPeer {
public:
    ProgressDialog(QWidget* pParent, LPCSTR lpszTitle, LPCSTR lpszLabel) : m_dialog(pParent)
    {
        m_dialog.setWindowTitle(AfxQString(lpszTitle));
        m_dialog.setWindowModality(Qt::WindowModal);
        // The number of pages is not known before the job ends.
        m_dialog.setRange(0, 0);
        // Qt otherwise delays the dialog for several seconds, so a short job would show nothing.
        m_dialog.setMinimumDuration(0);
        m_dialog.setLabelText(AfxQString(lpszLabel));
        m_dialog.show();
    }

    void SetLabel(LPCSTR lpszText) override { m_dialog.setLabelText(AfxQString(lpszText)); }
    BOOL WasCancelled() const override { return m_dialog.wasCanceled(); }
    // Resetting hides the dialog and also clears its cancelled state, so WasCancelled must be
    // asked first.
    void Close() override { m_dialog.reset(); }

private:
    QProgressDialog m_dialog;
};

} // namespace

std::unique_ptr<CProgressPeer> AfxCreateProgressDialog(CWnd& mainWnd, LPCSTR lpszTitle, LPCSTR lpszLabel)
{
    return std::make_unique<ProgressDialog>(mainWnd.GetWidgetIfMade(), lpszTitle, lpszLabel);
}
