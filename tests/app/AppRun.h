// Runs the program in this process, as its entry does, on the offscreen
// platform, and lets a test act as its user while it waits for one.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/framework/CFrameWnd.h"
#include "platform/framework/CWinApp.h"
#include "platform/windows/PreviewView.h"
#include "platform/windows/QtApplication.h"
#include "platform/windows/Testing.h"
#include "platform/system/QuitRequest.h"

// Runs lumo with these arguments. drive runs once the program waits for its
// user (in its message loop, or in a dialog it shows) and must end the run;
// a run still going after timeoutMs is ended with status 99. Returns the
// exit status.
inline int RunLumo(const std::vector<std::string>& args, const std::function<void()>& drive = {},
                   int timeoutMs = 60000)
{
    AfxEnsureQtApplication();
    AfxSetDialogsOffscreen(true);
    std::vector<std::string> words{"lumo"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    QTimer start;
    start.setSingleShot(true);
    if (drive)
        QObject::connect(&start, &QTimer::timeout, drive);
    start.start(0);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        while (QWidget* pModal = QApplication::activeModalWidget())
            pModal->close();
        PostQuitMessage(99);
    });
    watchdog.start(timeoutMs);
    const int status = AfxWinMain(static_cast<int>(words.size()), argv.data());
    AfxSetDialogsOffscreen(false);
    return status;
}

// The main window of the run going on.
inline CFrameWnd* MainFrame()
{
    return dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
}

inline CPreviewView* Preview()
{
    CFrameWnd* pFrame = MainFrame();
    return pFrame ? dynamic_cast<CPreviewView*>(pFrame->GetPreviewView()) : nullptr;
}

// Runs f as soon as a modal dialog is up (the caller then opens it).
inline void WhenDialogOpens(const std::function<void(QWidget*)>& f)
{
    auto* pTimer = new QTimer;
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, f] {
        if (QWidget* pModal = QApplication::activeModalWidget()) {
            pTimer->stop();
            pTimer->deleteLater();
            f(pModal);
        }
    });
    pTimer->start(10);
}
