#include "itemviewers/link_element_viewer.h"

#include "bookdesign/bd_elem.h"
#include "documents/document_secondary.h"
#include "documents/link_element.h"
#include "items/item_locker.h"
#include "viewers/viewer_factory.h"

namespace {

constexpr uint16_t kTITLE = 294;
constexpr uint16_t kBodyPart = 1;

}   // namespace

zVWLinkDocElem::~zVWLinkDocElem()
{
    SetState(VW_PANE_CONSTRUCTED_STATE, false);
}

void zVWLinkDocElem::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWLinkDocElem", kViewerType, &Create, zViewClassNode::OneElement,
                                 zVWLink::kViewerType, 1);
}

std::unique_ptr<zVWView> zVWLinkDocElem::Create(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                                const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType,
                                                zInspectParameters*)
{
    const bool namesElement = theElement && (theElement->FindKeyValue(zBDKey(kELEMENTID))
                                             || theElement->FindKeyValue(zBDKey(kELEMENTNAME)));
    std::unique_ptr<zVWView> viewer;
    if (theElement && IsElementVisible(theEnclosure, *theElement) && namesElement)
        viewer = std::make_unique<zVWLinkDocElem>(theEnclosure, theSupervisor, theElement, theIndex, theViewerType);
    else
        viewer = std::make_unique<zVWDummy>(theEnclosure, theSupervisor, theElement, theIndex, theViewerType);
    return FinishViewerBuild(std::move(viewer));
}

zDocumentSecondary* zVWLinkDocElem::GetBody() const
{
    // The enclosing document viewer keeps the body open and resident while the tree lives.
    zItemLocker locker(GetItemzOID(), kBodyPart);
    return locker.GetPtrAs<zDocumentSecondary>();
}

uint16_t zVWLinkDocElem::GetStyleNumber() const
{
    const zLinkElement* element = FindLinkElement();
    return element ? element->GetAuxWord() : 0;
}

zLinkElement* zVWLinkDocElem::FindLinkElement() const
{
    zDocumentSecondary* body = GetBody();
    if (!body)
        return nullptr;
    uint32_t id = 0;
    if (const_cast<zVWLinkDocElem*>(this)->GetULong(zBDKey(kELEMENTID), id)) {
        const uint16_t wanted = id != 0 ? uint16_t(id) : myMadeID;
        return wanted ? dynamic_cast<zLinkElement*>(body->FindElement(wanted)) : nullptr;
    }
    std::unique_ptr<cDynString> name;
    if (const_cast<zVWLinkDocElem*>(this)->GetString(zBDKey(kELEMENTNAME), name) && name)
        return dynamic_cast<zLinkElement*>(body->FindFlowElement(name->View()));
    return nullptr;
}

zLinkElement* zVWLinkDocElem::TakeRootLink(zDocumentSecondary& theBody)
{
    // Each open of a read-only view made another "(NULL)" link before: only an editable viewer
    // makes one, only when the body has no link at its root, and it remembers which it made.
    if (auto* root = dynamic_cast<zLinkElement*>(theBody.FindElement(theBody.GetRootElement()))) {
        myMadeID = root->GetElementID();
        return root;
    }
    if (!IsEditable())
        return nullptr;
    zLinkElement* made = zElement::CreateIn<zLinkElement>(theBody, 0);
    myMadeID = made->GetElementID();
    theBody.SetRootElement(myMadeID);
    return made;
}

void zVWLinkDocElem::ConstructPane()
{
    zLinkElement* element = nullptr;
    bool isNew = false;
    if (zDocumentSecondary* body = GetBody()) {
        uint32_t id = 0;
        if (GetULong(zBDKey(kELEMENTID), id)) {
            if (id == 0) {
                const bool hadRoot = dynamic_cast<zLinkElement*>(body->FindElement(body->GetRootElement())) != nullptr;
                element = TakeRootLink(*body);
                isNew = element && !hadRoot;
            } else {
                element = dynamic_cast<zLinkElement*>(body->FindElement(uint16_t(id)));
                if (!element && !body->FindElement(uint16_t(id))) {
                    element = zElement::CreateIn<zLinkElement>(*body, uint16_t(id));
                    isNew = true;
                }
            }
        } else {
            element = FindLinkElement();
        }
    }
    if (element && isNew) {
        element->SetTargetzOID(myTarget);
        element->SetTargetIconID(myIconID);
        element->SetTargetSurcharge(mySurcharge);
        element->SetLinkText(kClearedText);
        SetChanged(true);
    }
    if (element) {
        myTarget = *element->GetTargetzOID();
        mySurcharge = element->GetTargetSurcharge();
        SetTargetIconID(element->GetTargetIconID());
        myText = *element->GetLinkText();
    }
    std::unique_ptr<cDynString> title;
    if (GetString(zBDKey(kTITLE), title) && title)
        myText = *title;
    BuildPane();
}

int zVWLinkDocElem::SaveToItem()
{
    if (!IsChanged())
        return 1;
    if (zLinkElement* element = FindLinkElement()) {
        element->SetTargetzOID(myTarget);
        element->SetTargetIconID(myIconID);
        element->SetTargetSurcharge(mySurcharge);
        element->SetLinkText(myText.View());
        SetChanged(false);
    }
    return 1;
}
