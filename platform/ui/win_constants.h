#pragma once
// The Windows numbering that the system's code passes and tests: window messages, virtual keys,
// window and control styles, message-box styles and answers, system metrics and commands, and the
// class library's control notifications. The values are Windows'; the names are the system's.

#include <cstdint>

// Window messages.
constexpr uint16_t WM_NULL = 0x0000;
constexpr uint16_t WM_DESTROY = 0x0002;
constexpr uint16_t WM_SIZE = 0x0005;
constexpr uint16_t WM_ACTIVATE = 0x0006;
constexpr uint16_t WM_SETFOCUS = 0x0007;     // wParam: the window that lost the focus (its handle)
constexpr uint16_t WM_KILLFOCUS = 0x0008;
constexpr uint16_t WM_ENABLE = 0x000A;
constexpr uint16_t WM_SETTEXT = 0x000C;
constexpr uint16_t WM_GETTEXT = 0x000D;
constexpr uint16_t WM_PAINT = 0x000F;
constexpr uint16_t WM_CLOSE = 0x0010;
constexpr uint16_t WM_QUIT = 0x0012;         // 18: the framing library posts its quit event as this
constexpr uint16_t WM_ERASEBKGND = 0x0014;
constexpr uint16_t WM_ENDSESSION = 0x0016;
constexpr uint16_t WM_SHOWWINDOW = 0x0018;
constexpr uint16_t WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr uint16_t WM_KEYDOWN = 0x0100;
constexpr uint16_t WM_KEYUP = 0x0101;
constexpr uint16_t WM_CHAR = 0x0102;          // 258
constexpr uint16_t WM_SYSKEYDOWN = 0x0104;
constexpr uint16_t WM_INITDIALOG = 0x0110;
constexpr uint16_t WM_COMMAND = 0x0111;
constexpr uint16_t WM_SYSCOMMAND = 0x0112;
constexpr uint16_t WM_TIMER = 0x0113;
constexpr uint16_t WM_INITMENUPOPUP = 0x0117; // wParam: the popup's menu handle; lParam: position, high word 1 for a system menu
constexpr uint16_t WM_MOUSEMOVE = 0x0200;
constexpr uint16_t WM_LBUTTONDOWN = 0x0201;
constexpr uint16_t WM_LBUTTONUP = 0x0202;
constexpr uint16_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint16_t WM_RBUTTONDOWN = 0x0204;
constexpr uint16_t WM_RBUTTONUP = 0x0205;
constexpr uint16_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint16_t WM_MBUTTONDOWN = 0x0207;
constexpr uint16_t WM_MBUTTONUP = 0x0208;
constexpr uint16_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint16_t WM_MDIACTIVATE = 0x0222;
constexpr uint16_t WM_USER = 0x0400;
constexpr uint16_t WM_POSTEDCOMMAND = WM_USER + 0x101;   // 0x501: wParam the command id, lParam 0
constexpr uint16_t WM_CONTROLCOLOR = 0x0540;             // 1344: the class library's control colouring
constexpr uint16_t WM_LIBRARYNOTIFY = 0x0542;            // the class library's own notification
constexpr uint16_t WM_FRAMEEVENT_FIRST = 0x0600;         // framing events travel as these messages
constexpr uint16_t WM_FRAMEEVENT_LAST = 0x0700;
constexpr uint16_t WM_REGISTERED_FIRST = 0xC000;         // RegisterWindowMessage answers from here

// Mouse key state bits.
constexpr uint16_t MK_LBUTTON = 0x0001;
constexpr uint16_t MK_RBUTTON = 0x0002;
constexpr uint16_t MK_SHIFT = 0x0004;
constexpr uint16_t MK_CONTROL = 0x0008;
constexpr uint16_t MK_MBUTTON = 0x0010;

// Hit-test codes (WM_NCLBUTTONDBLCLK wParam).
constexpr uint16_t HTCAPTION = 2;
constexpr uint16_t HTSYSMENU = 3;
constexpr uint16_t HTMENU = 5;

// Virtual keys.
constexpr uint16_t VK_LBUTTON = 0x01;
constexpr uint16_t VK_RBUTTON = 0x02;
constexpr uint16_t VK_MBUTTON = 0x04;
constexpr uint16_t VK_BACK = 0x08;
constexpr uint16_t VK_TAB = 0x09;
constexpr uint16_t VK_RETURN = 0x0D;
constexpr uint16_t VK_SHIFT = 0x10;
constexpr uint16_t VK_CONTROL = 0x11;
constexpr uint16_t VK_MENU = 0x12;            // Alt
constexpr uint16_t VK_PAUSE = 0x13;
constexpr uint16_t VK_CAPITAL = 0x14;
constexpr uint16_t VK_ESCAPE = 0x1B;          // 27
constexpr uint16_t VK_SPACE = 0x20;
constexpr uint16_t VK_PRIOR = 0x21;
constexpr uint16_t VK_NEXT = 0x22;
constexpr uint16_t VK_END = 0x23;
constexpr uint16_t VK_HOME = 0x24;
constexpr uint16_t VK_LEFT = 0x25;
constexpr uint16_t VK_UP = 0x26;
constexpr uint16_t VK_RIGHT = 0x27;
constexpr uint16_t VK_DOWN = 0x28;
constexpr uint16_t VK_INSERT = 0x2D;
constexpr uint16_t VK_DELETE = 0x2E;
constexpr uint16_t VK_F1 = 0x70;
constexpr uint16_t VK_F6 = 0x75;
constexpr uint16_t VK_F9 = 0x78;
constexpr uint16_t VK_F10 = 0x79;
constexpr uint16_t VK_F11 = 0x7A;
constexpr uint16_t VK_F12 = 0x7B;
// Letters and digits are their upper-case ASCII codes ('A' 0x41, '0' 0x30).

