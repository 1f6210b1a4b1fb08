// The widgets of views: a view drawn on the screen through a painter's
// context (OnPrepareDC, then OnDraw), with scroll bars for a scroll view.
#pragma once

#include "../framework/WindowSystem.h"

CWindowPeer* AfxCreateViewWidget(CView& view);
CScrollPeer* AfxCreateScrollViewWidget(CScrollView& view);
