// The framework's own numbers: window messages, command ids, string ids,
// show states. Applications use the same numbers in their resources.
#pragma once

#include "../system/Types.h"

// Window messages the framework sends and routes.
inline constexpr UINT WM_CREATE = 0x0001;
// CWinApp::OnAppExit sends this to the main window, so leaving the application takes the same path
// as closing that window.
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_COMMAND = 0x0111;

// Command notification codes (the high word of a WM_COMMAND's WPARAM).
inline constexpr int CN_COMMAND = 0;
// Asks for a command's state instead of running it. Being negative, it cannot equal a code taken
// from HIWORD, which lies between 0 and 65535.
inline constexpr int CN_UPDATE_COMMAND_UI = -1;
// Where a command came from: a menu, an accelerator, a control.
inline constexpr UINT CN_MENU = 0;
// CWnd::OnCommand checks the enabled state for codes 0 and 1, so a control notification with
// either value is checked too.
inline constexpr UINT CN_ACCELERATOR = 1;

// Each half is cut to 16 bits: MAKEWPARAM(57607, 1) gives 0x1E107, from which LOWORD returns 57607
// and HIWORD 1.
constexpr WPARAM MAKEWPARAM(UINT nLow, UINT nHigh)
{
    return static_cast<WPARAM>((nLow & 0xFFFF) | ((nHigh & 0xFFFF) << 16));
}
// Command ids must fit in 16 bits, or the id that reaches the handler differs from the one sent.
constexpr UINT LOWORD(WPARAM w)
{
    return static_cast<UINT>(w & 0xFFFF);
}
// A bare id passed as the WPARAM has a high word of 0 and so counts as a menu command.
constexpr UINT HIWORD(WPARAM w)
{
    return static_cast<UINT>((w >> 16) & 0xFFFF);
}

// Show states.
inline constexpr int SW_HIDE = 0;
// CWinApp.h writes this value as a plain 1 for m_nCmdShow; keep the two equal.
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;

// Dialog results.
inline constexpr int IDCANCEL = 2;

// Commands.
inline constexpr UINT ID_SEPARATOR = 0;
inline constexpr UINT ID_FILE_NEW = 57600;
inline constexpr UINT ID_FILE_OPEN = 57601;
inline constexpr UINT ID_FILE_CLOSE = 57602;
inline constexpr UINT ID_FILE_SAVE = 57603;
inline constexpr UINT ID_FILE_SAVE_AS = 57604;
inline constexpr UINT ID_FILE_PRINT_SETUP = 57606;
inline constexpr UINT ID_FILE_PRINT = 57607;
// ProcessShellCommand sends this to the main window for both print commands of the command line.
inline constexpr UINT ID_FILE_PRINT_DIRECT = 57608;
inline constexpr UINT ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr UINT ID_FILE_MRU_FILE1 = 57616;
inline constexpr UINT ID_EDIT_COPY = 57634;
inline constexpr UINT ID_EDIT_CUT = 57635;
inline constexpr UINT ID_EDIT_PASTE = 57637;
inline constexpr UINT ID_EDIT_UNDO = 57643;
inline constexpr UINT ID_APP_ABOUT = 57664;
inline constexpr UINT ID_APP_EXIT = 57665;
inline constexpr UINT ID_NEXT_PANE = 57680;
inline constexpr UINT ID_PREV_PANE = 57681;
// An indicator id is also a string id: CStatusBar::SetIndicators fails if no text loads for it.
inline constexpr UINT ID_INDICATOR_CAPS = 59137;
inline constexpr UINT ID_INDICATOR_NUM = 59138;
inline constexpr UINT ID_INDICATOR_SCRL = 59139;
// Equal to AFX_IDW_TOOLBAR, as the next id is to AFX_IDW_STATUS_BAR, so a View command and its
// bar's default id share a number.
inline constexpr UINT ID_VIEW_TOOLBAR = 59392;
inline constexpr UINT ID_VIEW_STATUS_BAR = 59393;

// Control bars.
inline constexpr UINT AFX_IDW_TOOLBAR = 59392;
inline constexpr UINT AFX_IDW_STATUS_BAR = 59393;

// The print preview's toolbar.
inline constexpr UINT AFX_ID_PREVIEW_CLOSE = 58112;
inline constexpr UINT AFX_ID_PREVIEW_NUMPAGE = 58113;
inline constexpr UINT AFX_ID_PREVIEW_NEXT = 58114;
inline constexpr UINT AFX_ID_PREVIEW_PREV = 58115;
inline constexpr UINT AFX_ID_PREVIEW_PRINT = 58116;
inline constexpr UINT AFX_ID_PREVIEW_ZOOMIN = 58117;
inline constexpr UINT AFX_ID_PREVIEW_ZOOMOUT = 58118;

// Strings.
inline constexpr UINT AFX_IDS_APP_TITLE = 57344;
inline constexpr UINT AFX_IDS_IDLEMESSAGE = 57345;
inline constexpr UINT AFX_IDS_PREVIEW_CLOSE = 61445;
inline constexpr UINT AFX_IDS_PREVIEWPAGEDESC = 61508;
// Shown when a file to be printed from the command line does not open or leaves no main window.
inline constexpr UINT AFX_IDP_FAILED_TO_CREATE_DOC = 61700;
inline constexpr UINT AFX_IDP_FAILED_TO_START_PRINT = 61702;
inline constexpr UINT AFX_IDP_FILE_ERROR = 61703;
inline constexpr UINT AFX_IDP_UNREG_DONE = 61707;
inline constexpr UINT AFX_IDP_UNREG_FAILURE = 61708;

// Control bar styles.
inline constexpr DWORD WS_CHILD = 0x40000000;
// CControlBar::CreateBar takes a bar's first visibility from this bit.
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
inline constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
// The union of the four sides above: 0x1000 + 0x2000 + 0x4000 + 0x8000.
inline constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
inline constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP;
inline constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;
// This and the next two are single bits below the alignment bits, so they combine with any side.
inline constexpr DWORD CBRS_TOOLTIPS = 0x0010;
inline constexpr DWORD CBRS_FLYBY = 0x0020;
inline constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0080;
