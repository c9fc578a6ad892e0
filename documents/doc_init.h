#pragma once
// The document layer's start-up object. It makes the start-up objects of the text engine, the
// book designs and the viewers, and passes Start, Stop and CreateControl on to them in that order
// (Stop in reverse).

#include "platform/frame/subsystem_init.h"

#include <array>
#include <memory>

class zDocInit : public cSubsystemInit {
    OV_CLASS(zDocInit, cSubsystemInit)

    explicit zDocInit(cApplication* theApplication);
    ~zDocInit() override;

    void Start() override;
    void Stop() override;
    cObject* CreateControl(const cTemplateItem& theItem, uint16_t theValue) override;

    enum Part : size_t { Text = 0, BookDesign, Viewers };
    cSubsystemInit* GetPart(Part thePart) const { return myParts[thePart].get(); }

private:
    std::array<std::unique_ptr<cSubsystemInit>, 3> myParts;
};
