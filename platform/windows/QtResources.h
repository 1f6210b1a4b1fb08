// Inside the seam: resources made into Qt objects.
#pragma once

#include <QIcon>
#include <QImage>
#include <QKeySequence>

#include "../system/Resources.h"

// Every size an icon resource holds; a null icon when there is none.
QIcon AfxLoadQIcon(UINT nID);
// Button i of a toolbar resource, its light grey background made transparent.
QIcon AfxToolBarButtonIcon(const AFX_TOOLBARRES& toolbar, int iImage);
// The key sequence of an accelerator entry.
QKeySequence AfxAccelKey(const ACCEL& accel);
