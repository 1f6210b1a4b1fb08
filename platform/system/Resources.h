// The application's resources as tables in the program: menus, accelerators,
// toolbars, strings, dialog templates and images, looked up by number. The
// application registers its table when it starts; the framework reads it.
#pragma once

#include <span>

#include "CString.h"
#include "Types.h"

// Menu items, listed as a resource compiler lays them out: a popup opens a
// level, an end item closes it.
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_END = 0x0080;

struct AFX_MENUITEM {
    LPCSTR lpszText; // "&File", "&New\tCtrl+N"; null for a separator or an end
    UINT nID;
    UINT nFlags;
};

struct AFX_MENURES {
    UINT nID;
    std::span<const AFX_MENUITEM> items;
};

// Accelerators: virtual keys with modifiers.
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

inline constexpr WORD VK_BACK = 0x08;
inline constexpr WORD VK_ESCAPE = 0x1B;
inline constexpr WORD VK_PRIOR = 0x21;
inline constexpr WORD VK_NEXT = 0x22;
inline constexpr WORD VK_END = 0x23;
inline constexpr WORD VK_HOME = 0x24;
inline constexpr WORD VK_INSERT = 0x2D;
inline constexpr WORD VK_DELETE = 0x2E;
inline constexpr WORD VK_F6 = 0x75;

struct ACCEL {
    BYTE fVirt;
    WORD key; // a virtual key: 'A'..'Z', '0'..'9' or a VK_ code
    WORD cmd;
};

struct AFX_ACCELRES {
    UINT nID;
    std::span<const ACCEL> entries;
};

// A toolbar: its buttons' commands (ID_SEPARATOR for a gap) and the bitmap
// that holds their images side by side, in button order.
struct AFX_TOOLBARRES {
    UINT nID;
    int cxButton;
    int cyButton;
    std::span<const UINT> items;
    std::span<const BYTE> bitmap; // a BMP file
};

struct AFX_STRINGRES {
    UINT nID;
    LPCSTR lpszText;
};

// Dialog templates: positions and sizes in dialog units.
enum class AFX_CONTROL { text, icon, defPushButton, pushButton };

struct AFX_DLGITEM {
    AFX_CONTROL kind;
    LPCSTR lpszText; // for an icon, unused
    UINT nID;        // for an icon, the icon resource
    int x, y, cx, cy;
};

struct AFX_DIALOGRES {
    UINT nID;
    LPCSTR lpszCaption;
    LPCSTR lpszFont;
    int nPointSize;
    int cx, cy;
    std::span<const AFX_DLGITEM> items;
};

// Icons: .ico files in the program, each with several sizes.
struct AFX_ICONRES {
    UINT nID;
    std::span<const BYTE> file;
};

struct AFX_RESOURCE_TABLE {
    std::span<const AFX_MENURES> menus;
    std::span<const AFX_ACCELRES> accelerators;
    std::span<const AFX_TOOLBARRES> toolbars;
    std::span<const AFX_STRINGRES> strings;
    std::span<const AFX_DIALOGRES> dialogs;
    std::span<const AFX_ICONRES> icons;
};

// The table every look-up reads from now on, kept by reference; until one
// is set, a table with nothing in it.
void AfxSetResourceTable(const AFX_RESOURCE_TABLE& table);
const AFX_RESOURCE_TABLE& AfxGetResourceTable();

const AFX_MENURES* AfxFindMenu(UINT nID);
const AFX_ACCELRES* AfxFindAccelerators(UINT nID);
const AFX_TOOLBARRES* AfxFindToolBar(UINT nID);
const AFX_DIALOGRES* AfxFindDialog(UINT nID);
const AFX_ICONRES* AfxFindIcon(UINT nID);
// The string with this number; empty when there is none.
CString AfxLoadString(UINT nID);
// One part of a string made of parts separated by line feeds (a command's
// prompt and tooltip, a document template's names); empty when missing.
CString AfxExtractSubString(const CString& strFull, int iSubString);
