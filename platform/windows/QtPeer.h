// A framework window's peer as a Qt widget: the widget class Base, and the
// peer interface Peer it carries out for its window.
#pragma once

#include <QWidget>

#include "../framework/FrameworkIds.h"
#include "../framework/WindowSystem.h"
#include "QtText.h"

template <class Base, class Peer>
class QtPeer : public Base, public Peer {
public:
    using Base::Base;

    QWidget* Widget() override { return this; }
    void Show(int nCmdShow) override
    {
        switch (nCmdShow) {
        case SW_SHOWMAXIMIZED: this->showMaximized(); break;
        case SW_SHOWMINIMIZED: this->showMinimized(); break;
        default: this->show(); break;
        }
    }
    void Hide() override { this->hide(); }
    BOOL IsVisible() const override { return this->isVisible(); }
    void SetTitle(LPCSTR lpszTitle) override { this->setWindowTitle(AfxQString(lpszTitle)); }
    void Invalidate() override { this->update(); }
    void Activate() override
    {
        if (this->isVisible()) {
            this->raise();
            this->activateWindow();
        }
    }
    void ClearFocus() override { this->clearFocus(); }
    void Release() override
    {
        // Its window may be destroyed by a handler of this widget: the widget
        // goes once that handler has returned.
        this->hide();
        this->setParent(nullptr);
        this->deleteLater();
    }
};
