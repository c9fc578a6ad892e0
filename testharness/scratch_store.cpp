/*
 * Puts an empty store of its own in place of the user's before a store test runs. Enter is the
 * gate: it returns true when that store is open, and otherwise tries to make the change. IsLineUp
 * is meant for afterwards, since Enter will not change stores on a live connection.
 */
#include "testharness/scratch_store.h"

#include "platform/core/dyn_string.h"
#include "platform/core/program_home.h"
#include "platform/frame/kes_general.h"
#include "platform/ui/show_message.h"
#include "platform/ui/win_constants.h"
#include "items/transferable.h"
#include "protocol/connection_services.h"
#include "shell/kes_app.h"
#include "store/data_directory.h"
#include "store/object_store.h"
#include "testharness/test_report.h"

#include <string>
#include <system_error>

namespace {

void Refuse(std::string_view theTest, const std::string& theReason)
{
    zzTestReport::Write(std::string(theTest) + ": not run: " + theReason);
    MessageBox("The store tests work on a scratch store: " + theReason + ".", "Test", MB_OK | MB_ICONEXCLAMATION);
}

}   // namespace

bool zzScratchStore::IsOpen()
{
    // The added slash keeps a neighbouring folder such as "scratch2" from matching.
    return zObjectStore::Get() && GetDataDirectory().View().starts_with(GetRoot().string() + "/");
}

bool zzScratchStore::IsLineUp(cBureaucrat& theRequester, std::string_view theTest)
{
    if (IsConnected())
        return true;
    // False covers two cases: a connection is being made, or none can be, and only the second is
    // reported.
    if (!zConnectionServices::Get().ConnectFor(&theRequester))
        zzTestReport::Write(std::string(theTest) + ": not run: no connection can be made");
    return false;
}

std::filesystem::path zzScratchStore::GetRoot() { return cProgramHome::Get() / "scratch"; }

bool zzScratchStore::Enter(std::string_view theTest)
{
    if (IsOpen())
        return true;
    auto* theApp = dynamic_cast<zzKesApp*>(cApplication::GetCurrent());
    if (!theApp || !zObjectStore::Get())
        return false;
    // Answers on the line would arrive for the user's store, and its translator would be left.
    if (IsConnected()) {
        Refuse(theTest, "disconnect first");
        return false;
    }
    const std::filesystem::path theRoot = GetRoot();
    std::error_code theError;
    // An open scratch store has returned above, so its files are not deleted while in use. The
    // error code keeps these calls from throwing on file errors.
    std::filesystem::remove_all(theRoot, theError);
    std::filesystem::create_directories(theRoot, theError);
    cProgramHome::KeepPrivate(theRoot);
    try {
        // A count other than 0 means objects are still locked, and the test is refused.
        if (const size_t theLocked = theApp->ReplaceStore(cDynString(theRoot.string())); theLocked != 0) {
            Refuse(theTest, std::to_string(theLocked) + " objects of the user's store are in use; close their windows first");
            return false;
        }
    } catch (const xKesGeneral&) {
        Refuse(theTest, "it could not be made in " + theRoot.string());
        return false;
    }
    zzTestReport::Write("Scratch store: open in " + theRoot.string() + "; the user's store comes back at the next start");
    return true;
}
