/*
 * Applies a price change to whatever document the active window shows. HandleCommand passes its
 * three commands to Run, which finds the viewer through GetActiveViewer, locks the viewer's item
 * and either sets a surcharge and commits it, or sets a library message's price and has the viewer
 * send it. Nothing is remembered between commands, so the active window at that moment decides
 * what is changed.
 */
#include "testharness/surcharge_test.h"

#include "documents/document.h"
#include "itemviewers/library_viewer.h"
#include "items/item_locker.h"
#include "items/oid.h"
#include "messaging/library_msg.h"
#include "platform/ui/application.h"
#include "platform/ui/command_status.h"
#include "platform/ui/mdi_frame.h"
#include "testharness/test_report.h"
#include "viewers/inspector_director.h"
#include "viewers/view.h"
#include "viewers/viewer_window.h"

#include <string>

namespace {

// The three numbers must stay consecutive and in this order: the constructor's range and the test
// in HandleCommand use only the first and the last.
constexpr uint16_t kView = 8207, kEdit = 8208, kReview = 8209;

}   // namespace

zzSurchargeTest::zzSurchargeTest(cBureaucrat* theSuperior)
    : zzTestObj(theSuperior, "Surcharge", kView, {{kView, kReview}})
{
}

// Each link of the chain may be missing, and a null is handed down to the end. An active child
// whose window is no zInspectorDirector therefore gives null too.
zVWView* zzSurchargeTest::GetActiveViewer()
{
    cApplication* theApplication = cApplication::GetCurrent();
    cMDIFrame* theFrame = theApplication ? theApplication->GetMDIFrame() : nullptr;
    cView* theChild = theFrame ? theFrame->GetActiveChild() : nullptr;
    auto* theDirector = theChild ? dynamic_cast<zInspectorDirector*>(theChild->GetDocWindow()) : nullptr;
    zViewerWindow* theWindow = theDirector ? theDirector->GetViewerWindow() : nullptr;
    return theWindow ? zViewerWindow::GetViewerFor(theWindow, theDirector) : nullptr;
}

int zzSurchargeTest::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand >= kView && theCommand <= kReview)
        Run(theCommand);
    return zzTestObj::HandleCommand(theCommand, theArgument, theWord);
}

void zzSurchargeTest::Run(uint16_t theCommand)
{
    zVWView* theViewer = GetActiveViewer();
    // Without a viewer the null ID is locked, so that case and an item that is no document end in
    // the same report line.
    zItemLocker theLocker(theViewer ? theViewer->GetItemzOID() : kNullzOID);
    auto* theDocument = theLocker.GetPtrAs<zDocument>();
    if (!theDocument) {
        zzTestReport::Write("Surcharge: the active window shows no document");
        return;
    }
    if (theCommand == kReview) {
        auto* theMessage = theLocker.GetPtrAs<zLibraryMsg>();
        if (!theMessage) {
            zzTestReport::Write("Surcharge: Review: the document is no library message");
            return;
        }
        // Through the setter, so that the stored message and the one sent carry the same price.
        theMessage->SetDownloadPrice(kEditSurcharge);
        zzTestReport::Write("Surcharge: Review: download price " + std::to_string(kEditSurcharge) + ", sent to the viewer");
        // The item is released before the viewer handles Send, so this function holds no lock on
        // the message while it is being sent.
        theLocker.Unlock();
        // Send may close the window and its viewer with it: nothing of them is used afterwards.
        theViewer->HandleCommand(zVWLibrary::kCmdSend, this, 0);
        return;
    }
    const int16_t theSurcharge = theCommand == kView ? kViewSurcharge : kEditSurcharge;
    theDocument->SetDocSurcharge(theSurcharge);
    // The commit's result is only reported; the surcharge set above is not taken back whatever the
    // result is.
    const uint16_t theResult = theDocument->Commit(kSystemTaskManagerzOID);
    zzTestReport::Write("Surcharge: " + std::string(theCommand == kView ? "View" : "Edit") + ": surcharge " +
                        std::to_string(theSurcharge) + ", commit " + std::to_string(theResult));
}

// The base call adds the check mark, which belongs to kView alone, as that is the command given to
// the constructor.
void zzSurchargeTest::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    for (uint16_t theCommand : {kView, kEdit, kReview})
        theStatus.Enable(theCommand);
    zzTestObj::UpdateCommandState(theStatus, theWord);
}
