/*
 * Translates keys, modifiers, mouse buttons and typed text between Qt's values and Windows'
 * numbering. Letters, digits and function keys are converted by range; the remaining keys go
 * through one table that both key directions search. The functions keep no state, and keys,
 * buttons or characters without a counterpart come out as 0 or are left out of the result.
 */
#include "platform/ui/input_p.h"

#include "platform/core/codepage.h"
#include "platform/ui/win_constants.h"

#include <QString>

namespace {

struct KeyPair {
    int myQtKey;
    uint16_t myVirtualKey;
};

// Order matters for ToQtKey, which takes the first match: VK_TAB gives Key_Tab, not Key_Backtab,
// and VK_RETURN gives Key_Return, not Key_Enter. Those second keys therefore do not survive a
// round trip.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU}, {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME}, {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN}, {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
};

}   // namespace

uint16_t ToVirtualKey(int theQtKey)
{
    if ((theQtKey >= Qt::Key_A && theQtKey <= Qt::Key_Z) || (theQtKey >= Qt::Key_0 && theQtKey <= Qt::Key_9))
        return static_cast<uint16_t>(theQtKey);   // Qt's codes are the upper-case characters too
    // Function keys are consecutive in both numberings, so the offset carries over: Key_F5 becomes
    // VK_F1 + 4.
    if (theQtKey >= Qt::Key_F1 && theQtKey <= Qt::Key_F24)
        return static_cast<uint16_t>(VK_F1 + (theQtKey - Qt::Key_F1));
    for (const KeyPair& thePair : kKeys)
        if (thePair.myQtKey == theQtKey)
            return thePair.myVirtualKey;
    return 0;
}

int ToQtKey(uint16_t theVirtualKey)
{
    if ((theVirtualKey >= 'A' && theVirtualKey <= 'Z') || (theVirtualKey >= '0' && theVirtualKey <= '9'))
        return theVirtualKey;
    if (theVirtualKey >= VK_F1 && theVirtualKey <= VK_F1 + 23)
        return Qt::Key_F1 + (theVirtualKey - VK_F1);
    for (const KeyPair& thePair : kKeys)
        if (thePair.myVirtualKey == theVirtualKey)
            return thePair.myQtKey;
    return 0;
}

uint16_t ToKeyModifiers(Qt::KeyboardModifiers theModifiers)
{
    uint16_t theResult = 0;
    if (theModifiers & Qt::ShiftModifier)
        theResult |= MK_SHIFT;
    if (theModifiers & Qt::ControlModifier)
        theResult |= MK_CONTROL;
    // Windows has no MK_ flag for Alt, so this layer uses its own bit.
    if (theModifiers & Qt::AltModifier)
        theResult |= kAltModifier;
    return theResult;
}

Qt::KeyboardModifiers ToQtModifiers(uint16_t theKeyModifiers)
{
    Qt::KeyboardModifiers theResult;
    if (theKeyModifiers & MK_SHIFT)
        theResult |= Qt::ShiftModifier;
    if (theKeyModifiers & MK_CONTROL)
        theResult |= Qt::ControlModifier;
    if (theKeyModifiers & kAltModifier)
        theResult |= Qt::AltModifier;
    return theResult;
}

uint16_t ToMouseButtons(Qt::MouseButtons theButtons)
{
    uint16_t theResult = 0;
    if (theButtons & Qt::LeftButton)
        theResult |= MK_LBUTTON;
    if (theButtons & Qt::RightButton)
        theResult |= MK_RBUTTON;
    if (theButtons & Qt::MiddleButton)
        theResult |= MK_MBUTTON;
    return theResult;
}

uint8_t ToCharacter(const QString& theText)
{
    // Empty text and text of several UTF-16 units, such as a surrogate pair, give no character.
    if (theText.size() != 1)
        return 0;
    // A negative answer means the page lacks the character; the euro sign, U+20AC, is in it and
    // gives 0x80.
    int theByte = Cp1252FromUnicode(theText.at(0).unicode());
    return theByte < 0 ? 0 : static_cast<uint8_t>(theByte);
}
