// The preview pages a report as paper does: a page ends where the printer's
// sheet ends, End reaches the last page past the print dialog's 65,535,
// stepping back gives the pages read forward, and a page paints as it prints.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "AppRun.h"
#include "PdfReadBack.h"
#include "TestSupport.h"
#include "platform/framework/CPrintInfo.h"
#include "platform/system/CommandLine.h"
#include "platform/windows/Testing.h"
#include "view/CartaView.h"

namespace {

CCartaView* PrintView()
{
    return Preview() ? dynamic_cast<CCartaView*>(Preview()->m_pPrintView) : nullptr;
}

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// What the status bar's red pane shows; empty while it is hidden.
QString RedPaneText()
{
    auto* pWindow = qobject_cast<QMainWindow*>(MainFrame()->GetWidgetIfMade());
    auto* pNote = pWindow ? pWindow->statusBar()->findChild<QLabel*>(QStringLiteral("statusWarning")) : nullptr;
    return pNote && pNote->isVisibleTo(pWindow) ? pNote->text() : QString();
}

std::string FirstLine()
{
    CCartaView* pView = PrintView();
    return pView && pView->m_nLines > 0 ? pView->m_lines[0].str() : std::string();
}

class PreviewPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // "Lumo PDF" on A4, the printer every run finds.
        setenv("HOME", home.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home.Path() + "/.config").c_str(), 1);
    }

    TempDir dir;
    TempDir home;
    MessageLog messages;
};

