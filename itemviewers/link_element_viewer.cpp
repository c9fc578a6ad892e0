/*
 * Shows a link stored as an element of a document body, keeping a working copy of it in the
 * viewer. ConstructPane finds or makes the element and copies its values into the members, the
 * setters change only those members, and SaveToItem looks the element up again and copies them
 * back. The style is the exception: it lives in the element alone, and a style command writes it
 * there at once. Create may return a different viewer class, depending on what the design element
 * names.
 */
#include "itemviewers/link_element_viewer.h"

#include "bookdesign/bd_elem.h"
#include "documents/document_secondary.h"
#include "documents/link_element.h"
#include "bookdesign/edit_init.h"
#include "bookdesign/named_styles_table.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "itemviewers/link_attribute_viewer.h"
#include "platform/ui/bitmap.h"
#include "text/named_style_commands.h"
#include "viewers/link_pane.h"
#include "viewers/shared_bitmaps.h"
#include "viewers/viewer_factory.h"

namespace {

constexpr uint16_t kTITLE = 294;
constexpr uint16_t kBodyPart = 1;

}   // namespace

// The state is cleared in this destructor, while the members still exist and virtual calls still
// reach this class's overrides.
zVWLinkDocElem::~zVWLinkDocElem()
{
    SetState(VW_PANE_CONSTRUCTED_STATE, false);
}

void zVWLinkDocElem::RegisterClass()
{
    // Repeated calls do nothing, so the viewer type and its command method are registered once.
    static bool theIsRegistered = false;
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("zVWLinkDocElem", kViewerType, &Create, zViewClassNode::OneElement,
                                 zVWLink::kViewerType, 1);
    zCommandDict::RegisterMethod(ID_CMD_TOGGLE_STYLE_MENU, &zVWLinkDocElem::ToggleStyleMenuCommand, kViewerType, 1, 1);
}

std::unique_ptr<zVWView> zVWLinkDocElem::Create(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                                const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType,
                                                zInspectParameters*)
{
    // The presence of either key decides, not its value: ELEMENTID 0 still names an element and
    // means the link at the body's root.
    const bool namesElement = theElement && (theElement->FindKeyValue(zBDKey(kELEMENTID))
                                             || theElement->FindKeyValue(zBDKey(kELEMENTNAME)));
    std::unique_ptr<zVWView> viewer;
    // The null test comes first because the visibility test dereferences the element. A missing
    // element gets the same placeholder as an invisible one.
    if (!theElement || !IsElementVisible(theEnclosure, *theElement))
        viewer = std::make_unique<zVWDummy>(theEnclosure, theSupervisor, theElement, theIndex, theViewerType);
    else if (namesElement)
        viewer = std::make_unique<zVWLinkDocElem>(theEnclosure, theSupervisor, theElement, theIndex, theViewerType);
    else
        viewer = std::make_unique<zVWLinkAttrib>(theEnclosure, theSupervisor, theElement, theIndex, theViewerType);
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
    // The style number is read from the element on each call, so without an element it is 0.
    const zLinkElement* element = FindLinkElement();
    return element ? element->GetAuxWord() : 0;
}

zLinkElement* zVWLinkDocElem::FindLinkElement() const
{
    zDocumentSecondary* body = GetBody();
    if (!body)
        return nullptr;
    uint32_t id = 0;
    // ELEMENTID takes precedence over ELEMENTNAME. An id of 0 is replaced by myMadeID, which
    // TakeRootLink sets during construction; before that the lookup gives null. For example, if
    // the root link got id 12, ELEMENTID 0 finds element 12 from then on. An element of another
    // type also gives null.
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
        // The id is remembered for an existing root too, since FindLinkElement needs it when
        // saving.
        myMadeID = root->GetElementID();
        return root;
    }
    if (!IsEditable())
        return nullptr;
    zLinkElement* made = zElement::CreateIn<zLinkElement>(theBody, 0);
    // The element was created with id 0, so its actual id is read back. Making it the root lets
    // the next construction find it through the cast above and not make a second one.
    myMadeID = made->GetElementID();
    theBody.SetRootElement(myMadeID);
    return made;
}

