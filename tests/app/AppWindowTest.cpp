// The program's window as its user sees it, offscreen: the preview at
// start-up, its navigation and its end, the command states of the menus
// and toolbar, printing from the preview, the About box.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMainWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "AppRun.h"
#include "PdfReadBack.h"
#include "RecordingDC.h"
#include "TestSupport.h"
#include "platform/framework/CDocTemplate.h"
#include "platform/framework/CDocument.h"
#include "platform/framework/CPrintInfo.h"
#include "platform/framework/CView.h"
#include "platform/spool/PdfPrinterStore.h"
#include "platform/system/RunStatus.h"
#include "view/CartaView.h"
#include "view/CharGrid.h"

namespace {

// A report of n pages: a few numbered lines each, pages parted by form feeds.
std::string Report(int nPages, int nLines = 5)
{
    // Report(2, 1) gives "Pagina 1 riga 1", CR LF, a form feed, then "Pagina 2 riga 1" and CR LF.
    // No form feed follows the last page.
    std::string text;
    for (int p = 1; p <= nPages; ++p) {
        for (int l = 1; l <= nLines; ++l)
            text += "Pagina " + std::to_string(p) + " riga " + std::to_string(l) + "\r\n";
        if (p < nPages)
            text += "\f";
    }
    return text;
}

// Null when no main frame exists, when its widget has not been made, or when that widget is not a
// QMainWindow. The helpers below build on this and pass the null on as an empty result.
QMainWindow* FrameWidget()
{
    return MainFrame() ? qobject_cast<QMainWindow*>(MainFrame()->GetWidgetIfMade()) : nullptr;
}

// Finds a menu or toolbar command by the number kept in the action's "command" property, among the
// actions added to the window itself. Null when none carries it.
QAction* ActionFor(UINT nID)
{
    QMainWindow* pWindow = FrameWidget();
    if (!pWindow)
        return nullptr;
    for (QAction* pAction : pWindow->actions())
        if (pAction->property("command").toUInt() == nID)
            return pAction;
    return nullptr;
}

// The preview's own actions are found by object name, "preview" followed by the command number, so
// they are not confused with a frame action of the same number, such as Print Setup.
QAction* PreviewAction(UINT nID)
{
    QMainWindow* pWindow = FrameWidget();
    return pWindow ? pWindow->findChild<QAction*>(QStringLiteral("preview%1").arg(nID)) : nullptr;
}

// Reads the first label of the status bar, or an empty string when there is none.
QString StatusText()
{
    QMainWindow* pWindow = FrameWidget();
    if (!pWindow)
        return {};
    const QList<QLabel*> labels = pWindow->statusBar()->findChildren<QLabel*>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}

// Handling one event can post others, as a resize leads to a repaint, so the queue is run several
// times before a test looks at the window.
void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Gives each test a fresh home folder, so printer settings saved by one run are not found by the
// next, and a record of the message boxes shown. The folders are members and so exist before SetUp
// needs their paths.
class AppWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The built-in PDF printer is the one every run finds.
        setenv("HOME", home.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home.Path() + "/.config").c_str(), 1);
    }

    std::string Text(const std::string& name, const std::string& text) { return dir.Write(name, text); }

    // Kept apart from home so that a listing of it shows the report and what the run put beside
    // it, not settings.
    TempDir dir;
    TempDir home;
    MessageLog messages;
};

TEST_F(AppWindowTest, StartsMaximisedInPreviewAndItsCloseEndsTheProgram)
{
    const std::string text = Text("bolla.txt", Report(3));
    // The checks run inside a callback that a failure to get that far would skip silently; the
    // flag proves that they were reached.
    bool bChecked = false;
    const int status = RunLumo({text}, [&] {
        Settle();
        // A failed ASSERT returns from the callback alone. The run then goes on until RunLumo's
        // watchdog ends it with status 99, which the check of the status also catches.
        ASSERT_NE(FrameWidget(), nullptr);
        EXPECT_TRUE(FrameWidget()->isVisible());
        EXPECT_TRUE(FrameWidget()->isMaximized());
        EXPECT_EQ(FrameWidget()->windowTitle(), QStringLiteral("Lumo - bolla.txt"));
        ASSERT_NE(Preview(), nullptr);
        EXPECT_EQ(StatusText(), QStringLiteral("Page 1"));
        // The preview hides the menu bar and the toolbar.
        EXPECT_FALSE(FrameWidget()->menuWidget()->isVisible());
        bChecked = true;
        // Closing the preview opened at start-up is expected to end the message loop, so no window
        // close is needed here.
        PreviewAction(AFX_ID_PREVIEW_CLOSE)->trigger();
    });
    EXPECT_TRUE(bChecked);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(messages.Boxes().empty());
}

