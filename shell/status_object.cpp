#include "shell/status_object.h"

#include "shell/kes_panel.h"
#include "shell/status_manager.h"

int32_t zStatusObject::SetText(std::string_view theText)
{
    if (!myPanel)
        return 0;
    myPanel->SetText(theText);
    return 1;
}

int32_t zStatusObject::SetFill(int32_t theValue)
{
    return myPanel ? myPanel->SetFill(theValue) : 0;
}

int32_t zStatusObject::SetGaugeHidden(uint16_t theFlag)
{
    return myPanel ? myPanel->SetGaugeHidden(theFlag) : 0;
}

int32_t zStatusObject::StartAnimation()
{
    if (!myPanel)
        return 0;
    myPanel->StartAnimation();
    return 1;
}

int32_t zStatusObject::StopAnimation()
{
    if (!myPanel)
        return 0;
    myPanel->StopAnimation();
    return 1;
}

uint16_t zStatusObject::IsGaugeHidden() const
{
    return myPanel ? myPanel->IsGaugeHidden() : 1;
}

zKesStatusObj::zKesStatusObj(zKesPanel* thePanel, bool theAcquire)
{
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
    SetFill(GetPanel()->GetGaugeWidth() / 2);
}

void zKesStatusObj::SetBusy(uint16_t theFlag)
{
    if (!IsActive())
        return;
    if (theFlag) {
        SetGaugeHidden(0);
        StartAnimation();
    } else {
        SetGaugeHidden(1);
        StopAnimation();
    }
}
