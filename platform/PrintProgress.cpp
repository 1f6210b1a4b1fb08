/*
 * Reports a print job's progress in a dialog when the main window is visible, else on a terminal
 * line if stderr is one, else nowhere. SetPage updates whichever is in use, PumpMessages lets a
 * click on Cancel arrive and reports it, and Finish closes the display.
 */
#include "QtText.h"
#include "PrintProgress.h"

#include <QApplication>
#include <QProgressDialog>
#include <cstdio>
#include <unistd.h>

#include "CWnd.h"

struct CPrintProgress::Dialog {
    QProgressDialog dialog;
    explicit Dialog(QWidget* pParent) : dialog(pParent) {}
};

CPrintProgress::CPrintProgress(CWnd* pMainWnd, const CString& strDocName) : m_strDocName(strDocName)
{
    if (pMainWnd && pMainWnd->IsWindowVisible()) {
        m_pDialog = std::make_unique<Dialog>(pMainWnd->GetWidgetIfMade());
        QProgressDialog& dialog = m_pDialog->dialog;
        dialog.setWindowTitle(QStringLiteral("Printing"));
        dialog.setWindowModality(Qt::WindowModal);
        // The number of pages is not known before the job ends.
        dialog.setRange(0, 0);
        dialog.setMinimumDuration(0);
        dialog.setLabelText(QStringLiteral("Printing %1").arg(AfxQString(m_strDocName)));
        dialog.show();
    } else {
        m_bTerminal = ::isatty(STDERR_FILENO) ? TRUE : FALSE;
    }
}

CPrintProgress::~CPrintProgress()
{
    Finish();
}

void CPrintProgress::SetPage(UINT nPage)
{
    m_nPages = nPage;
    if (m_pDialog) {
        m_pDialog->dialog.setLabelText(
            QStringLiteral("Printing %1\nPage %2").arg(AfxQString(m_strDocName)).arg(nPage));
    } else if (m_bTerminal) {
        // The carriage return makes each page number overwrite the last; Finish supplies the
        // newline.
        std::fprintf(stderr, "\rLumo: printing page %u", nPage);
        std::fflush(stderr);
    }
}

BOOL CPrintProgress::PumpMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    // The cancel is latched in the member, so later calls still report it whatever the dialog
    // says.
    if (m_pDialog && m_pDialog->dialog.wasCanceled())
        m_bCancelled = TRUE;
    return m_bCancelled;
}

void CPrintProgress::Finish()
{
    // The destructor calls this too, and a second pass would print another newline.
    if (m_bFinished)
        return;
    m_bFinished = TRUE;
    if (m_pDialog)
        m_pDialog->dialog.reset();
    // Ends the page line only if one was written.
    if (m_bTerminal && m_nPages > 0) {
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
}