TEST_F(AppWindowTest, PreviewPagesWithKeysButtonsAndWheel)
{
    const std::string text = Text("lungo.txt", Report(5));
    const int status = RunLumo({text}, [&] {
        Settle();
        QWidget* pArea = FrameWidget()->findChild<QWidget*>(QStringLiteral("previewArea"));
        ASSERT_NE(pArea, nullptr);
        // On page 1 there is nothing before it, so the Previous button must be off; the same is
        // checked for Next on the last page.
        EXPECT_FALSE(PreviewAction(AFX_ID_PREVIEW_PREV)->isEnabled());
        QTest::keyClick(pArea, Qt::Key_PageDown);
        EXPECT_EQ(Preview()->GetCurrentPage(), 2u);
        EXPECT_EQ(StatusText(), QStringLiteral("Page 2"));
        QTest::keyClick(pArea, Qt::Key_End);
        EXPECT_EQ(Preview()->GetCurrentPage(), 5u);
        // The page number is read right after the key, but the button's state is looked at once
        // pending events have been handled.
        Settle();
        EXPECT_FALSE(PreviewAction(AFX_ID_PREVIEW_NEXT)->isEnabled());
        QTest::keyClick(pArea, Qt::Key_PageUp);
        EXPECT_EQ(Preview()->GetCurrentPage(), 4u);
        QTest::keyClick(pArea, Qt::Key_Home);
        EXPECT_EQ(Preview()->GetCurrentPage(), 1u);
        // The wheel turns pages while whole pages are shown.
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // An angle of -120 is one notch towards the user, which takes page 1 to page 2. It is sent
        // to the viewport, where a scroll area takes its wheel events.
        QCoreApplication::sendEvent(static_cast<QAbstractScrollArea*>(pArea)->viewport(), &wheel);
        EXPECT_EQ(Preview()->GetCurrentPage(), 2u);
        // Two pages are shown starting at the current one, 2. Next then moves by a single page, to
        // 3-4 and not to 4-5.
        PreviewAction(AFX_ID_PREVIEW_NUMPAGE)->trigger();
        EXPECT_EQ(StatusText(), QStringLiteral("Pages 2-3"));
        PreviewAction(AFX_ID_PREVIEW_NEXT)->trigger();
        EXPECT_EQ(StatusText(), QStringLiteral("Pages 3-4"));
        // Zooming in from the two-page display goes back to one page.
        PreviewAction(AFX_ID_PREVIEW_ZOOMIN)->trigger();
        Settle();
        EXPECT_EQ(Preview()->GetShownPageCount(), 1);
        EXPECT_TRUE(PreviewAction(AFX_ID_PREVIEW_ZOOMOUT)->isEnabled());
        // Escape leaves the preview, and with it the program; without it the run would last until
        // the watchdog.
        QTest::keyClick(pArea, Qt::Key_Escape);
    });
    EXPECT_EQ(status, 0);
}

TEST_F(AppWindowTest, CommandStatesFollowTheCommandTable)
{
    const std::string text = Text("bolla.txt", Report(1));
    // Filled during the run and compared as a whole after it, so a failure prints the complete
    // table.
    std::map<UINT, bool> states;
    QString titleAfterNew;
    const int status = RunLumo({text}, [&] {
        Settle();
        // Printing from the preview leaves it; cancelling the dialog shows the view.
        WhenDialogOpens([](QWidget* pDialog) { static_cast<QDialog*>(pDialog)->reject(); });
        // The cancel is armed before this trigger because a modal dialog runs its own event loop,
        // and the timer must fire inside it.
        PreviewAction(AFX_ID_PREVIEW_PRINT)->trigger();
        Settle();
        ASSERT_EQ(Preview(), nullptr);
        // The states are refreshed explicitly, so the test does not depend on when the program
        // would next do so by itself.
        MainFrame()->UpdateCommandUI();
        for (UINT nID : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_MRU_FILE1, ID_EDIT_UNDO,
                         ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW,
                         ID_FILE_PRINT_SETUP, ID_APP_EXIT, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_APP_ABOUT})
            states[nID] = ActionFor(nID) && ActionFor(nID)->isEnabled();
        // Ctrl+N does nothing: the document stays.
        FrameWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FrameWidget()));
        QTest::keyClick(FrameWidget(), Qt::Key_N, Qt::ControlModifier);
        // The key goes through the window's shortcut, while this message goes straight to the
        // frame's command handling. Neither way may replace the document.
        MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_NEW, CN_ACCELERATOR));
        titleAfterNew = FrameWidget()->windowTitle();
        // View Toolbar hides the toolbar and unchecks itself.
        ActionFor(ID_VIEW_TOOLBAR)->trigger();
        MainFrame()->UpdateCommandUI();
        EXPECT_FALSE(ActionFor(ID_VIEW_TOOLBAR)->isChecked());
        // With the preview already left, the run needs an explicit end, and Exit is one of the
        // commands expected to work.
        ActionFor(ID_APP_EXIT)->trigger();
    });
    EXPECT_EQ(status, 0);
    // A command with no action at all was recorded as false, so false here means that the user
    // cannot choose it, whether greyed or absent.
    const std::map<UINT, bool> expected = {
        {ID_FILE_NEW, false},          {ID_FILE_OPEN, false},      {ID_FILE_SAVE, false},
        {ID_FILE_SAVE_AS, false},      {ID_FILE_MRU_FILE1, false}, {ID_EDIT_UNDO, false},
        {ID_EDIT_CUT, false},          {ID_EDIT_COPY, false},      {ID_EDIT_PASTE, false},
        {ID_FILE_PRINT, true},         {ID_FILE_PRINT_PREVIEW, true}, {ID_FILE_PRINT_SETUP, true},
        {ID_APP_EXIT, true},           {ID_VIEW_TOOLBAR, true},    {ID_VIEW_STATUS_BAR, true},
        {ID_APP_ABOUT, true}};
    EXPECT_EQ(states, expected);
    EXPECT_EQ(titleAfterNew, QStringLiteral("Lumo - bolla.txt"));
}

