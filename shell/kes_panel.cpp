/*
 * Links a status panel to at most one owning object, which keeps it until it releases it, is
 * forgotten or the panel is destroyed; both constructors set the font before announcing the panel
 * to a director.
 */
#include "shell/kes_panel.h"

#include "platform/ui/template_item.h"
#include "shell/status_manager.h"
#include "shell/status_object.h"

namespace {

void AnnounceKes(zKesPanel& thePanel, cBureaucrat* theDirector)
{
    if (theDirector)
        theDirector->HandleCommand(zKesPanel::kAnnounceKesCommand, &thePanel, 0);
}

}   // namespace

zKesPanel::zKesPanel(const cTemplateItem& theItem) : zStatusPanel(theItem)
{
    UseOwnFont();
    AnnounceKes(*this, theItem.myOwner);
}

zKesPanel::zKesPanel(cView* theEnclosure, const cRect& theRect, cBureaucrat* theDirector)
    : zStatusPanel(theEnclosure, theRect, theDirector)
{
    UseOwnFont();
    AnnounceKes(*this, theDirector);
}

zKesPanel::~zKesPanel()
{
    if (myOwner)
        myOwner->SetPanel(nullptr);
    // Cleared before the manager is told, so GetOwner answers null from then on.
    myOwner = nullptr;
    if (myManager)
        myManager->SetPanel(nullptr);
}

void zKesPanel::UseOwnFont()
{
    SetFont(cFont("Arial", 11));
}

zKesStatusObj* zKesPanel::Acquire(zKesStatusMgr* theManager, zKesStatusObj* theObject)
{
    // A second object gets the first owner back, so the caller learns from the result whether it
    // became the owner.
    if (!myOwner && (!myManager || theManager == myManager))
        myOwner = theObject;
    return myOwner;
}

int zKesPanel::Release(zKesStatusObj* theObject)
{
    if (!theObject || theObject != myOwner)
        return 0;
    myOwner = nullptr;
    return 1;
}
