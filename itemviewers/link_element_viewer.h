#pragma once
// zVWLinkDocElem: the viewer (type 380, LINK) of a link kept as a link element of a document's
// body, which the design names by ELEMENTID or ELEMENTNAME, or which a text holds as an object.
// It reads the link's target, icon, surcharge and text from the element and writes them back when
// the tree saves; beside the icon it shows the surcharge mark; an editable one offers the named
// styles of links in Text > Styles while selected. The rest (icon and name, opening the target,
// the clipboard) is the link base's.

#include "viewers/link_viewer.h"

#include <cstdint>
#include <memory>

class zDocumentSecondary;
class zLinkElement;

class zVWLinkDocElem : public zVWLink {
    OV_CLASS(zVWLinkDocElem, zVWLink)

    static constexpr uint16_t kViewerType = 380;
    static constexpr uint16_t kELEMENTID = 305, kELEMENTNAME = 345;
    // The surcharge marks: a charge, a charge for a target already in the Inbox, free.
    static constexpr uint16_t kSurchargeMark = 205, kSurchargeHeldMark = 206, kFreeMark = 207;
    // The editorial-mode switch, sent before the mode flag changes.
    static constexpr uint16_t ID_CMD_TOGGLE_STYLE_MENU = 8536;

    using zVWLink::zVWLink;
    ~zVWLinkDocElem() override;

    static void RegisterClass();
    // A link element viewer for an element that names its link element; a link attribute viewer
    // for one that gives its link by an id; a placeholder for an invisible one.
    static std::unique_ptr<zVWView> Create(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                           const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType,
                                           zInspectParameters* theParameters);

    void ConstructPane() override;
    // A changed viewer writes its link into its element.
    int SaveToItem() override;

    const zOID* GetTargetzOID() const override { return &myTarget; }
    int16_t GetTargetSurcharge() const override { return mySurcharge; }
    uint16_t GetTargetIconID() const override { return myIconID; }
    cDynString GetLinkText() const override { return myText; }
    uint16_t GetStyleNumber() const override;
    void SetTargetzOID(const zOID& theTarget) override { myTarget = theTarget; }
    void SetTargetSurcharge(int16_t theSurcharge) override { mySurcharge = theSurcharge; }
    void SetTargetIconID(uint16_t theIcon) override { myIconID = theIcon; }
    void SetLinkText(std::string_view theText) override { myText = cDynString(theText); }
    uint16_t GetExtraValue() const override { return myExtra; }
    void SetExtraValue(uint16_t theValue) override { myExtra = theValue; }

    // The link base's icon, then the surcharge mark; its width counts in theWidth.
    void LoadBitmap(int32_t* theWidth = nullptr, int32_t* theHeight = nullptr) override;
    // The surcharge mark's resource id for the link as it stands; 0 for none.
    uint16_t ChooseSurchargeMark() const;

    void Select() override;
    void Deselect() override;

    // Handlers of the command dictionary: the editorial-mode switch and the named styles.
    uint16_t ToggleStyleMenuCommand(cObject* theArgument, uint16_t theCommand, uint16_t theQuery, uint16_t* theOut);
    uint16_t NamedStyleCommand(cObject* theArgument, uint16_t theCommand, uint16_t theQuery, uint16_t* theOut);

private:
    // The body the item viewer holds open; null when the item has none.
    zDocumentSecondary* GetBody() const;
    // The link element the design names (by the id this viewer made, when it made one); null when
    // none.
    zLinkElement* FindLinkElement() const;
    // The element for ELEMENTID 0: the body's root when that is a link; else, in an editable
    // viewer, a new link element that becomes the root.
    zLinkElement* TakeRootLink(zDocumentSecondary& theBody);

    zOID myTarget;
    int16_t mySurcharge = 0;
    uint16_t myIconID = 0;
    cDynString myText;
    uint16_t myExtra = 0;
    // The id of the element this viewer made or took for ELEMENTID 0; 0 until then.
    uint16_t myMadeID = 0;
};