// The first run closes the window with the preview still open. The second leaves the preview
// first, by way of a cancelled Print, and closes it from the normal view.
TEST_F(AppWindowTest, WindowCloseEndsTheProgramFromPreviewAndFromTheView)
{
    const std::string text = Text("bolla.txt", Report(2));
    EXPECT_EQ(RunLumo({text}, [] {
                  Settle();
                  FrameWidget()->close();
              }),
              0);
    EXPECT_EQ(RunLumo({text}, [] {
                  Settle();
                  WhenDialogOpens([](QWidget* pDialog) { static_cast<QDialog*>(pDialog)->reject(); });
                  PreviewAction(AFX_ID_PREVIEW_PRINT)->trigger();
                  Settle();
                  FrameWidget()->close();
              }),
              0);
}

TEST_F(AppWindowTest, PrintFromThePreviewWritesThePdfAndTheWindowStays)
{
    const std::string text = Text("bolla.txt", Report(3));
    bool bStayed = false;
    const int status = RunLumo({text}, [&] {
        Settle();
        WhenDialogOpens([](QWidget* pDialog) {
            EXPECT_EQ(pDialog->objectName(), QStringLiteral("printDialog"));
            auto* pPrinter = pDialog->findChild<QComboBox*>(QStringLiteral("printer"));
            // The printer is chosen by name, since its place in the list depends on which other
            // printers the machine has.
            pPrinter->setCurrentIndex(pPrinter->findText(QStringLiteral("Lumo PDF")));
            static_cast<QDialog*>(pDialog)->accept();
        });
        PreviewAction(AFX_ID_PREVIEW_PRINT)->trigger();
        Settle();
        // Taken before the close below, which would hide the window in any case. The preview must
        // be gone while the frame remains.
        bStayed = FrameWidget()->isVisible() && Preview() == nullptr;
        FrameWidget()->close();
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(bStayed);
    // The PDF stands beside the report with ".pdf" added to its full name: bolla.txt gives
    // bolla.txt.pdf.
    EXPECT_TRUE(std::filesystem::exists(text + ".pdf"));
    EXPECT_TRUE(messages.Boxes().empty());
}

TEST_F(AppWindowTest, CancelledProgressAbandonsTheJobAndLeavesNoFile)
{
    // 400 pages of 60 lines make 24,000 lines, enough work for the job to be still going when the
    // timer, which looks every 10 ms, finds the progress dialog.
    const std::string text = Text("lungo.txt", Report(400, 60));
    const int status = RunLumo({text}, [&] {
        Settle();
        WhenDialogOpens([](QWidget* pDialog) {
            // Accepting hides the print dialog before the next timer can fire, so the modal window
            // that timer finds is the one that follows it. The cast below confirms that it is the
            // progress dialog.
            static_cast<QDialog*>(pDialog)->accept();
            WhenDialogOpens([](QWidget* pProgress) {
                auto* pDialog = qobject_cast<QProgressDialog*>(pProgress);
                ASSERT_NE(pDialog, nullptr);
                pDialog->cancel();
            });
        });
        PreviewAction(AFX_ID_PREVIEW_PRINT)->trigger();
        Settle();
        FrameWidget()->close();
    });
    EXPECT_EQ(status, 0);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        left.push_back(entry.path().filename().string());
    // The report must be alone in the folder: a cancelled job may leave neither a finished PDF nor
    // a partial one.
    EXPECT_EQ(left, std::vector<std::string>{"lungo.txt"});
}

TEST_F(AppWindowTest, AboutBoxShowsTheVersion)
{
    const std::string text = Text("bolla.txt", Report(1));
    QString caption, version, aboutItem;
    const int status = RunLumo({text}, [&] {
        Settle();
        // The Help menu names the program as the box does.
        aboutItem = ActionFor(ID_APP_ABOUT)->text();
        WhenDialogOpens([&](QWidget* pDialog) {
            caption = pDialog->windowTitle();
            // Labels without text, as one that holds just an icon, are passed over. Of the others
            // the last one found is kept.
            for (QLabel* pLabel : pDialog->findChildren<QLabel*>())
                if (!pLabel->text().isEmpty())
                    version = pLabel->text();
            pDialog->findChild<QPushButton*>()->click();
        });
        // Sends the command as a menu choice would. The callback closes the box, so the window can
        // be closed next.
        MainFrame()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_APP_ABOUT, CN_MENU));
        FrameWidget()->close();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(caption, QStringLiteral("About Lumo"));
    EXPECT_EQ(version, QStringLiteral("Lumo Version 1.0"));
    EXPECT_EQ(aboutItem, QStringLiteral("&About Lumo..."));
}

TEST_F(AppWindowTest, PrinterStepWithPxMakesThePdfPrinterTheLandscapeDefault)
{
    const std::string text = Text("bolla.txt", Report(2));
    // The arguments after the file are the printer, the number 1 and L; the landscape setting
    // checked below comes from the last.
    const int status = RunLumo({"/px", text, "Lumo PDF", "1", "L"}, [&] {
        Settle();
        EXPECT_NE(Preview(), nullptr);
        FrameWidget()->close();
    });
    EXPECT_EQ(status, 0);
    std::ifstream in(CPdfPrinterStore::SettingsPath());
    std::stringstream settings;
    settings << in.rdbuf();
    // Searches the whole text of the file, so the order of its lines does not matter; the file is
    // printed on failure.
    EXPECT_NE(settings.str().find("orientation=landscape"), std::string::npos) << settings.str();
    EXPECT_NE(settings.str().find("default=yes"), std::string::npos) << settings.str();
}

// A frame whose window cannot be made, as when its toolbar cannot be.
class CBrokenFrame : public CFrameWnd {
public:
    static const CRuntimeClass* GetThisClass()
    {
        // Made on the first call and kept for the life of the process, so the pointer handed out
        // stays valid.
        static const CRuntimeClass rc = AfxMakeRuntimeClass<CBrokenFrame>("CBrokenFrame");
        return &rc;
    }
    static const AFX_MSGMAP* GetThisMessageMap()
    {
        static constexpr AFX_MSGMAP_ENTRY entries[] = {MapWmCreate<&CBrokenFrame::OnCreate>()};
        // The map has a single entry of its own and names the base class's map for the other
        // messages. Both are static because the frame keeps using them through pointers.
        static const AFX_MSGMAP map{CFrameWnd::GetThisMessageMap(), entries};
        return &map;
    }
    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }
    // A result of -1 from the creation handler makes the creation of the window fail.
    int OnCreate(CREATESTRUCT*) { return -1; }
};

// A document with nothing of its own beyond a runtime class, which is what the template needs to
// be given one.
class CPlainDoc : public CDocument {
public:
    static const CRuntimeClass* GetThisClass()
    {
        static const CRuntimeClass rc = AfxMakeRuntimeClass<CPlainDoc>("CPlainDoc");
        return &rc;
    }
};

TEST(DocTemplateTest, FrameThatCannotBeMadeOpensNoDocument)
{
    CSingleDocTemplate docTemplate(128, CPlainDoc::GetThisClass(), CBrokenFrame::GetThisClass(), nullptr);
    // The main window is remembered because a frame that failed half-way must not be left in its
    // place.
    CWnd* pMainBefore = AfxGetMainWnd();
    EXPECT_EQ(docTemplate.OpenDocumentFile("any.txt"), nullptr);
    EXPECT_EQ(docTemplate.GetFrame(), nullptr);
    EXPECT_EQ(AfxGetMainWnd(), pMainBefore);
}

} // namespace

