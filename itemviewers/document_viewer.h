#pragma once
// zVWDocument: the whole-item viewer of documents (type 406). Before its tree is built it opens the
// document's body, which the element viewers below it read, and keeps it open while it lives; it
// refuses a second editable view of a document that another window shows, resolves links through
// the body's link elements and handles the document commands: attach files, show the attached
// files, and remove the document from the folder it is browsed in.

#include "viewers/item_viewer.h"

#include <cstdint>
#include <memory>

class zDocumentSecondary;

class zVWDocument : public zVWItem {
    OV_CLASS(zVWDocument, zVWItem)

    static constexpr uint16_t kViewerType = 406;
    static constexpr uint16_t kCmdAttach = 8462, kCmdRemove = 8653, kCmdAttachments = 8628;
    static constexpr uint16_t kDoubleOpenNotice = 13411, kUnsupportedNotice = 13150;
    // The viewer holds the body open.
    static constexpr uint32_t kHoldsBody = 0x40000;

    // Throws 13411 when the viewer is editable and another window shows the same document.
    zVWDocument(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement, uint16_t* theIndex,
                uint16_t theViewerType, const zInspectParameters& theRecord);
    ~zVWDocument() override;

    static void RegisterClass();

    // Opens the body (setting the body-in-use flag of an editable viewer first) and loads its
    // elements, then builds the tree; 13397 when the body is not in the store or unreadable.
    void Build() override;
    // The body is let go once the document holds all its content; the rebuild opens it again.
    void MarkDirty() override;
    int QueryCommand(uint16_t theCommand) override;
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    // Through the body's link element that the element names by ELEMENTID or ELEMENTNAME; else
    // the item viewer's answer.
    std::unique_ptr<zOID> GetLinkzOID(const zBDElem& theElement) override;

    zDocumentSecondary* GetBody() const { return myBody; }

    // The factory of Viewer, this class or one built on it.
    template <class Viewer>
    static std::unique_ptr<zVWView> CreateAs(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                             const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType,
                                             zInspectParameters* theRecord)
    {
        zInspectParameters empty;
        auto viewer = std::make_unique<Viewer>(theEnclosure, theSupervisor, theElement, theIndex, theViewerType,
                                               theRecord ? *theRecord : empty);
        return FinishCreate(std::move(viewer), theRecord, theIndex);
    }

private:
    // Whether another window's tree shows this document in a document viewer.
    bool IsShownElsewhere();
    void CloseBody();
    int Remove();

    zDocumentSecondary* myBody = nullptr;   // not owned: opened for this viewer while kHoldsBody
};

// The infobase, highlights and article viewers are document viewers under their own names and
// types, so that designs and the command dictionary can name them.
class zVWInfobase : public zVWDocument {
    OV_CLASS(zVWInfobase, zVWDocument)
    static constexpr uint16_t kViewerType = 404;
    using zVWDocument::zVWDocument;
};

class zVWHilits : public zVWDocument {
    OV_CLASS(zVWHilits, zVWDocument)
    static constexpr uint16_t kViewerType = 402;
    using zVWDocument::zVWDocument;
};

class zVWArticle : public zVWInfobase {
    OV_CLASS(zVWArticle, zVWInfobase)
    static constexpr uint16_t kViewerType = 400;
    using zVWInfobase::zVWInfobase;
};
