#pragma once
// The document layer's start-up object. Its start registers the persistent classes and attributes
// of documents, bodies, elements and articles, then starts the text engine, the book designs and
// the viewers, whose start-up objects it owns; Stop and CreateControl go to them in the same order.
// The application makes those three, as the viewers' lie above the documents.

#include "platform/frame/subsystem_init.h"

#include <array>
#include <memory>

class zDocInit : public cSubsystemInit {
    OV_CLASS(zDocInit, cSubsystemInit)

    enum Part : size_t { Text = 0, BookDesign, Viewers };
    using Parts = std::array<std::unique_ptr<cSubsystemInit>, 3>;

    zDocInit(cApplication* theApplication, Parts theParts);
    ~zDocInit() override;

    void Start() override;
    void Stop() override;
    cObject* CreateControl(const cTemplateItem& theItem, uint16_t theValue) override;

    // The classes and attributes alone (Start does this first), for programs and tests that start
    // no viewers.
    static void RegisterClasses();
    static void RegisterAttributes();

    cSubsystemInit* GetPart(Part thePart) const { return myParts[thePart].get(); }

private:
    Parts myParts;
};
