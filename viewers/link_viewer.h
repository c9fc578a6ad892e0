#pragma once
// zVWLink: the base of every link viewer (viewer type 456). A link viewer shows a reference to
// another item as an icon and a name, in a zLinkPane; it lays the two out from the design
// (NAMEPOS, DISTICONTONAME, NAMEWIDTHINPIX), chooses the icon from the state of the target, puts
// the link on the clipboard ("zLinks") and takes it back, and opens the target. The concrete
// viewers (a link element of a body, a link attribute, a channel button) keep the link's fields;
// link commands are registered at type 456 whatever the concrete viewer's own type.

#include "platform/core/dyn_string.h"
#include "viewers/view.h"

#include <cstdint>
#include <memory>
#include <string_view>

class zLinkPane;

class zVWLink : public zVWView {
    OV_CLASS(zVWLink, zVWView)

    static constexpr uint16_t kViewerType = 456;
    static constexpr uint16_t ID_CMD_OPEN = 257, ID_CMD_CUT = 513, ID_CMD_COPY = 514, ID_CMD_PASTE = 515,
                              ID_CMD_DELETE = 516, ID_CMD_CONNECTED = 9027, ID_CMD_DISCONNECTED = 9028;
    // Icons: the default (a document), the folder icon that 8610 stands for, the read marks.
    static constexpr uint16_t kDefaultIcon = 11379, kOldFolderIcon = 8610, kFolderIcon = 11386, kUnreadMark = 196,
                              kUnreadChildrenMark = 197;
    // The state offsets of an icon's family.
    static constexpr uint16_t kOutOfReach = 48, kSubscribed = 97, kSubscribedOutOfReach = 145;
    // The text font's default family; the link pane and the layout measure with it.
    static constexpr uint16_t kLinkFontFamily = 1047;
    // The display text holds at most this many characters of the link text.
    static constexpr uint32_t kDisplayTextCapacity = 64;
    static constexpr const char* kClearedText = "(NULL)";

    zVWLink(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement, uint16_t* theIndex,
            uint16_t theViewerType);
    ~zVWLink() override;

    // "zVWLink" under type 456, without a factory.
    static void RegisterClass();

    // -- the link's fields, kept by the concrete viewers
    virtual const zOID* GetTargetzOID() const = 0;
    virtual int16_t GetTargetSurcharge() const { return 0; }
    virtual uint16_t GetTargetIconID() const = 0;
    virtual cDynString GetLinkText() const = 0;
    // The named style whose properties the link prefers to its element's; 0 for none.
    virtual uint16_t GetStyleNumber() const { return 0; }
    virtual void SetTargetzOID(const zOID& theTarget) = 0;
    virtual void SetTargetSurcharge(int16_t) {}
    virtual void SetTargetIconID(uint16_t theIcon) = 0;
    virtual void SetLinkText(std::string_view theText) = 0;
    virtual uint16_t GetExtraValue() const { return 0; }
    virtual void SetExtraValue(uint16_t) {}

    // Copy (514 at type 456): the query answers the copy permission of the target; performing puts
    // the link on the clipboard.
    virtual uint16_t DoCopy(cObject* theArgument, uint16_t theCommand, uint16_t theQuery, uint16_t* theOut);
    // Chooses the icon for the target's state and loads it into the pane when it changed; the
    // outputs get the icon's size, its width with mark bitmap 1's.
    virtual void LoadBitmap(int32_t* theWidth = nullptr, int32_t* theHeight = nullptr);
    // Loads the icon again and repaints; answers whether the pane held one.
    virtual bool RefreshBitmap();

    // -- the viewer
    // Builds the pane (once) in the enclosing pane and takes the text font.
    void BuildPane();
    zLinkPane* GetLinkPane() const;
    // The layout of icon and name.
    void Update() override;
    int16_t GetBaseLine() const;
    std::unique_ptr<cObject> NewItemCommandTarget() override;
    bool GetValueForKey(zBDKey theKey, uint16_t theAttribute, zAttributeValue& theValue) override;
    uint16_t HandleOwnCommand(uint16_t theCommand, cObject* theArgument, uint16_t thePhase, uint16_t* theOut) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;
    void Select() override;
    bool IsValid() const override;
    // Opens the target in a window of its own (or brings its window to the top).
    void OpenTarget();

    // The target is in the store with its state (replicate flag 0x40).
    bool IsTargetAvailable() const;
    // The target's read mark: 0 read, 1 unread, 2 unread children; 0 when not in the store.
    uint16_t GetTargetMarkState() const;
    // NAMEPOS (own lookup, the named style first), NTOR_DONTCARE when absent.
    uint16_t GetNamePosition();
    // The link text, at most kDisplayTextCapacity characters, fitted into theRect's width.
    void FitDisplayText(const cRect& theRect);
    const cDynString& GetDisplayText() const { return myDisplayText; }

private:
    // The link as one link element on the clipboard in "zLinks".
    void CopyToClipboard(const zOID& theTarget);
    // A surrogate for a target that is not in the store.
    void EnsureSurrogate();
    // Takes the link of the first element of a "zLinks" collection on the clipboard.
    bool PasteFromClipboard();
    void ClearLink();
    // The icon's resource id for the target's state, and the state offset it got.
    struct IconChoice {
        uint16_t myId;
        uint16_t myOffset;
    };
    IconChoice ChooseIcon();

    cDynString myDisplayText;
    int16_t myBaseLine = 0;
};