namespace {

// A bounding box of pixels with both ends included. Pixel coordinates are never negative, so left
// == -1 can mark a box that has no pixel yet. Adding (3, 4) and then (1, 9) gives left 1, top 4,
// right 3, bottom 9.
struct Box {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool Empty() const { return left < 0; }
    void Add(int x, int y)
    {
        if (Empty()) {
            left = right = x;
            top = bottom = y;
            return;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

// Where the ink of a page lies, as fractions of the sheet: the sheet is the
// box of pure white pixels (all of the image when null), ink what is darker
// than mid grey inside it.
QRectF InkOnSheet(const QImage& image, bool bFindSheet)
{
    Box sheet;
    if (bFindSheet) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                    sheet.Add(x, y);
    } else {
        // The last row and column are the size less one, as both ends of the box count.
        sheet = Box{0, 0, image.width() - 1, image.height() - 1};
    }
    Box ink;
    for (int y = sheet.top; y <= sheet.bottom; ++y)
        for (int x = sheet.left; x <= sheet.right; ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink.Add(x, y);
    if (ink.Empty())
        return {};
    // The 1 is added because both ends belong to the box: a sheet from 100 to 299 is 200 pixels
    // wide.
    const double w = sheet.right - sheet.left + 1;
    const double h = sheet.bottom - sheet.top + 1;
    // On that sheet, ink from 150 to 169 starts at 50 / 200 = 0.25 and is 20 / 200 = 0.1 wide. As
    // fractions, a preview and a page of other sizes can be compared directly.
    return QRectF((ink.left - sheet.left) / w, (ink.top - sheet.top) / h, (ink.right - ink.left + 1) / w,
                  (ink.bottom - ink.top + 1) / h);
}

TEST_F(AppWindowTest, PreviewPutsEveryCharacterWhereThePaperHasIt)
{
    // Two characters far apart: the whole grid between them must agree.
    const std::string text = Text("sonda.txt", "\r\n\r\n    M\r\n" + std::string(30, '\n') + std::string(60, ' ') + "W\r\n");
    QImage previewed;
    const int status = RunLumo({text, "1", "P", "couriernew", "n", "n", "10"}, [&] {
        Settle();
        QWidget* pArea = FrameWidget()->findChild<QWidget*>(QStringLiteral("previewArea"));
        // Grabbed before printing, because Print leaves the preview.
        previewed = pArea->grab().toImage();
        WhenDialogOpens([](QWidget* pDialog) { static_cast<QDialog*>(pDialog)->accept(); });
        PreviewAction(AFX_ID_PREVIEW_PRINT)->trigger();
        Settle();
        FrameWidget()->close();
    });
    ASSERT_EQ(status, 0);
    const QRectF screen = InkOnSheet(previewed, true);
    ASSERT_FALSE(screen.isEmpty());
    // The printed page, rasterised at about the size the preview showed it.
    const std::string pgm = dir.Path() + "/paper";
    // With -singlefile the tool adds no page number, so the output is exactly paper.pgm. The
    // quotes keep the paths whole in the shell.
    const std::string command = "pdftoppm -gray -r 72 -singlefile '" + text + ".pdf' '" + pgm + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const QImage paper(QString::fromStdString(pgm + ".pgm"));
    ASSERT_FALSE(paper.isNull());
    // The raster holds the page and nothing around it, so the whole image serves as the sheet.
    const QRectF printed = InkOnSheet(paper, false);
    // Within two preview pixels of a sheet some 500 pixels high.
    const double tolerance = 2.0 / previewed.height();
    EXPECT_NEAR(screen.left(), printed.left(), tolerance);
    EXPECT_NEAR(screen.top(), printed.top(), tolerance);
    EXPECT_NEAR(screen.right(), printed.right(), tolerance);
    EXPECT_NEAR(screen.bottom(), printed.bottom(), tolerance);
}

TEST_F(AppWindowTest, PrintSetupChoosesThePaperTheJobIsPrintedOn)
{
    const std::string text = Text("bolla.txt", Report(1));
    const int status = RunLumo({text}, [&] {
        Settle();
        // Into the normal view, then File Print Setup: A5.
        WhenDialogOpens([](QWidget* pDialog) { static_cast<QDialog*>(pDialog)->reject(); });
        PreviewAction(AFX_ID_PREVIEW_PRINT)->trigger();
        Settle();
        WhenDialogOpens([](QWidget* pDialog) {
            EXPECT_EQ(pDialog->objectName(), QStringLiteral("printSetupDialog"));
            auto* pPaper = pDialog->findChild<QComboBox*>(QStringLiteral("paper"));
            // Matching the start is enough, so the entry may say more after the name of the paper,
            // such as its size.
            pPaper->setCurrentIndex(pPaper->findText(QStringLiteral("A5"), Qt::MatchStartsWith));
            static_cast<QDialog*>(pDialog)->accept();
        });
        ActionFor(ID_FILE_PRINT_SETUP)->trigger();
        Settle();
        // Ctrl+P prints with the dialog, on that paper.
        WhenDialogOpens([](QWidget* pDialog) { static_cast<QDialog*>(pDialog)->accept(); });
        // Offscreen there is no window manager to give the window back the keys.
        FrameWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FrameWidget()));
        QTest::keyClick(FrameWidget(), Qt::Key_P, Qt::ControlModifier);
        Settle();
        FrameWidget()->close();
    });
    EXPECT_EQ(status, 0);
    // The paper is read back from the PDF itself, so this checks what the job used and not what
    // the dialog kept.
    FILE* pipe = popen(("pdfinfo '" + text + ".pdf'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096] = "";
    const size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
    pclose(pipe);
    const std::string info(buffer, n);
    // A5 is 148 x 210 mm; 148 / 25.4 * 72 = 419.528 points and 210 / 25.4 * 72 = 595.276.
    EXPECT_NE(info.find("419.528 x 595.276 pts"), std::string::npos) << info;
}

// The preview's page area and its grab.
QAbstractScrollArea* PreviewArea()
{
    // Null once the preview or the window is gone.
    return FrameWidget() ? FrameWidget()->findChild<QAbstractScrollArea*>(QStringLiteral("previewArea")) : nullptr;
}

// The sheet as the preview shows it: the long runs of pure white pixels.
QRect SheetShown(const QImage& image)
{
    // Each long run joins a growing rectangle that starts empty. When the page is zoomed beyond
    // the area, the result is the visible part of the sheet and not its full size.
    QRect sheet;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width();) {
            int end = x;
            while (end < image.width() && (image.pixel(end, y) & 0xFFFFFF) == 0xFFFFFF)
                ++end;
            // Shorter runs are left out, so small white patches outside the sheet, such as the
            // edge of a control, do not stretch the rectangle.
            if (end - x >= 60)
                sheet |= QRect(x, y, end - x, 1);
            // The pixel at end is not white or lies past the row, so the next run can start after
            // it at the earliest.
            x = end + 1;
        }
    return sheet;
}

QImage AreaImage()
{
    // Handles the repaints and scrolling still due, so the picture shows the state after the last
    // action. The viewport is grabbed rather than the whole area so that picture and mouse
    // positions share the same coordinates.
    Settle();
    return PreviewArea()->viewport()->grab().toImage();
}

TEST_F(AppWindowTest, PreviewZoomsWhereClickedAndWithTheKeys)
{
    // Full blocks of code page 437 on the first line, far from the corner.
    const std::string text = Text("blocchi.txt", "\r\n\r\n\r\n" + std::string(40, ' ') + std::string(8, '\xDB') + "\r\n");
    const int status = RunLumo({text, "1", "P", "courieroem", "n", "n", "10"}, [&] {
        Settle();
        QAbstractScrollArea* pArea = PreviewArea();
        ASSERT_NE(pArea, nullptr);
        const QImage whole = AreaImage();
        const QRect sheet = SheetShown(whole);
        QRect ink;
        // Searches within the sheet alone, since the darker surroundings of the page would
        // otherwise count as ink.
        for (int y = sheet.top(); y <= sheet.bottom(); ++y)
            for (int x = sheet.left(); x <= sheet.right(); ++x)
                if (qGray(whole.pixel(x, y)) < 64)
                    ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty());
        // The middle of the longest dark run across the blocks.
        const int y = ink.center().y();
        // The centre of the ink could fall in a light gap between blocks, so the longest dark run
        // is used. A run over pixels 200 to 207 has end 208, length 8 and middle 204.
        int nBest = 0, xBest = 0;
        for (int x = ink.left(); x <= ink.right();) {
            int end = x;
            while (end <= ink.right() && qGray(whole.pixel(end, y)) < 64)
                ++end;
            if (end - x > nBest) {
                nBest = end - x;
                xBest = (x + end) / 2;
            }
            x = end + 1;
        }
        const QPoint at(xBest, y);
        // A shorter run would leave no dark pixel on either side of the point, and rounding in the
        // zoom could move it off the block.
        ASSERT_GE(nBest, 3);

        // Each click zooms in at the point clicked, which stays under the
        // pointer; a click on the largest page shows the whole page again.
        for (int nZoom : {1, 2, 0}) {
            QTest::mouseClick(pArea->viewport(), Qt::LeftButton, {}, at);
            EXPECT_EQ(Preview()->GetZoomState(), nZoom);
            const QImage zoomed = AreaImage();
            // The same pixel of the area must still be dark, which it is only if the zoom kept the
            // clicked block in place.
            EXPECT_LT(qGray(zoomed.pixel(at)), 64) << "zoom " << nZoom << ": the blocks left the pointer";
            if (nZoom > 0) {
                EXPECT_GT(SheetShown(zoomed).width(), sheet.width()) << nZoom;
            } else {
                // Back at state 0 the sheet must lie exactly where it was, with no scroll offset
                // left over.
                EXPECT_EQ(SheetShown(zoomed), sheet);
            }
        }

        // The keys of every viewer step the zoom.
        const struct {
            QKeyCombination key;
            int nZoom;
        } keys[] = {{Qt::Key_Plus, 1},  {Qt::Key_Plus, 2},  {Qt::Key_Plus, 2},
                    {Qt::Key_Minus, 1}, {Qt::Key_Minus, 0}, {Qt::Key_Minus, 0},
                    {Qt::CTRL | Qt::Key_Plus, 1}, {Qt::CTRL | Qt::Key_Equal, 2}, {Qt::CTRL | Qt::Key_Minus, 1}};
        // Each key starts from the state the one before it left, beginning at 0 after the clicks.
        // The repeated ones try the ends: a third Plus stays at 2 and a third Minus stays at 0.
        for (const auto& k : keys) {
            QTest::keyClick(pArea, k.key.key(), k.key.keyboardModifiers());
            EXPECT_EQ(Preview()->GetZoomState(), k.nZoom) << k.key.toCombined();
        }
        PreviewAction(AFX_ID_PREVIEW_CLOSE)->trigger();
    });
    EXPECT_EQ(status, 0);
}

// Print Setup reached from the open preview, or from File before it opens:
// the preview shows the page as the paper will have it, and the job prints so.
TEST_F(AppWindowTest, PreviewFollowsPrintSetupsOrientation)
{
    for (const bool bFromPreview : {true, false}) {
        const std::string text = Text("bolla.txt", Report(2));
        // Both rounds use the same file name, so a PDF left by the first could pass for the
        // second's result.
        std::filesystem::remove(text + ".pdf");
        QRect before, after;
        const int status = RunLumo({text}, [&] {
            Settle();
            before = SheetShown(AreaImage());
            // Alt+L and at once Return, as a quick hand types them.
            auto chooseLandscape = [](QWidget* pDialog) {
                EXPECT_EQ(pDialog->objectName(), QStringLiteral("printSetupDialog"));
                pDialog->activateWindow();
                // The shortcuts follow the application's active window, which
                // comes a little after the platform's.
                if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == pDialog; })) {
                    ADD_FAILURE() << "Print Setup never had the keyboard";
                    // The dialog must be closed on this path too, or its event loop would hold the
                    // run until the watchdog.
                    static_cast<QDialog*>(pDialog)->reject();
                    return;
                }
                QTest::keyClick(pDialog, Qt::Key_L, Qt::AltModifier);
                QTest::keyClick(pDialog, Qt::Key_Return);
                // Looked at with no event handling in between, so Return has to close the dialog
                // within the key press itself.
                EXPECT_FALSE(pDialog->isVisible()) << "Return did not close Print Setup";
            };
            if (bFromPreview) {
                WhenDialogOpens(chooseLandscape);
                PreviewAction(ID_FILE_PRINT_SETUP)->trigger();
            } else {
                // Out of the preview (its Print, cancelled), File Print Setup,
                // then File Print Preview.
                WhenDialogOpens([](QWidget* pDialog) { static_cast<QDialog*>(pDialog)->reject(); });
                PreviewAction(AFX_ID_PREVIEW_PRINT)->trigger();
                Settle();
                WhenDialogOpens(chooseLandscape);
                ActionFor(ID_FILE_PRINT_SETUP)->trigger();
                // The preview is opened anew here, so it has to pick up the orientation chosen a
                // moment earlier.
                ActionFor(ID_FILE_PRINT_PREVIEW)->trigger();
            }
            Settle();
            ASSERT_NE(Preview(), nullptr);
            after = SheetShown(AreaImage());
            // The job is printed with the dialog accepted as it stands, so the landscape paper can
            // come from nothing but Print Setup.
            WhenDialogOpens([](QWidget* pDialog) { static_cast<QDialog*>(pDialog)->accept(); });
            PreviewAction(AFX_ID_PREVIEW_PRINT)->trigger();
            Settle();
            FrameWidget()->close();
        });
        EXPECT_EQ(status, 0) << bFromPreview;
        // The sheet starts taller than wide, so the next check shows a change and not a landscape
        // default.
        EXPECT_GT(before.height(), before.width()) << bFromPreview;
        EXPECT_GT(after.width(), after.height()) << bFromPreview << ": the preview stayed portrait";
        const std::string info = CommandOutput("pdfinfo '" + text + ".pdf'");
        // A4 on its side: 297 / 25.4 * 72 = 841.89 points wide and 210 / 25.4 * 72 = 595.276 high.
        EXPECT_NE(info.find("841.89 x 595.276"), std::string::npos) << bFromPreview << info;
    }
}