TEST_F(PreviewPagesTest, PagesEndWhereTheSheetEnds)
{
    std::string text;
    for (int n = 1; n <= 250; ++n)
        text += "RIGA " + std::to_string(n) + "\r\n";
    const std::string path = dir.Write("righe.txt", text);
    std::vector<std::string> firstLines;
    const int status = RunLumo({path, "1", "P", "couriernew", "n", "n", "10"}, [&] {
        Settle();
        QWidget* pArea = MainFrame()->GetWidgetIfMade()->findChild<QWidget*>(QStringLiteral("previewArea"));
        ASSERT_NE(pArea, nullptr);
        for (int page = 1; page <= 4; ++page) {
            firstLines.push_back(FirstLine());
            QTest::keyClick(pArea, Qt::Key_PageDown);
        }
        QTest::keyClick(pArea, Qt::Key_End);
        EXPECT_EQ(Preview()->GetKnownLastPage(), 4u);
        QTest::keyClick(pArea, Qt::Key_PageUp);
        EXPECT_EQ(FirstLine(), "RIGA 141");
        EXPECT_EQ(PrintView()->m_nLines, 70);
        PostQuitMessage(0);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(firstLines, (std::vector<std::string>{"RIGA 1", "RIGA 71", "RIGA 141", "RIGA 211"}));
}

TEST_F(PreviewPagesTest, EndReachesPageSeventyThousand)
{
    std::string text;
    for (int n = 1; n <= 70000; ++n)
        text += "P" + std::to_string(n) + "\r\n\f";
    const std::string path = dir.Write("pagine.txt", text);
    const int status = RunLumo(
        {path},
        [&] {
            Settle();
        QWidget* pArea = MainFrame()->GetWidgetIfMade()->findChild<QWidget*>(QStringLiteral("previewArea"));
            ASSERT_NE(pArea, nullptr);
            QTest::keyClick(pArea, Qt::Key_End);
            EXPECT_EQ(Preview()->GetKnownLastPage(), 70000u);
            EXPECT_EQ(Preview()->GetCurrentPage() + Preview()->GetShownPageCount() - 1, 70000u);
            EXPECT_EQ(FirstLine(), "P70000");
            QTest::keyClick(pArea, Qt::Key_PageUp);
            QTest::keyClick(pArea, Qt::Key_PageUp);
            EXPECT_EQ(FirstLine(), "P" + std::to_string(Preview()->GetCurrentPage() + Preview()->GetShownPageCount() - 1));
            PostQuitMessage(0);
        },
        300000);
    EXPECT_EQ(status, 0);
}

// The lines of the page the print view holds, each with its layer separator.
std::pair<UINT, std::vector<std::string>> HeldPage()
{
    CCartaView* pView = PrintView();
    std::vector<std::string> lines;
    for (int i = 0; i < pView->m_nLines; ++i)
        lines.push_back(pView->m_lines[i].str() + "|" + std::to_string(pView->GetLayerSeparator(i)));
    return {pView->m_nPage, lines};
}

// End from a page short of the end, Home and pages chosen in any order show
// what stepping through the pages one by one showed.
TEST_F(PreviewPagesTest, PagesChosenDirectlyShowWhatSteppingShowed)
{
    std::string text = "\xEF\xBB\xBFTITOLO\rTITOLO\r\n_____\rSOMMA\r\nA" + std::string(1, '\0') + "B citt\xC3\xA0\r\n\f\f";
    for (int n = 1; n <= 400; ++n)
        text += "RIGA " + std::to_string(n) + (n % 90 == 0 ? "\r\n\f" : "\r\n");
    for (int n = 1; n <= 40; ++n)
        text += "P" + std::to_string(n) + "\rP\r\n\f";
    const std::string path = dir.Write("misto.txt", text);
    const std::vector<std::string> args = {path, "1", "P", "couriernew", "n", "n", "10"};

    std::map<UINT, std::vector<std::string>> stepped;
    int status = RunLumo(args, [&] {
        Settle();
        for (UINT page = 1; stepped.size() < 1000; ++page) {
            Preview()->SetCurrentPage(page);
            const auto [nHeld, lines] = HeldPage();
            if (stepped.count(nHeld))
                break;
            stepped[nHeld] = lines;
        }
        PostQuitMessage(0);
    });
    ASSERT_EQ(status, 0);
    const UINT nLast = stepped.rbegin()->first;
    ASSERT_GE(nLast, 45u);

    status = RunLumo(args, [&] {
        Settle();
        CPreviewView* pPreview = Preview();
        pPreview->SetCurrentPage(3);
        pPreview->OnLastPage();
        EXPECT_EQ(pPreview->GetKnownLastPage(), nLast);
        EXPECT_EQ(HeldPage().first, nLast);
        EXPECT_EQ(HeldPage().second, stepped[nLast]);
        pPreview->OnFirstPage();
        EXPECT_EQ(pPreview->GetCurrentPage(), 1u);
        std::vector<UINT> order;
        for (UINT n = 1; n <= nLast; ++n)
            order.push_back(n);
        std::shuffle(order.begin(), order.end(), std::mt19937(18));
        for (UINT page : order) {
            pPreview->SetCurrentPage(page);
            const auto held = HeldPage();
            ASSERT_TRUE(stepped.count(held.first)) << "page " << page;
            EXPECT_EQ(held.second, stepped[held.first]) << "page " << held.first;
        }
        pPreview->OnLastPage();
        EXPECT_EQ(pPreview->GetKnownLastPage(), nLast);
        EXPECT_EQ(HeldPage().first, nLast);
        EXPECT_EQ(HeldPage().second, stepped[nLast]);
        PostQuitMessage(0);
    });
    EXPECT_EQ(status, 0);
}

// End on a report whose first pages are plain and whose later ones are not:
// the last page reads as UTF-8, and the pages passed over on the way add
// what did not fit to the notes, as reading them would.
TEST_F(PreviewPagesTest, EndPassesOverPagesAndKeepsTheirNotes)
{
    std::string text;
    // Pages of 2 KB: the first bytes of 128 or more lie far past the first page.
    for (int n = 1; n <= 30; ++n) {
        text += "P" + std::to_string(n) + "\r\n";
        for (int k = 1; k <= 50; ++k)
            text += std::string(40, static_cast<char>('A' + k % 26)) + "\r\n";
        if (n == 15)
            text += std::string(120, 'W') + "\r\n\xE2\x86\x92 ok\r\n";
        text += "\f";
    }
    text += "FINE citt\xC3\xA0\r\n";
    const std::string path = dir.Write("lungo.txt", text);
    const int nStatus = RunLumo({path, "1", "P", "couriernew", "n", "n", "10"}, [&] {
        Settle();
        EXPECT_TRUE(RedPaneText().isEmpty());
        QWidget* pArea = MainFrame()->GetWidgetIfMade()->findChild<QWidget*>(QStringLiteral("previewArea"));
        ASSERT_NE(pArea, nullptr);
        QTest::keyClick(pArea, Qt::Key_End);
        EXPECT_EQ(Preview()->GetKnownLastPage(), 31u);
        EXPECT_EQ(HeldPage().first, 31u);
        EXPECT_EQ(FirstLine(), "FINE citt\xE0");
        EXPECT_EQ(RedPaneText().toStdString(), "righe più larghe del foglio: 1 riga oltre la colonna 82; caratteri "
                                               "non previsti dalla code page 1252 del font: 1 carattere stampato come ?");
        PostQuitMessage(0);
    });
    EXPECT_EQ(nStatus, 0);
    EXPECT_TRUE(messages.Boxes().empty());
}

// A preview ends when its window closes, often the end of the run: what did
// not fit is said while its pages are looked at, in UTF-8 as in any text.
TEST_F(PreviewPagesTest, NotesShowWhileThePreviewIsOpen)
{
    const std::string path =
        dir.Write("note.txt", std::string(120, 'W') + "\r\n\xE2\x86\x92 \xC3\xA0\r\n\x0C" + std::string(90, 'X') + "\r\n");
    QString note;
    const int nStatus = RunLumo({path, "1", "P", "couriernew", "n", "n", "10"}, [&] {
        Settle();
        note = RedPaneText();
        MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(AFX_ID_PREVIEW_CLOSE, CN_MENU));
    });
    EXPECT_EQ(nStatus, 0);
    // One page or two are shown at first: one wide line or two.
    EXPECT_TRUE(note.startsWith(QStringLiteral("righe più larghe del foglio: "))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral(" oltre la colonna 82; caratteri non previsti dalla code page 1252 del "
                                             "font: 1 carattere stampato come ?")))
        << note.toStdString();
    EXPECT_TRUE(messages.Boxes().empty());
}

