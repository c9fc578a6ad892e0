/*
 * Sends errors and warnings to the callbacks, setting the line and the shown token first so that a
 * callback can read them back. Error also counts and enforces the limit; Warning does neither. The
 * two text helpers make a token printable and compare names for near-miss hints.
 */
#include "platform/bdlc/bdl_diagnostics.h"

#include "platform/bdlc/bdl_tables.h"

#include <cstdio>

namespace {

constexpr size_t kShownTokenBytes = 64;

} // namespace

std::string BDLShowToken(std::string_view theText)
{
    std::string shown;
    // Read as unsigned so that bytes from 0x80 up do not compare below 0x20; they pass unchanged,
    // while a tab becomes \x09.
    for (unsigned char c : theText.substr(0, kShownTokenBytes)) {
        if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        } else {
            shown += static_cast<char>(c);
        }
    }
    if (theText.size() > kShownTokenBytes)
        shown += "...";
    return shown;
}

void BDLDiagnostics::SetPosition(int theLine, std::string_view theToken)
{
    myLine = theLine;
    myToken = BDLShowToken(theToken);
}

void BDLDiagnostics::Error(int theLine, std::string_view theToken, const std::string& theMessage)
{
    if (myStopped)
        return;
    SetPosition(theLine, theToken);
    const char* message = theMessage.c_str();
    // The 51st error has its message replaced and sets myStopped, while myErrors stays at 50.
    // Later errors return above and leave line and token as they are.
    if (myErrors == kMaxErrors) {
        myStopped = true;
        message = "too many errors; compilation stopped";
    } else {
        ++myErrors;
    }
    if (myCallbacks && myCallbacks->reportError)
        myCallbacks->reportError(message);
}

void BDLDiagnostics::Warning(int theLine, std::string_view theToken, const std::string& theMessage)
{
    SetPosition(theLine, theToken);
    if (myCallbacks && myCallbacks->reportWarning)
        myCallbacks->reportWarning(theMessage.c_str(), nullptr);
}

bool BDLEqualsIgnoringCase(std::string_view theLeft, std::string_view theRight)
{
    if (theLeft.size() != theRight.size())
        return false;
    for (size_t i = 0; i < theLeft.size(); ++i) {
        char a = theLeft[i], b = theRight[i];
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = static_cast<char>(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}