TEST_F(AppWindowTest, PrintDialogLabelsLeadToTheirBoxesAndAnOpenEndReadsAll)
{
    const std::string text = Text("bolla.txt", Report(3));
    const int status = RunLumo({text}, [&] {
        Settle();
        WhenDialogOpens([](QWidget* pDialog) {
            // A marked letter is a mnemonic only where the label has a buddy;
            // elsewhere the '&' itself would show.
            for (QLabel* pLabel : pDialog->findChildren<QLabel*>()) {
                if (pLabel->text().contains(QLatin1Char('&'))) {
                    EXPECT_NE(pLabel->buddy(), nullptr) << pLabel->text().toStdString();
                }
            }
            auto* pTo = pDialog->findChild<QSpinBox*>(QStringLiteral("toPage"));
            // With no upper page set the box shows a word instead of a number.
            EXPECT_EQ(pTo->text(), QStringLiteral("all"));
            // Alt+T leads to the upper bound; a number there is a range.
            for (QLabel* pLabel : pDialog->findChildren<QLabel*>()) {
                if (pLabel->text() == QStringLiteral("&to:")) {
                    EXPECT_EQ(pLabel->buddy(), pTo);
                }
            }
            // Entering a number must by itself switch the choice to the page range, without a
            // click on that button.
            pTo->setValue(2);
            EXPECT_EQ(pTo->text(), QStringLiteral("2"));
            EXPECT_TRUE(pDialog->findChild<QRadioButton*>(QStringLiteral("pageRange"))->isChecked());
            // The checks are done, so the dialog is cancelled and nothing is printed.
            static_cast<QDialog*>(pDialog)->reject();
        });
        PreviewAction(AFX_ID_PREVIEW_PRINT)->trigger();
        Settle();
        FrameWidget()->close();
    });
    EXPECT_EQ(status, 0);
}