// Window styles.
constexpr uint32_t WS_OVERLAPPED = 0x00000000;
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_MINIMIZE = 0x20000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
constexpr uint32_t WS_MAXIMIZE = 0x01000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_DLGFRAME = 0x00400000;
constexpr uint32_t WS_VSCROLL = 0x00200000;
constexpr uint32_t WS_HSCROLL = 0x00100000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_GROUP = 0x00020000;
constexpr uint32_t WS_TABSTOP = 0x00010000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
constexpr uint32_t WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
                                         | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr uint32_t WS_EX_TRANSPARENT = 0x00000020;

// Edit styles.
constexpr uint32_t ES_MULTILINE = 0x0004;
constexpr uint32_t ES_PASSWORD = 0x0020;
constexpr uint32_t ES_AUTOVSCROLL = 0x0040;
constexpr uint32_t ES_AUTOHSCROLL = 0x0080;
constexpr uint32_t ES_READONLY = 0x0800;

// Combo-box styles.
constexpr uint32_t CBS_SIMPLE = 0x0001;
constexpr uint32_t CBS_DROPDOWN = 0x0002;
constexpr uint32_t CBS_DROPDOWNLIST = 0x0003;
constexpr uint32_t CBS_SORT = 0x0100;

// List-box styles.
constexpr uint32_t LBS_SORT = 0x0002;
constexpr uint32_t LBS_MULTIPLESEL = 0x0008;
constexpr uint32_t LBS_OWNERDRAWFIXED = 0x0010;
constexpr uint32_t LBS_EXTENDEDSEL = 0x0800;

// Button styles.
constexpr uint32_t BS_PUSHBUTTON = 0x0000;
constexpr uint32_t BS_DEFPUSHBUTTON = 0x0001;

// Message-box styles and answers.
constexpr uint16_t MB_OK = 0x0000;
constexpr uint16_t MB_OKCANCEL = 0x0001;
constexpr uint16_t MB_ABORTRETRYIGNORE = 0x0002;
constexpr uint16_t MB_YESNOCANCEL = 0x0003;
constexpr uint16_t MB_YESNO = 0x0004;
constexpr uint16_t MB_RETRYCANCEL = 0x0005;
constexpr uint16_t MB_TYPEMASK = 0x000F;
constexpr uint16_t MB_ICONHAND = 0x0010;
constexpr uint16_t MB_ICONSTOP = MB_ICONHAND;
constexpr uint16_t MB_ICONQUESTION = 0x0020;
constexpr uint16_t MB_ICONEXCLAMATION = 0x0030;
constexpr uint16_t MB_ICONASTERISK = 0x0040;
constexpr uint16_t MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr uint16_t MB_ICONMASK = 0x00F0;
constexpr uint16_t MB_DEFBUTTON2 = 0x0100;
constexpr uint16_t MB_DEFBUTTON3 = 0x0200;
constexpr uint16_t MB_DEFMASK = 0x0F00;
constexpr uint16_t MB_TASKMODAL = 0x2000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// System commands (WM_SYSCOMMAND wParam).
constexpr uint16_t SC_SIZE = 0xF000;
constexpr uint16_t SC_MOVE = 0xF010;
constexpr uint16_t SC_MINIMIZE = 0xF020;
constexpr uint16_t SC_MAXIMIZE = 0xF030;
constexpr uint16_t SC_CLOSE = 0xF060;
constexpr uint16_t SC_RESTORE = 0xF120;

// Show commands (window placement, ShowWindow).
constexpr uint16_t SW_HIDE = 0;
constexpr uint16_t SW_SHOWNORMAL = 1;
constexpr uint16_t SW_SHOWMINIMIZED = 2;
constexpr uint16_t SW_SHOWMAXIMIZED = 3;
constexpr uint16_t SW_SHOW = 5;
constexpr uint16_t SW_MINIMIZE = 6;
constexpr uint16_t SW_RESTORE = 9;

// System metrics (GetSystemMetrics).
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;

// The class library's notifications, delivered to a control's owner as commands with the control
// as the argument.
constexpr uint16_t kNotifyTextChanged = 12;      // an edit's text changed (also an entry list's edit)
constexpr uint16_t kNotifyListTextEdited = 13;   // a list's or combo box's text was edited
constexpr uint16_t kNotifyDoubleClick = 16;      // a list row was double-clicked
constexpr uint16_t kNotifySelectionChanged = 17; // a list's selection changed
constexpr uint16_t kNotifyButton = 18;           // a push button's notice

// Commands that the class library itself knows.
constexpr uint16_t kCmdOK = 2;             // the first push button of a dialog
constexpr uint16_t kCmdCancel = 3;
constexpr uint16_t kCmdExit = 496;         // ends the run loop (with word 1)
constexpr uint16_t kCmdDumpHeap = 497;     // 497..502: the heap debugging commands, no-ops here
constexpr uint16_t kCmdEnterDebugger = 502;
constexpr uint16_t kCmdTileWindows = 3840;
constexpr uint16_t kCmdCascadeWindows = 3841;

// Cursors of the class library.
constexpr uint16_t kCursorNormal = 1;
constexpr uint16_t kCursorWait = 10;
