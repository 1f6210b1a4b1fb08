/*
 * Builds one modal Qt dialog in two shapes, chosen by a flag, and carries the user's choice back
 * into the caller's print record. The constructor fills the controls from the record and from a
 * private copy of its device mode. Edits touch only the controls and that copy until the dialog is
 * accepted; then Apply writes to the record. Controls of the shape not built stay null, which
 * PrinterChanged and ShowDevMode test for. Picking another printer replaces the copy and shows it
 * again.
 */
#include "QtText.h"
#include "PrintDialogWidgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QShortcutEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstring>

#include "../framework/FrameworkIds.h"
#include "../spool/PaperSizes.h"
#include "../spool/Spooler.h"

namespace {

// The framework's last page while the number of pages is not known.
constexpr WORD OPEN_END = 0xFFFF;

// The upper bound of a page range: while the last page is not known, its
// top value is the open end and reads "all".
class PageBoundBox : public QSpinBox {
public:
    PageBoundBox(bool bOpenEnd, QWidget* pParent) : QSpinBox(pParent), m_bOpenEnd(bOpenEnd) {}

protected:
    // With an open end, 65535 reads "all" while 12 still reads "12"; with a known last page every
    // value is shown as a number.
    QString textFromValue(int nValue) const override
    {
        return m_bOpenEnd && nValue == OPEN_END ? QStringLiteral("all") : QSpinBox::textFromValue(nValue);
    }
    // The inverse of textFromValue: " ALL " gives 65535 again, since case and outer blanks are
    // ignored.
    int valueFromText(const QString& text) const override
    {
        return m_bOpenEnd && text.trimmed().compare(QStringLiteral("all"), Qt::CaseInsensitive) == 0
                   ? OPEN_END
                   : QSpinBox::valueFromText(text);
    }
    // Letters would be refused by the plain spin box, so "a" and "al" count as unfinished input
    // and "all" as complete. Empty text is also a prefix of "all" and is therefore excluded,
    // leaving it to the base class.
    QValidator::State validate(QString& text, int& nPos) const override
    {
        if (m_bOpenEnd && QStringLiteral("all").startsWith(text.trimmed(), Qt::CaseInsensitive) &&
            !text.trimmed().isEmpty())
            return text.trimmed().size() == 3 ? QValidator::Acceptable : QValidator::Intermediate;
        return QSpinBox::validate(text, nPos);
    }

private:
    bool m_bOpenEnd;
};

// A choice whose marked letter takes it at once, as a click does. Qt's own
// button presses itself for 100 ms first, so an Alt+letter followed at once
// by Return would close the dialog with the old choice.
class ChoiceButton : public QRadioButton {
public:
    ChoiceButton(const QString& text, QWidget* pParent) : QRadioButton(text, pParent) {}

protected:
    bool event(QEvent* pEvent) override
    {
        // A letter shared by several controls is ambiguous and must not choose anything by itself,
        // so it goes to Qt's own handling.
        if (pEvent->type() != QEvent::Shortcut || static_cast<QShortcutEvent*>(pEvent)->isAmbiguous())
            return QRadioButton::event(pEvent);
        // click() does not move the focus, so it is moved here.
        setFocus(Qt::ShortcutFocusReason);
        click();
        return true;
    }
};

class PrintDialogWidget : public QDialog {
public:
    PrintDialogWidget(PRINTDLGA& pd, BOOL bSetup) : QDialog(QApplication::activeWindow()), m_pd(pd), m_bSetup(bSetup)
    {
        setWindowTitle(bSetup ? QStringLiteral("Print Setup") : QStringLiteral("Print"));
        setObjectName(bSetup ? QStringLiteral("printSetupDialog") : QStringLiteral("printDialog"));
        auto* pLayout = new QVBoxLayout(this);
        auto* pForm = new QFormLayout;
        pLayout->addLayout(pForm);

        m_pPrinter = new QComboBox(this);
        m_pPrinter->setObjectName(QStringLiteral("printer"));
        const CString strCurrent = AfxGetDevNamesDevice(pd.hDevNames);
        for (const std::string& name : AfxEnumPrinters())
            m_pPrinter->addItem(AfxQString(name.c_str()));
        // This match ignores case, so a record naming "LASER" finds the entry "laser".
        int iCurrent = m_pPrinter->findText(AfxQString(strCurrent), Qt::MatchFixedString);
        // A printer the record names but the spooler does not list gets its own entry, so opening
        // the dialog does not silently switch to another one.
        if (iCurrent < 0 && !strCurrent.IsEmpty()) {
            m_pPrinter->addItem(AfxQString(strCurrent));
            iCurrent = m_pPrinter->count() - 1;
        }
        // Without a name in the record the first printer is taken; with no printers at all the box
        // stays empty and Apply refuses.
        m_pPrinter->setCurrentIndex(std::max(0, iCurrent));
        pForm->addRow(QStringLiteral("&Printer:"), m_pPrinter);
        AfxReadDevMode(pd.hDevMode, m_dm);
        // Connected only after the selection is set: filling the box would otherwise run
        // PrinterChanged and replace the record's device mode just read.
        connect(m_pPrinter, &QComboBox::currentTextChanged, this, [this](const QString& name) { PrinterChanged(name); });

        if (bSetup)
            BuildSetup(pForm);
        else
            BuildPrint(pForm);

        auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        pButtons->setObjectName(QStringLiteral("buttons"));
        connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        pLayout->addWidget(pButtons);
        // Must follow the build step, as it writes into the controls made there.
        ShowDevMode();
    }