TEST_F(AppWindowTest, FontWarningShowsInTheStatusBar)
{
    const std::string text = Text("bolla.txt", Report(1));
    QString warning;
    bool bVisible = false;
    int nRed = 0;
    const int status = RunLumo({text, "1", "P", "couriernew", "n", "n", "10"}, [&] {
        Settle();
        // A page painted on a device whose font came out 6 % wider.
        g_bFontWarningShown = FALSE;
        // The page is painted through the preview's own view, the one tied to the frame whose
        // status bar is checked.
        auto* pView = dynamic_cast<CCartaView*>(Preview()->m_pPrintView);
        ASSERT_NE(pView, nullptr);
        CDC dc;
        dc.Attach(AfxCreateRecordingDC(1440, 210, 297));
        // The width asked for is 144, as the warning text below says, and 153 / 144 = 1.0625, the
        // 6 % too wide.
        AfxSetRecordedAveCharWidth(dc.m_hDC, 153);
        CPrintInfo info;
        info.m_nCurPage = 1;
        // Called directly on the recording context, outside a print job, so one page is painted
        // with no printer involved.
        pView->OnPrint(&dc, &info);
        Settle();
        auto* pLabel = FrameWidget()->findChild<QLabel*>(QStringLiteral("statusWarning"));
        ASSERT_NE(pLabel, nullptr);
        warning = pLabel->text();
        bVisible = pLabel->isVisible();
        const QImage bar = FrameWidget()->statusBar()->grab().toImage();
        // Each comparison adds 1 for a clearly red pixel and 0 otherwise. Counting them shows that
        // the text was really drawn in that colour, which the label's text and visibility cannot
        // tell.
        for (int y = 0; y < bar.height(); ++y)
            for (int x = 0; x < bar.width(); ++x)
                nRed += qRed(bar.pixel(x, y)) > 200 && qGreen(bar.pixel(x, y)) < 100;
        PreviewAction(AFX_ID_PREVIEW_CLOSE)->trigger();
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Chiesto: 144 Courier New"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("ottenuto:153 "))) << warning.toStdString();
    EXPECT_TRUE(bVisible);
    EXPECT_GT(nRed, 20) << "the warning is not drawn in red";
    // The flag is global and outlives the run, so it is put back for the tests that follow in the
    // same process.
    g_bFontWarningShown = FALSE;
}

} // namespace
