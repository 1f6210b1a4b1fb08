// A job printed from the window to a print server that takes the connection
// and never answers: the progress dialog is up while the job waits for the
// server, its Cancel ends the wait at once, and without it the user is told,
// by printer and server, that the server did not answer in time.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QAction>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProgressDialog>
#include <filesystem>

#include "AppRun.h"
#include "FakePrinterStore.h"
#include "SilentServer.h"
#include "TestSupport.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/spool/Testing.h"

namespace {

// The store's printers are the ones the print dialog offers.
class ListingStore : public FakePrinterStore {
public:
    using FakePrinterStore::FakePrinterStore;
    std::vector<std::string> EnumPrinters() override { return {"Lumo PDF", "q1"}; }
};

class ServerWaitWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("HOME", home.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home.Path() + "/.config").c_str(), 1);
        ASSERT_TRUE(server.Listening());
        FakePrinter& q1 = printers["q1"];
        q1.dm.dmSize = sizeof(DEVMODEA);
        q1.dm.dmFields = DM_ORIENTATION | DM_COPIES;
        q1.dm.dmOrientation = DMORIENT_PORTRAIT;
        q1.dm.dmCopies = 1;
        q1.bDefault = TRUE;
        m_previous = AfxSetPrinterStore(std::make_unique<ListingStore>(&printers, &calls));
    }
    void TearDown() override { AfxSetPrinterStore(std::move(m_previous)); }

    // Prints from the preview to q1; onProgress runs once the progress dialog
    // is up. Returns how long the print command took after onProgress ended.
    qint64 PrintToQ1(const std::string& text, const std::function<void(QProgressDialog*)>& onProgress)
    {
        qint64 nAfterMsec = -1;
        nStatus = RunLumo({text}, [&] {
            QElapsedTimer clock;
            WhenDialogOpens([&](QWidget* pDialog) {
                auto* pPrinter = pDialog->findChild<QComboBox*>(QStringLiteral("printer"));
                ASSERT_NE(pPrinter, nullptr);
                pPrinter->setCurrentIndex(pPrinter->findText(QStringLiteral("q1")));
                static_cast<QDialog*>(pDialog)->accept();
                WhenDialogOpens([&](QWidget* pModal) {
                    auto* pProgress = qobject_cast<QProgressDialog*>(pModal);
                    ASSERT_NE(pProgress, nullptr) << pModal->metaObject()->className();
                    bProgressShown = pProgress->isVisible();
                    onProgress(pProgress);
                    clock.start();
                });
            });
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            auto* pWindow = qobject_cast<QMainWindow*>(MainFrame()->GetWidgetIfMade());
            ASSERT_NE(pWindow, nullptr);
            auto* pPrint = pWindow->findChild<QAction*>(QStringLiteral("preview%1").arg(AFX_ID_PREVIEW_PRINT));
            ASSERT_NE(pPrint, nullptr);
            pPrint->trigger();
            nAfterMsec = clock.isValid() ? clock.elapsed() : -1;
            pWindow->close();
        });
        return nAfterMsec;
    }

    TempDir dir;
    TempDir home;
    SilentServer server;
    MessageLog messages;
    std::map<std::string, FakePrinter> printers;
    std::vector<std::string> calls;
    bool bProgressShown = false;
    int nStatus = -1; // the run's exit status

private:
    std::unique_ptr<CPrinterStore> m_previous;
};

TEST_F(ServerWaitWindowTest, CancelEndsTheWaitAtOnceAndNothingIsSaid)
{
    const std::string text = dir.Write("bolla.txt", "Riga uno\r\nRiga due\r\n");
    bool bAsked = false;
    const qint64 nMsec = PrintToQ1(text, [&](QProgressDialog* pProgress) {
        // The dialog is up while the server has the job's first question
        // and has not answered it: no job exists yet.
        bAsked = server.WaitForRequest(std::chrono::seconds(10));
        pProgress->cancel();
    });
    EXPECT_EQ(nStatus, 0);
    EXPECT_TRUE(bProgressShown);
    EXPECT_TRUE(bAsked);
    EXPECT_GE(nMsec, 0);
    EXPECT_LT(nMsec, 2000);
    EXPECT_TRUE(messages.Boxes().empty()) << messages.Texts().front();
    EXPECT_FALSE(std::filesystem::exists(text + ".pdf"));
}

TEST_F(ServerWaitWindowTest, AServerThatDoesNotAnswerIsToldOfByPrinterAndServer)
{
    const auto previous = AfxSetServerWaitLimit(std::chrono::seconds(2));
    const std::string text = dir.Write("bolla.txt", "Riga uno\r\nRiga due\r\n");
    QElapsedTimer clock;
    PrintToQ1(text, [&](QProgressDialog*) { clock.start(); });
    const qint64 nMsec = clock.elapsed();
    AfxSetServerWaitLimit(previous);

    // A job that did not start is the run's failure, as for any printer.
    EXPECT_EQ(nStatus, 1);
    EXPECT_TRUE(bProgressShown);
    EXPECT_GT(server.BytesReceived(), 0u);
    ASSERT_EQ(messages.Boxes().size(), 1u);
    EXPECT_EQ(messages.Texts().front(), "Could not start print job. La stampante \"q1\" non risponde: il server di "
                                        "stampa " + server.Path() + " non ha risposto in 2 secondi.");
    // The time, and not much more: the window was never held past it.
    EXPECT_GE(nMsec, 1500);
    EXPECT_LT(nMsec, 6000);
}

} // namespace
