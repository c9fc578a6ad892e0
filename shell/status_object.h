#pragma once
// Status objects: a reporter's handle on a status panel. zStatusObject passes its calls to its
// panel; zKesStatusObj passes them only while it owns its zKesPanel, which a status manager gives
// it in turn. An object is idle (no panel), waiting (in a manager's list, panel set, not owner)
// or active (owner).

#include "platform/core/object.h"

#include <cstdint>
#include <string_view>

class zStatusPanel;
class zKesPanel;
class zKesStatusMgr;

class zStatusObject : public cObject {
    OV_CLASS(zStatusObject, cObject)

    zStatusObject() = default;
    ~zStatusObject() override = default;

    virtual void SetPanel(zStatusPanel* thePanel);
    // Null once the panel is gone: an object may outlive the panel it was given.
    zStatusPanel* GetPanel() const;
    virtual void Hook() {}
    // Each answers 0 without a panel.
    virtual int32_t SetText(std::string_view theText);
    virtual int32_t SetFill(int32_t theValue);
    virtual int32_t SetGaugeHidden(uint16_t theFlag);
    virtual int32_t StartAnimation();
    virtual int32_t StopAnimation();
    // 1 when there is no panel.
    uint16_t IsGaugeHidden() const;

private:
    uint16_t myPanel = 0;   // the panel's view handle, which names nothing once the panel is gone
};

class zKesStatusObj : public zStatusObject {
    OV_CLASS(zKesStatusObj, zStatusObject)

    zKesStatusObj() = default;
    // With theAcquire the object asks for the panel at once.
    zKesStatusObj(zKesPanel* thePanel, bool theAcquire);
    // An owner finishes and lets the panel go.
    ~zKesStatusObj() override;

    // Ignored (0) unless the object owns its panel.
    int32_t SetText(std::string_view theText) override;
    int32_t SetFill(int32_t theValue) override;
    int32_t SetGaugeHidden(uint16_t theFlag) override;
    int32_t StartAnimation() override;
    int32_t StopAnimation() override;

    // The only way a manager hands out its panel; subclasses may look into the panel first.
    virtual void AttachPanel(zKesPanel* thePanel);
    virtual void SecondHook() {}
    // Called when an owner is removed with its finish flag, and when an owner goes.
    virtual void Finish() {}

    bool IsActive() const;
    // Asks the panel for ownership through theManager; answers whether it owns it now.
    bool Acquire(zKesStatusMgr* theManager);
    void Release();
    // The text, and the fill at half the gauge's width.
    void SetMessage(std::string_view theText);
    // 1: the gauge shows and the stripes move; 0: the gauge hides and they stop.
    void SetBusy(uint16_t theFlag);

    zKesPanel* GetKesPanel() const;
};
