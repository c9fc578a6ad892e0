#pragma once
// zVWZMeta (type 389, ZMETA): the viewer of one picture, a metafile element of a document body,
// shown in a zMetaFile pane and sized to the picture. The document is the item the design names
// (ZOIDPROP), fetched first when it is not in the store, or else the item shown; the element is
// the one ELEMENTID names, else the flow ELEMENTNAME names, else the body's root. A picture can be
// pasted from the clipboard ("zMetafile") into an editable document.
//
// A viewer opens a document's body at most once, and closes it when it goes.

#include "items/oid.h"
#include "viewers/view.h"

#include <cstdint>
#include <memory>

class zDocumentSecondary;
class zElementReader;
class zMetafileElement;

class zVWZMeta : public zVWView {
    OV_CLASS(zVWZMeta, zVWView)

    static constexpr uint16_t kViewerType = 389;
    static constexpr uint16_t kELEMENTID = 305, kELEMENTNAME = 345, kZOIDPROP = 352;
    static constexpr uint16_t kCmdPaste = 515, kCmdRebuild = 8622;
    // "The item could not be retrieved from the service."
    static constexpr uint16_t kNotRetrievedNotice = 13400;
    // The size of the viewer without a picture.
    static constexpr int32_t kDefaultSide = 100;

    using zVWView::zVWView;
    ~zVWZMeta() override;

    static void RegisterClass();

    void ConstructPane() override;
    void Update() override;
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;
    bool IsShownSelected() const override { return IsSelected(); }
    bool IsValid() const override;
    // Pastes the clipboard's picture into the viewer's element (a new one when it has none, or
    // when the element of its id is not a picture). 1 when pasted.
    int PasteMetafile();

    uint16_t GetElementID() const { return myElementID; }
    const zOID& GetDocument() const { return myDocument; }
    bool HasPicture() const { return myReader != nullptr; }

private:
    // The document's id, its body opened and loaded when the design names it; the null id while
    // it is fetched, or when it lacks the picture's content.
    zOID FindDocument();
    static zDocumentSecondary* GetBody(const zOID& theDocument);
    // The body of a document the design names: opened once for the viewer.
    bool HoldBody(const zOID& theDocument);
    void ReleaseBody();
    void LoadPicture(zMetafileElement& theElement);
    void MakePlaceholderPane();
    // False when the waiter's answer refuses the document (reported unless the line just went).
    bool CheckWaiterAnswer(cObject* theWaiter);
    void ShowArrivedPicture();

    std::unique_ptr<zElementReader> myReader;
    uint16_t myElementID = 0;
    zOID myDocument;
    zOID myHeldBody;   // the document whose body this viewer opened; null when none
};