// In the window the note at the end of a job stays in the status bar's red pane.
TEST_F(PreviewPagesTest, NoteOfAJobIsInTheStatusBar)
{
    const std::string path = dir.Write("larghe.txt", std::string(120, 'W') + "\r\nok\r\n");
    QString status;
    const int nStatus = RunLumo({path, "1", "P", "couriernew", "n", "n", "10"}, [&] {
        Settle();
        WhenDialogOpens([](QWidget* pDialog) {
            auto* pPrinter = pDialog->findChild<QComboBox*>(QStringLiteral("printer"));
            pPrinter->setCurrentIndex(pPrinter->findText(QStringLiteral("Lumo PDF")));
            static_cast<QDialog*>(pDialog)->accept();
        });
        MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(AFX_ID_PREVIEW_PRINT, CN_MENU));
        Settle();
        status = RedPaneText();
        MainFrame()->SendMessage(WM_COMMAND, ID_APP_EXIT);
    });
    EXPECT_EQ(nStatus, 0);
    EXPECT_TRUE(std::filesystem::exists(path + ".pdf"));
    EXPECT_EQ(status.toStdString(), "righe più larghe del foglio: 1 riga oltre la colonna 82");
    EXPECT_TRUE(messages.Boxes().empty());
}

// Printing from the menu shows the dialog before the printer's context
// exists: it offers the range the sheet of the job before gave (100 lines
// before any job). Once the chosen printer's sheet is known the one-page
// test runs again, and a choice of all pages covers all of them.
TEST_F(PreviewPagesTest, PrintDialogThenTheChosenSheet)
{
    std::string text;
    for (int n = 1; n <= 80; ++n) // one page of 100 lines, two of A4's 70
        text += "RIGA " + std::to_string(n) + "\r\n";
    const std::string path = dir.Write("righe.txt", text);
    AfxEnsureQtApplication();
    AfxSetDialogsOffscreen(true);
    AfxSetRawCommandLine(("lumo " + path + " 1 P couriernew n n 10").c_str());
    CCartaView view;
    view.ReadJobOptions();
    CPrintInfo info;
    UINT nOffered = 0;
    WhenDialogOpens([&](QWidget* pDialog) {
        nOffered = info.m_pPD->m_pd.nMaxPage;
        static_cast<QDialog*>(pDialog)->accept();
    });
    const BOOL bPrepared = view.OnPreparePrinting(&info);
    AfxSetDialogsOffscreen(false);
    ASSERT_TRUE(bPrepared);
    EXPECT_EQ(nOffered, 1u);
    EXPECT_EQ(view.m_nPageLines, 70);
    EXPECT_EQ(info.GetMaxPage(), CPrintInfo::OPEN_END);
    EXPECT_EQ(info.GetToPage(), CPrintInfo::OPEN_END);
    EXPECT_EQ(view.m_nToPage, CPrintInfo::OPEN_END);
    EXPECT_TRUE(messages.Boxes().empty());
}

