// The About box, on dialog template 100.
#pragma once

#include "../platform/CDialog.h"

class CAboutBox : public CDialog {
public:
    CAboutBox();
};
