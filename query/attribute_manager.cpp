/*
 * Holds, copies and stores the attributes a search form offers. The widget manager pointer is kept
 * non-null by the constructors, assignment, SetWidgetManager and Read; writing, copying and
 * GetWidgetManager dereference it unchecked on that ground. Each Write puts out its fields in the
 * order the matching Read takes them, so the two must change together.
 */
#include "query/attribute_manager.h"

#include "query/text_widget_manager.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <string>

zAttributeManager::zAttributeManager()
    : myLabel("Keywords"), myWidgetManager(std::make_unique<zTextWidgetManager>())
{
}

zAttributeManager::zAttributeManager(std::string_view theLabel, uint16_t theAttribute,
                                     std::unique_ptr<zWidgetManager> theWidget)
    : myAttributeID(theAttribute), myWidgetManager(std::move(theWidget))
{
    // Goes through SetLabel so that the 255 limit holds here too.
    SetLabel(theLabel);
    if (!myWidgetManager)
        myWidgetManager = std::make_unique<zTextWidgetManager>();
}

zAttributeManager::zAttributeManager(const zAttributeManager& theOther)
    : cObject(theOther), myLabel(theOther.myLabel), myAttributeID(theOther.myAttributeID),
      myWidgetManager(theOther.myWidgetManager->Clone())
{
}

zAttributeManager& zAttributeManager::operator=(const zAttributeManager& theOther)
{
    if (this != &theOther) {
        myLabel = theOther.myLabel;
        myAttributeID = theOther.myAttributeID;
        myWidgetManager = theOther.myWidgetManager->Clone();
    }
    return *this;
}

zAttributeManager::~zAttributeManager() = default;

void zAttributeManager::SetLabel(std::string_view theLabel)
{
    myLabel = theLabel.substr(0, kMaxLabel);
}

void zAttributeManager::SetWidgetManager(std::unique_ptr<zWidgetManager> theWidget)
{
    // Null is ignored so that there is always a widget manager; otherwise the old one is
    // destroyed, and references taken from GetWidgetManager dangle.
    if (theWidget)
        myWidgetManager = std::move(theWidget);
}

std::string zAttributeManager::GetAttributePart() const
{
    return std::to_string(myAttributeID) + " ";
}

void zAttributeManager::Write(zLinearizer& theLinearizer) const
{
    theLinearizer.WriteString(myLabel.View());
    theLinearizer.WriteUShort(myAttributeID);
    // The kind goes ahead of the widget's own part, since Read needs it to choose what reads that
    // part.
    theLinearizer.WriteUShort(myWidgetManager->GetKindControlID());
    myWidgetManager->Write(theLinearizer);
}

void zAttributeManager::Read(zDecompressor& theSource)
{
    cDynString theLabel;
    theSource.ReadString(theLabel);
    SetLabel(theLabel.View());
    myAttributeID = theSource.ReadUShort();
    const uint16_t theKind = theSource.ReadUShort();
    std::unique_ptr<zWidgetManager> theWidget = zWidgetManager::Read(theKind, theSource);
    // The label and id are already overwritten at this point, while the old widget manager is
    // still in place.
    if (!theWidget)
        zDecompressor::RaiseMalformed("widget kind " + std::to_string(theKind) + " of a search attribute");
    myWidgetManager = std::move(theWidget);
}

std::unique_ptr<cObject> ListOfzAttributeManager::ReadElement(zDecompressor& theSource)
{
    auto theManager = std::make_unique<zAttributeManager>();
    theManager->Read(theSource);
    return theManager;
}

void ListOfzAttributeManager::WriteElement(zLinearizer& theTarget, const cObject& theElement) const
{
    // The unchecked cast relies on the list holding zAttributeManager elements only.
    static_cast<const zAttributeManager&>(theElement).Write(theTarget);
}

void zAidRecord::Write(zLinearizer& theLinearizer) const
{
    theLinearizer.WriteString(myName.View());
    theLinearizer.WriteUShort(myAttributeID);
}

void zAidRecord::Read(zDecompressor& theSource)
{
    theSource.ReadString(myName);
    myAttributeID = theSource.ReadUShort();
}
