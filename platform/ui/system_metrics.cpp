/*
 * Answers Windows-style questions about metrics and held keys from Qt. On the offscreen platform
 * the metrics come from a fixed table, so layouts do not depend on the machine; elsewhere they
 * come from the primary screen and the widget style, with the same table as fallback. Key state is
 * taken from the modifiers recorded by the application's peer when there are some, and from the
 * live keyboard and mouse otherwise.
 */
#include "platform/ui/system_metrics.h"

#include "platform/ui/application.h"
#include "platform/ui/application_peer.h"
#include "platform/ui/input_p.h"
#include "platform/ui/win_constants.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

namespace {

// The fixed metrics of the offscreen test platform.
int OffscreenMetric(int theIndex)
{
    // GetSystemMetrics also falls back to this table on real platforms, so changing a frame or
    // border value here changes it there too. Unknown indexes give 0.
    switch (theIndex) {
    case SM_CXSCREEN: return 1024;
    case SM_CYSCREEN: return 768;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 4;
    case SM_CYMENU: return 20;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    default: return 0;
    }
}

}   // namespace

bool IsOffscreenPlatform()
{
    // Qt knows its platform name only once the application object exists.
    cApplicationPeer::EnsureQtApplication();
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

int GetSystemMetrics(int theIndex)
{
    if (IsOffscreenPlatform())
        return OffscreenMetric(theIndex);
    // The platform check above has already made sure of the Qt application that the screen and
    // style calls need. The screen can still be null, hence the fixed sizes below.
    QScreen* theScreen = QGuiApplication::primaryScreen();
    QStyle* theStyle = QApplication::style();
    switch (theIndex) {
    case SM_CXSCREEN: return theScreen ? theScreen->geometry().width() : 1024;
    case SM_CYSCREEN: return theScreen ? theScreen->geometry().height() : 768;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return theStyle->pixelMetric(QStyle::PM_ScrollBarExtent);
    case SM_CYCAPTION: return theStyle->pixelMetric(QStyle::PM_TitleBarHeight);
    case SM_CYMENU: return theStyle->pixelMetric(QStyle::PM_MenuBarItemSpacing) + QFontMetrics(QApplication::font()).height() + 8;
    case SM_CXSIZE:
    case SM_CYSIZE: return theStyle->pixelMetric(QStyle::PM_TitleBarButtonSize);
    default: return OffscreenMetric(theIndex);   // the window manager's frames are not ours to know
    }
}

int16_t GetKeyState(uint16_t theVirtualKey)
{
    // As 16 bits this is 0xFF80: the top bit is set, so both a test for a negative value and a
    // mask with 0x8000 see a held key, while the lowest bit stays clear.
    constexpr int16_t kHeld = -128;
    cApplication* theApplication = cApplication::GetCurrent();
    uint16_t theState = 0;
    // Recorded state wins because the user may have released the key by the time its input is
    // handled.
    if (theApplication && theApplication->GetPeer().HasRecordedModifiers()) {
        theState = theApplication->GetPeer().GetRecordedModifiers();
    } else {
        cApplicationPeer::EnsureQtApplication();
        theState = ToKeyModifiers(QGuiApplication::queryKeyboardModifiers()) | ToMouseButtons(QGuiApplication::mouseButtons());
    }
    switch (theVirtualKey) {
    case VK_SHIFT: return (theState & MK_SHIFT) ? kHeld : 0;
    case VK_CONTROL: return (theState & MK_CONTROL) ? kHeld : 0;
    case VK_MENU: return (theState & kAltModifier) ? kHeld : 0;
    case VK_LBUTTON: return (theState & MK_LBUTTON) ? kHeld : 0;
    case VK_RBUTTON: return (theState & MK_RBUTTON) ? kHeld : 0;
    case VK_MBUTTON: return (theState & MK_MBUTTON) ? kHeld : 0;
    default: return 0;
    }
}