void zVWLinkDocElem::ConstructPane()
{
    // The element is resolved first, a new one is then filled from the viewer's members, and every
    // element found or made is read back into them. With no body or no element, the members keep
    // the values they had.
    zLinkElement* element = nullptr;
    bool isNew = false;
    if (zDocumentSecondary* body = GetBody()) {
        uint32_t id = 0;
        if (GetULong(zBDKey(kELEMENTID), id)) {
            if (id == 0) {
                // This must be asked before TakeRootLink, which may itself make a root link; asked
                // afterwards, a new element would look like an old one and would not be filled in.
                const bool hadRoot = dynamic_cast<zLinkElement*>(body->FindElement(body->GetRootElement())) != nullptr;
                element = TakeRootLink(*body);
                isNew = element && !hadRoot;
            } else {
                element = dynamic_cast<zLinkElement*>(body->FindElement(uint16_t(id)));
                // An element is made only when the id is unused. If the id belongs to an element
                // of another type, the cast gives null but the second lookup does not, so that
                // element is left alone.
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
        // The members go in first because the block below copies the element back over them; only
        // the text starts from a fixed value. The change flag makes the next save write the link.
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
    // A title in the design replaces the element's text, so it has to be applied after the element
    // is read and before the pane is built.
    if (GetString(zBDKey(kTITLE), title) && title)
        myText = *title;
    BuildPane();
}

int zVWLinkDocElem::SaveToItem()
{
    if (!IsChanged())
        return 1;
    // The change flag is cleared only when an element was there to write to. The result is 1
    // either way.
    if (zLinkElement* element = FindLinkElement()) {
        element->SetTargetzOID(myTarget);
        element->SetTargetIconID(myIconID);
        element->SetTargetSurcharge(mySurcharge);
        element->SetLinkText(myText.View());
        SetChanged(false);
    }
    return 1;
}

uint16_t zVWLinkDocElem::ChooseSurchargeMark() const
{
    // A surcharge of -1 marks the target as free, while 0 and other negative values give no mark.
    // A surcharge of 3, say, gives mark 206 if the Inbox has the target as a child, else 205. The
    // Inbox is opened only for positive values, and if it can't be read as a folder the plain
    // charge mark is used.
    if (mySurcharge == -1)
        return kFreeMark;
    if (mySurcharge <= 0)
        return 0;
    zItemLocker inbox(kInboxFolderzOID);
    const auto* folder = inbox.GetPtrAs<zFolder>();
    return folder && folder->HasChild(myTarget) ? kSurchargeHeldMark : kSurchargeMark;
}

void zVWLinkDocElem::LoadBitmap(int32_t* theWidth, int32_t* theHeight)
{
    // The base loads first, so the mark's width is added to the width it reported: an icon of 32
    // with a mark of 10 gives 42. Without a pane or a mark the base's result stands, and the
    // height is not changed here.
    zVWLink::LoadBitmap(theWidth, theHeight);
    zLinkPane* pane = GetLinkPane();
    const uint16_t markId = ChooseSurchargeMark();
    if (!pane || markId == 0)
        return;
    const cBitmap* mark = GetSharedViewerBitmap(markId);
    pane->SetSurchargeMark(mark);
    if (theWidth && mark)
        *theWidth += mark->GetWidth();
}

void zVWLinkDocElem::Select()
{
    zVWLink::Select();
    // The style handler is in the menu only while an editable link is selected; Deselect takes it
    // out under the same test.
    if (IsEditable())
        NamedStyleMenuAdd(kViewerType,
                          static_cast<zCommandHandlerValue::MethodHandler>(&zVWLinkDocElem::NamedStyleCommand));
}

void zVWLinkDocElem::Deselect()
{
    zVWView::Deselect();
    if (IsEditable())
        NamedStyleMenuRemove(kViewerType);
}

uint16_t zVWLinkDocElem::ToggleStyleMenuCommand(cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    // A query value of 1 asks only whether the command is available, so it must not touch the
    // menu.
    if (theQuery == 1) {
        if (theOut)
            *theOut = 1;
        return 1;
    }
    // Sent as editorial mode switches, once the switch is made: on now means it has just gone on.
    if (zEditInit::GetEditorialModeFlag())
        NamedStyleMenuAdd(kViewerType,
                          static_cast<zCommandHandlerValue::MethodHandler>(&zVWLinkDocElem::NamedStyleCommand));
    else
        NamedStyleMenuRemove(kViewerType);
    return 1;
}

uint16_t zVWLinkDocElem::NamedStyleCommand(cObject*, uint16_t theCommand, uint16_t theQuery, uint16_t* theOut)
{
    // Other commands are declined with kNoHandler and not reported as handled.
    if (!IsNamedStyleCommand(theCommand))
        return zCommandDict::kNoHandler;
    const uint16_t number = NamedStyleIDFromCommand(theCommand);
    if (theQuery == 1) {
        // The style is offered only when the viewer is editable and the number names a known
        // style. The return value says the query was answered; theOut carries the answer.
        if (theOut)
            *theOut = IsEditable() && FindStyle(number) ? 1 : 0;
        return 1;
    }
    if (zLinkElement* element = FindLinkElement()) {
        // The number goes straight into the element because SaveToItem does not write it. The
        // element is flagged as changed separately from the viewer.
        element->SetAuxWord(number);
        element->SetFlag(zElement::kChanged, true);
    }
    SetStyle(number);
    SetChanged(true);
    // The bitmap is refreshed last, once the new style is set.
    RefreshBitmap();
    return 1;
}
