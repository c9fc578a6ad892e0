/*
 * Forwards text, fill and animation calls from a reporter to a status panel found anew through its
 * view handle at each call. The derived class adds a gate: its calls pass only while the panel
 * names this object as owner. Attaching therefore has to precede acquiring, and releasing has to
 * precede detaching.
 */
#include "shell/status_object.h"

#include "shell/kes_panel.h"
#include "shell/status_panel.h"
#include "shell/status_manager.h"

void zStatusObject::SetPanel(zStatusPanel* thePanel)
{
    myPanel = thePanel ? thePanel->GetHandle() : 0;
}

zStatusPanel* zStatusObject::GetPanel() const
{
    // A handle whose view is gone, or belongs to a view of another class, gives null here instead
    // of a stale pointer.
    return myPanel ? dynamic_cast<zStatusPanel*>(cView::FromHandle(myPanel)) : nullptr;
}

int32_t zStatusObject::SetText(std::string_view theText)
{
    zStatusPanel* thePanel = GetPanel();
    if (!thePanel)
        return 0;
    thePanel->SetText(theText);
    return 1;
}

int32_t zStatusObject::SetFill(int32_t theValue)
{
    zStatusPanel* thePanel = GetPanel();
    // Answers the fill the panel kept after limiting it to the gauge's width, so 0 can also mean
    // an empty bar.
    return thePanel ? thePanel->SetFill(theValue) : 0;
}

int32_t zStatusObject::SetGaugeHidden(uint16_t theFlag)
{
    zStatusPanel* thePanel = GetPanel();
    return thePanel ? thePanel->SetGaugeHidden(theFlag) : 0;
}

int32_t zStatusObject::StartAnimation()
{
    zStatusPanel* thePanel = GetPanel();
    if (!thePanel)
        return 0;
    thePanel->StartAnimation();
    return 1;
}

int32_t zStatusObject::StopAnimation()
{
    zStatusPanel* thePanel = GetPanel();
    if (!thePanel)
        return 0;
    thePanel->StopAnimation();
    return 1;
}

uint16_t zStatusObject::IsGaugeHidden() const
{
    zStatusPanel* thePanel = GetPanel();
    return thePanel ? thePanel->IsGaugeHidden() : 1;
}

zKesStatusObj::zKesStatusObj(zKesPanel* thePanel, bool theAcquire)
{
    // Attached first, because Acquire asks the panel that the object is attached to.
    AttachPanel(thePanel);
    if (theAcquire)
        Acquire(thePanel ? thePanel->GetManager() : nullptr);
}

zKesStatusObj::~zKesStatusObj()
{
    zKesPanel* thePanel = GetKesPanel();
    if (!thePanel)
        return;
    if (IsActive()) {
        Finish();
        Release();
    }
    // A manager must not keep an entry for an object that is gone.
    if (zKesStatusMgr* theManager = thePanel->GetManager(); theManager && theManager->Contains(this))
        theManager->Remove(this, false);
}

zKesPanel* zKesStatusObj::GetKesPanel() const
{
    return dynamic_cast<zKesPanel*>(GetPanel());
}

void zKesStatusObj::AttachPanel(zKesPanel* thePanel)
{
    SetPanel(thePanel);
}

bool zKesStatusObj::IsActive() const
{
    const zKesPanel* thePanel = GetKesPanel();
    return thePanel && thePanel->GetOwner() == this;
}

bool zKesStatusObj::Acquire(zKesStatusMgr* theManager)
{
    zKesPanel* thePanel = GetKesPanel();
    // The panel answers with an owner; any object but this one means the request was refused.
    return thePanel && thePanel->Acquire(theManager, this) == this;
}

void zKesStatusObj::Release()
{
    if (zKesPanel* thePanel = GetKesPanel())
        thePanel->Release(this);
}

int32_t zKesStatusObj::SetText(std::string_view theText)
{
    return IsActive() ? zStatusObject::SetText(theText) : 0;
}

int32_t zKesStatusObj::SetFill(int32_t theValue)
{
    return IsActive() ? zStatusObject::SetFill(theValue) : 0;
}

int32_t zKesStatusObj::SetGaugeHidden(uint16_t theFlag)
{
    return IsActive() ? zStatusObject::SetGaugeHidden(theFlag) : 0;
}

int32_t zKesStatusObj::StartAnimation()
{
    return IsActive() ? zStatusObject::StartAnimation() : 0;
}

int32_t zKesStatusObj::StopAnimation()
{
    return IsActive() ? zStatusObject::StopAnimation() : 0;
}

void zKesStatusObj::SetMessage(std::string_view theText)
{
    if (!IsActive())
        return;
    SetText(theText);
    // GetPanel cannot be null after the test above. A gauge 101 wide gets a fill of 50.
    SetFill(GetPanel()->GetGaugeWidth() / 2);
}

void zKesStatusObj::SetBusy(uint16_t theFlag)
{
    if (!IsActive())
        return;
    if (theFlag) {
        // Shown first, since the panel draws no stripes at once into a hidden gauge.
        SetGaugeHidden(0);
        StartAnimation();
    } else {
        // Hidden first, so stopping draws nothing and the repaint of the whole panel clears the
        // stripes.
        SetGaugeHidden(1);
        StopAnimation();
    }
}