    // Writes the choice into the record.
    bool Apply()
    {
        // Held in a local so that the pointer passed on at the end stays valid.
        const QByteArray name = m_pPrinter->currentText().toLocal8Bit();
        if (name.isEmpty())
            return false;
        if (m_bSetup) {
            m_dm.dmOrientation = m_pLandscape->isChecked() ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
            m_dm.dmFields |= DM_ORIENTATION;
            // The entry's data is the paper number; if no paper has it, the device mode keeps its
            // old paper.
            if (const PAPERSIZE* pPaper = AfxPaperFromNumber(static_cast<short>(m_pPaper->currentData().toInt()))) {
                m_dm.dmPaperSize = pPaper->nPaper;
                // Copying at most CCHFORMNAME - 1 characters into a cleared field leaves the last
                // byte zero, so even a cut name is terminated.
                std::memset(m_dm.dmFormName, 0, sizeof m_dm.dmFormName);
                std::strncpy(reinterpret_cast<char*>(m_dm.dmFormName), pPaper->pszName, CCHFORMNAME - 1);
                m_dm.dmFields |= DM_PAPERSIZE | DM_FORMNAME;
            }
        } else {
            // The count goes into both the device mode and the record; the box's limit of 9999
            // fits a short.
            m_dm.dmCopies = static_cast<short>(m_pCopies->value());
            m_dm.dmFields |= DM_COPIES;
            m_pd.nCopies = static_cast<WORD>(m_pCopies->value());
            if (m_pRange->isChecked()) {
                m_pd.Flags = (m_pd.Flags & ~PD_ALLPAGES) | PD_PAGENUMS;
                m_pd.nFromPage = static_cast<WORD>(m_pFrom->value());
                // A reversed range is raised to its start: from 7 to 3 becomes 7 to 7. The entry
                // "all" is stored as 65535.
                m_pd.nToPage = static_cast<WORD>(std::max(m_pFrom->value(), m_pTo->value()));
            } else {
                m_pd.Flags &= ~PD_PAGENUMS;
                m_pd.nFromPage = m_pd.nMinPage;
                m_pd.nToPage = m_pd.nMaxPage;
            }
        }
        return AfxStorePrinterSelection(name.constData(), m_dm, &m_pd.hDevMode, &m_pd.hDevNames);
    }

private:
    // The two buttons share a parent, which makes Qt keep them exclusive without a button group.
    void BuildSetup(QFormLayout* pForm)
    {
        auto* pOrientation = new QGroupBox(QStringLiteral("Orientation"), this);
        auto* pBox = new QHBoxLayout(pOrientation);
        m_pPortrait = new ChoiceButton(QStringLiteral("P&ortrait"), pOrientation);
        m_pPortrait->setObjectName(QStringLiteral("portrait"));
        m_pLandscape = new ChoiceButton(QStringLiteral("&Landscape"), pOrientation);
        m_pLandscape->setObjectName(QStringLiteral("landscape"));
        pBox->addWidget(m_pPortrait);
        pBox->addWidget(m_pLandscape);
        pForm->addRow(pOrientation);
        m_pPaper = new QComboBox(this);
        m_pPaper->setObjectName(QStringLiteral("paper"));
        // Sizes are in hundredths of a millimetre, so 21000 reads 210.0. The paper number attached
        // to each entry is what ShowDevMode searches for and Apply reads; the text is for display
        // only.
        for (const PAPERSIZE& paper : AfxPaperSizes())
            m_pPaper->addItem(QStringLiteral("%1 (%2 x %3 mm)")
                                  .arg(QString::fromLatin1(paper.pszName))
                                  .arg(paper.cxHmm / 100.0, 0, 'f', 1)
                                  .arg(paper.cyHmm / 100.0, 0, 'f', 1),
                              paper.nPaper);
        pForm->addRow(QStringLiteral("Paper si&ze:"), m_pPaper);
    }

