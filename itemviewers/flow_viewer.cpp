/*
 * Shows one flow of a document's body as a galley whose subviewers follow the body's elements.
 * BuildSubviewers locks the body, settles which element is the flow and has a viewer added for a
 * text element, or for each child of an aggregate. Each such viewer needs a design element to
 * refer to, so one is made up for it and kept in myFlowElements. The panes differ from the plain
 * galley's only in how they paint their background.
 */
#include "itemviewers/flow_viewer.h"

#include "bookdesign/bd_elem.h"
#include "bookdesign/bd_exceptions.h"
#include "bookdesign/consistency.h"
#include "documents/aggregate_element.h"
#include "documents/document_secondary.h"
#include "documents/text_element.h"
#include "items/item_locker.h"
#include "platform/ui/device_context.h"
#include "text/plain_text_viewer.h"
#include "viewers/viewer_factory.h"

namespace {

constexpr const char* kSource = "flow_viewer.cpp";
constexpr uint16_t kELEMENTID = 305, kELEMENTNAME = 345;
constexpr uint16_t kBodyPart = 1;

// Both flow panes paint their whole area with their background and let nothing else erase it.
template <class Base>
class zFlowPaneOf : public Base {
public:
    using Base::Base;
    // The base class still runs, but its answer is replaced by 1, which reports the background as
    // erased.
    int EraseBackground(cDeviceContext& theDC) override
    {
        Base::EraseBackground(theDC);
        return 1;
    }
    void Draw(cDeviceContext& theDC, const cRect& theUpdateRect) override
    {
        // The fill covers the full client size and not just the update rectangle, and it comes
        // before the base class draws, or it would paint over the content.
        const cRect client = this->GetClientRect();
        theDC.FillRect(cRect(0, 0, client.GetWidth(), client.GetHeight()), this->GetBackgroundBrush());
        Base::Draw(theDC, theUpdateRect);
    }
};

}   // namespace

zVWFlow::~zVWFlow()
{
    // The element list belongs to this class and is destroyed before the base class destructor
    // runs. Subviewers left for the base class to destroy would by then refer to freed elements.
    DestroySubviewers();
}

void zVWFlow::RegisterClass()
{
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWFlow", kViewerType, &CreateViewer<zVWFlow>, zViewClassNode::Collection, 0, 0);
}

std::unique_ptr<cPane> zVWFlow::CreatePane(cView* theEnclosure, const cPaneGeometry& theGeometry)
{
    return std::make_unique<zFlowPaneOf<zGalleyPane>>(theEnclosure, *this, theGeometry);
}

cPanorama* zVWFlow::CreatePanorama(cScrollerPane& theFrame)
{
    return new zFlowPaneOf<zGalleyPanorama>(theFrame, *this);   // a child of the frame
}

const zBDElem& zVWFlow::NewFlowElement(uint16_t theViewerType, uint16_t theElementID)
{
    // Below a flow at level 3 the new element gets level 4; a flow without a design element counts
    // as level 1 and gives 2. The list holds pointers, so a reference handed out earlier stays
    // valid when the list grows.
    auto element = std::make_unique<zBDElem>(theViewerType, uint8_t(GetElement() ? GetElement()->GetLevel() + 1 : 2));
    element->SetUShort(zBDKey(kELEMENTID), theElementID);
    myFlowElements.push_back(std::move(element));
    return *myFlowElements.back();
}

void zVWFlow::AddElementViewer(uint16_t theViewerType, uint16_t theElementID)
{
    if (!zInspectorRegistry::HasFactory(theViewerType))
        return;
    int16_t kind = 0;
    zViewerFactory factory = zInspectorRegistry::FindCtor(theViewerType, kind);
    // Viewers of whole items, such as the document viewers, are refused: a flow can hold only
    // element and collection viewers.
    if (!factory || (kind != zViewClassNode::OneElement && kind != zViewClassNode::Collection))
        return;
    const zBDElem* element = nullptr;
    try {
        element = &NewFlowElement(theViewerType, theElementID);
    } catch (const xBDGeneral&) {
        // An element that cannot be made costs only its own viewer; the remaining children are
        // still shown.
        return;
    }
    // A local index keeps the factory from moving the caller's place in the design, since this
    // element is not part of it. A factory that answers null adds nothing.
    uint16_t index = 0;
    if (std::unique_ptr<zVWView> viewer = factory(this, this, element, &index, theViewerType, nullptr))
        AddSubviewer(std::move(viewer));
}

void zVWFlow::AddChildViewers(zDocumentSecondary& theBody, const zElement& theAggregate)
{
    for (uint16_t at = 0; at < theAggregate.GetChildCount(); ++at) {
        const uint16_t id = theAggregate.GetChild(at);
        const zElement* child = theBody.FindElement(id);
        // A child id that the body cannot resolve is passed over, and the later children keep
        // their order.
        if (!child)
            continue;
        // A text element's own type has no viewer of its own: its text is shown as plain text.
        const uint16_t type = child->GetClassID() == zTextElement::kClassID ? zVWPlainText::kViewerType
                                                                             : child->GetDefaultViewerType();
        AddElementViewer(type, id);
    }
}

void zVWFlow::BuildSubviewers(uint8_t theLevel, uint16_t*)
{
    // The pane must exist before the subviewers are made. The level must be above 1.
    BD_CHECK(IsState(VW_PANE_CONSTRUCTED_STATE), kSource);
    BD_CHECK(theLevel > 1, kSource);
    SetState(VW_BUILDING_SUBVIEWERS_STATE, true);
    try {
        // The lock is held through the whole build, because the body and the elements found in it
        // are used by plain pointer and reference. If the body cannot be locked, the flow stays
        // without subviewers.
        zItemLocker locker(GetItemzOID(), kBodyPart);
        if (auto* body = locker.GetPtrAs<zDocumentSecondary>()) {
            uint32_t id = 0;
            if (GetULong(zBDKey(kELEMENTID), id)) {
                std::unique_ptr<cDynString> name;
                if (GetString(zBDKey(kELEMENTNAME), name) && name)
                    id = zDocumentSecondary::LookupFlowName(name->View());
            }
            // Without a given element the body's root is the flow.
            if (id == 0)
                id = body->GetRootElement();
            if (id == 0) {
                auto* root = zElement::CreateIn<zAggregateElement>(*body);
                // A new aggregate is made the root before its text element is added, so the next
                // build finds it through GetRootElement and does not make another one.
                body->SetRootElement(root->GetElementID());
                root->AddChild(zElement::CreateIn<zTextElement>(*body)->GetElementID());
                AddChildViewers(*body, *root);
            } else if (const zElement* flow = body->FindElement(uint16_t(id))) {
                // A saved body keeps its flow as an aggregate root: its children are shown as a
                // new one's are, or the reopened document would be blank.
                if (flow->GetClassID() == zTextElement::kClassID)
                    AddElementViewer(zVWPlainText::kViewerType, uint16_t(id));
                else if (flow->GetClassID() == zAggregateElement::kClassID)
                    AddChildViewers(*body, *flow);
            }
        }
    } catch (...) {
        // The building state is taken back on failure as well, or the viewer would go on counting
        // as under construction.
        SetState(VW_BUILDING_SUBVIEWERS_STATE, false);
        throw;
    }
    SetState(VW_BUILDING_SUBVIEWERS_STATE, false);
}
