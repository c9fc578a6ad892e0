#pragma once
// The editorial tools' start-up object: it holds the editor's and the design tools' start-up
// objects. The application starts it last, never stops it, and deletes it last.

#include "platform/frame/subsystem_init.h"

#include <cstdint>
#include <memory>

class cBureaucrat;
class zDToolsInit;
class zEditInit;

class zToolsInit : public cSubsystemInit {
    OV_CLASS(zToolsInit, cSubsystemInit)

    explicit zToolsInit(cApplication* theApplication);
    ~zToolsInit() override;

    void Start() override;
    void Stop() override;
    cObject* CreateControl(const cTemplateItem& theItem, uint16_t theValue) override;

    // The developer control tool of the design tools, or null.
    cBureaucrat* GetControlTool(uint16_t theCommand = 0) const;
    zEditInit* GetEditInit() const { return myEditInit.get(); }
    zDToolsInit* GetDToolsInit() const { return myDToolsInit.get(); }

private:
    std::unique_ptr<zEditInit> myEditInit;
    std::unique_ptr<zDToolsInit> myDToolsInit;
};
