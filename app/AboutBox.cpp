/*
 * Hands the framework's dialog the template it is built from.
 */
#include "AboutBox.h"

#include "../res/Resource.h"

CAboutBox::CAboutBox() : CDialog(IDD_ABOUTBOX) {}