// The ink of each cell of a grid on an image: the sum of how dark its
// pixels are (0 white, 255 black), line by line.
using CellInk = std::vector<std::vector<long>>;

template <class Darkness>
CellInk InkByCell(int nLines, int nColumns, double x0, double y0, double step, double lineHeight, const Darkness& dark)
{
    CellInk ink(static_cast<size_t>(nLines), std::vector<long>(static_cast<size_t>(nColumns), 0));
    for (int l = 0; l < nLines; ++l)
        for (int c = 0; c < nColumns; ++c)
            for (int y = static_cast<int>(std::lround(y0 + l * lineHeight));
                 y < static_cast<int>(std::lround(y0 + (l + 1) * lineHeight)); ++y)
                for (int x = static_cast<int>(std::lround(x0 + c * step));
                     x < static_cast<int>(std::lround(x0 + (c + 1) * step)); ++x)
                    ink[static_cast<size_t>(l)][static_cast<size_t>(c)] += dark(x, y);
    return ink;
}

// The page the preview paints is the page printed, cell by cell: a report
// of TABs, backspace bold and underline and CR overstrike, enlarged in the
// preview and drawn from the printed PDF at the same scale, has the same
// ink in every cell of its grid, so bold where the paper is bold and
// underlined where it is underlined.
TEST_F(PreviewPagesTest, FieldShapesPaintAsTheyPrint)
{
    const std::string ruler = "012345678901234567890123456789";
    // Line 2 prints normal what line 3 prints bold (TOTALE) and underlined (TITOLO).
    const std::string path = dir.Write("campi.txt", ruler + "\r\n"
                                                    "COD\tDESCRIZIONE\tQTA\r\n"
                                                    "TOT\tTOTALE\tTITOLO\r\n"
                                                    "TOT\tT\bTO\bOT\bTA\bAL\bLE\bE\tTITOLO\rTOT\t\t______\r\n"
                                                    "N\bNO\bOM\bME\bE\t_\bs_\be_\bz_\bi_\bo_\bn_\be\r\n"
                                                    "A\bB\tX\b_\tY\r\t\tY\r\n");
    QImage previewed;
    int nSheetLeft = -1, nSheetTop = -1, nSheetWidth = 0;
    const int status = RunLumo({path, "1", "P", "couriernew", "n", "n", "10"}, [&] {
        Settle();
        auto* pArea = MainFrame()->GetWidgetIfMade()->findChild<QAbstractScrollArea*>(QStringLiteral("previewArea"));
        ASSERT_NE(pArea, nullptr);
        // The largest page, at its top-left corner.
        QTest::keyClick(pArea, Qt::Key_Plus);
        QTest::keyClick(pArea, Qt::Key_Plus);
        Settle();
        ASSERT_EQ(Preview()->GetZoomState(), CPreviewView::ZOOM_MAX);
        pArea->horizontalScrollBar()->setValue(0);
        pArea->verticalScrollBar()->setValue(0);
        Settle();
        previewed = pArea->viewport()->grab().toImage();
        // The sheet is the white on the grey desk: its left and top edge
        // here, its width all that the area scrolls over but the desk.
        for (int y = 0; y < previewed.height() && nSheetTop < 0; ++y)
            for (int x = 0; x < previewed.width() && nSheetTop < 0; ++x)
                if ((previewed.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                    nSheetTop = y;
        for (int x = 0; x < previewed.width() && nSheetLeft < 0; ++x)
            for (int y = 0; y < previewed.height() && nSheetLeft < 0; ++y)
                if ((previewed.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                    nSheetLeft = x;
        nSheetWidth = pArea->horizontalScrollBar()->maximum() + pArea->viewport()->width() - 2 * nSheetLeft;
        WhenDialogOpens([](QWidget* pDialog) {
            auto* pPrinter = pDialog->findChild<QComboBox*>(QStringLiteral("printer"));
            pPrinter->setCurrentIndex(pPrinter->findText(QStringLiteral("Lumo PDF")));
            static_cast<QDialog*>(pDialog)->accept();
        });
        MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(AFX_ID_PREVIEW_PRINT, CN_MENU));
        Settle();
        MainFrame()->SendMessage(WM_COMMAND, ID_APP_EXIT);
    });
    ASSERT_EQ(status, 0);
    ASSERT_GE(nSheetLeft, 0);
    ASSERT_GE(nSheetTop, 0);
    const std::string pdf = path + ".pdf";
    const std::vector<PdfPage> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const PdfPage& page = pages[0];
    const auto rulerWord = std::find_if(page.words.begin(), page.words.end(),
                                        [&](const PdfWord& word) { return word.text == ruler; });
    ASSERT_NE(rulerWord, page.words.end());

    // The printed page drawn at the preview's scale, and the grid in pixels.
    const double scale = nSheetWidth / page.width; // pixels a point
    const std::string prefix = dir.Path() + "/carta";
    CommandOutput("pdftoppm -gray -singlefile -scale-to-x " + std::to_string(nSheetWidth) + " -scale-to-y " +
                  std::to_string(std::lround(page.height * scale)) + " '" + pdf + "' '" + prefix + "'");
    const QImage paper(QString::fromStdString(prefix + ".pgm"));
    ASSERT_FALSE(paper.isNull());
    const double step = (rulerWord->xMax - rulerWord->xMin) / static_cast<double>(ruler.size()) * scale;
    const double lineHeight = (rulerWord->yMax - rulerWord->yMin) * scale;
    const int nLines = 7, nColumns = 32;
    ASSERT_LE(nSheetLeft + rulerWord->xMin * scale + nColumns * step, previewed.width());
    ASSERT_LE(nSheetTop + rulerWord->yMin * scale + nLines * lineHeight, previewed.height());
    const CellInk onScreen =
        InkByCell(nLines, nColumns, nSheetLeft + rulerWord->xMin * scale, nSheetTop + rulerWord->yMin * scale, step,
                  lineHeight, [&](int x, int y) { return 255 - qGray(previewed.pixel(x, y)); });
    const CellInk onPaper = InkByCell(nLines, nColumns, rulerWord->xMin * scale, rulerWord->yMin * scale, step,
                                      lineHeight, [&](int x, int y) { return 255 - qGray(paper.pixel(x, y)); });
    // Bold and underline change a cell's ink far more than the two drawings
    // of one page differ by.
    constexpr double TOLERANCE = 0.06;
    for (int c = 8; c < 14; ++c)
        EXPECT_GT(onPaper[3][static_cast<size_t>(c)], onPaper[2][static_cast<size_t>(c)] * (1 + 3 * TOLERANCE))
            << "bold, column " << c;
    for (int c = 16; c < 22; ++c)
        EXPECT_GT(onPaper[3][static_cast<size_t>(c)], onPaper[2][static_cast<size_t>(c)] * (1 + 3 * TOLERANCE))
            << "underlined, column " << c;
    for (size_t l = 0; l < onPaper.size(); ++l)
        for (size_t c = 0; c < onPaper[l].size(); ++c) {
            const long nMost = std::max(onScreen[l][c], onPaper[l][c]);
            // A few pixels of a neighbour's edge aside.
            EXPECT_LE(std::labs(onScreen[l][c] - onPaper[l][c]), TOLERANCE * static_cast<double>(nMost) + 300)
                << "line " << l << ", column " << c << ": preview " << onScreen[l][c] << ", paper " << onPaper[l][c];
        }
    EXPECT_TRUE(messages.Boxes().empty());
}

} // namespace
