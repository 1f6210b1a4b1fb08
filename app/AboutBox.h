// The About box, on dialog template 100.
#pragma once

#include "../platform/framework/CDialog.h"

class CAboutBox : public CDialog {
public:
    CAboutBox();
};