    void BuildPrint(QFormLayout* pForm)
    {
        m_pCopies = new QSpinBox(this);
        m_pCopies->setObjectName(QStringLiteral("copies"));
        m_pCopies->setRange(1, 9999);
        pForm->addRow(QStringLiteral("Number of &copies:"), m_pCopies);

        auto* pRangeBox = new QGroupBox(QStringLiteral("Print range"), this);
        auto* pRangeLayout = new QVBoxLayout(pRangeBox);
        m_pAll = new ChoiceButton(QStringLiteral("&All"), pRangeBox);
        m_pAll->setObjectName(QStringLiteral("allPages"));
        m_pRange = new ChoiceButton(QStringLiteral("Pa&ges"), pRangeBox);
        m_pRange->setObjectName(QStringLiteral("pageRange"));
        // Keeps 1 <= nMin <= nMax, which std::clamp below requires: a record with 0 and 0 gives
        // the range 1 to 1.
        const int nMin = std::max<int>(1, m_pd.nMinPage);
        const int nMax = std::max<int>(nMin, m_pd.nMaxPage);
        m_pFrom = new QSpinBox(pRangeBox);
        m_pFrom->setObjectName(QStringLiteral("fromPage"));
        m_pFrom->setRange(nMin, nMax);
        m_pFrom->setValue(std::clamp<int>(m_pd.nFromPage, nMin, nMax));
        m_pTo = new PageBoundBox(m_pd.nMaxPage == OPEN_END, pRangeBox);
        m_pTo->setObjectName(QStringLiteral("toPage"));
        m_pTo->setRange(nMin, nMax);
        m_pTo->setValue(std::clamp<int>(m_pd.nToPage, nMin, nMax));
        auto* pRow = new QHBoxLayout;
        pRow->addWidget(m_pRange);
        // The labels' mnemonics take the keys to their boxes.
        auto* pFromLabel = new QLabel(QStringLiteral("&from:"), pRangeBox);
        pFromLabel->setBuddy(m_pFrom);
        auto* pToLabel = new QLabel(QStringLiteral("&to:"), pRangeBox);
        pToLabel->setBuddy(m_pTo);
        pRow->addWidget(pFromLabel);
        pRow->addWidget(m_pFrom);
        pRow->addWidget(pToLabel);
        pRow->addWidget(m_pTo);
        pRangeLayout->addWidget(m_pAll);
        pRangeLayout->addLayout(pRow);
        (m_pd.Flags & PD_PAGENUMS ? m_pRange : m_pAll)->setChecked(true);
        // Editing the numbers means a range.
        connect(m_pFrom, &QSpinBox::valueChanged, m_pRange, [this] { m_pRange->setChecked(true); });
        // Both connections follow the initial setValue calls, which would otherwise tick the range
        // for a record that asks for all pages.
        connect(m_pTo, &QSpinBox::valueChanged, m_pRange, [this] { m_pRange->setChecked(true); });
        pForm->addRow(pRangeBox);
    }

    void PrinterChanged(const QString& name)
    {
        // Both handles start null because they are freed below whether or not the selection could
        // be made.
        HGLOBAL hDevMode = nullptr;
        HGLOBAL hDevNames = nullptr;
        if (AfxCreatePrinterSelection(name.toLocal8Bit().constData(), &hDevMode, &hDevNames)) {
            DEVMODEA dm{};
            AfxReadDevMode(hDevMode, dm);
            // The job's own copies stay what they were.
            const short nCopies = m_pCopies ? static_cast<short>(m_pCopies->value()) : dm.dmCopies;
            // The whole structure is replaced, so no setting of the former printer lingers. With 3
            // in the copies box and a new printer's default of 1, the copy ends up with 3; Print
            // Setup has no such box and takes the printer's count.
            m_dm = dm;
            m_dm.dmCopies = nCopies;
        }
        GlobalFree(hDevMode);
        GlobalFree(hDevNames);
        ShowDevMode();
    }

    void ShowDevMode()
    {
        // A device mode with no copies set, 0, is shown as 1.
        if (m_pCopies)
            m_pCopies->setValue(std::max<int>(1, m_dm.dmCopies));
        // The landscape button stands for the whole setup group: the portrait button and paper box
        // are made with it.
        if (m_pLandscape) {
            (m_dm.dmOrientation == DMORIENT_LANDSCAPE ? m_pLandscape : m_pPortrait)->setChecked(true);
            // An unset paper counts as A4, and a number missing from the list selects the first
            // entry.
            const int i = m_pPaper->findData(static_cast<int>(m_dm.dmPaperSize ? m_dm.dmPaperSize : DMPAPER_A4));
            m_pPaper->setCurrentIndex(std::max(0, i));
        }
    }

    PRINTDLGA& m_pd;
    BOOL m_bSetup;
    // Working copy of the record's device mode; the record's own is not written before Apply.
    DEVMODEA m_dm{};
    QComboBox* m_pPrinter = nullptr;
    QSpinBox* m_pCopies = nullptr;
    QRadioButton* m_pAll = nullptr;
    QRadioButton* m_pRange = nullptr;
    QSpinBox* m_pFrom = nullptr;
    QSpinBox* m_pTo = nullptr;
    QRadioButton* m_pPortrait = nullptr;
    QRadioButton* m_pLandscape = nullptr;
    QComboBox* m_pPaper = nullptr;
};

} // namespace

// Cancelling returns before Apply runs. IDCANCEL also reports an accepted dialog whose choice
// could not be stored, for instance with no printer to select.
int AfxRunPrintDialog(PRINTDLGA& pd, BOOL bSetup)
{
    PrintDialogWidget dialog(pd, bSetup);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    return dialog.Apply() ? IDOK : IDCANCEL;
}
