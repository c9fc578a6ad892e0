#pragma once
// The New Item dialog of editorial mode (template 9346 of the editor's resource module): the
// editor picks an item type of the data dictionary, a product of that type and one of the
// product's legal book designs, types a title, and Create clones the product's template item into
// the folder with that title, design and product. Each level's definitions are fetched from the
// service before their list is filled; a new choice starts the fetches again from its level, and
// the answer for an older choice is ignored. Create is enabled only while nothing is fetched and
// the product has a template.
//
// Failures are the New Item exceptions, each with its message code: the dialog reports them and,
// unless only a list stays empty, ends.

#include "items/oid.h"
#include "platform/frame/kes_general.h"
#include "platform/ui/dialog_box.h"

#include <cstdint>
#include <string>
#include <vector>

class zWaiter;
class zzKesApp;

class xNewItemDlg : public xKesGeneral {
    OV_CLASS(xNewItemDlg, xKesGeneral)
    explicit xNewItemDlg(uint16_t theCode) : xKesGeneral(theCode) {}
    // A message box captioned as the New Item dialog, with the text of the code.
    void Report() const override;
};
class xNewItemCreate : public xNewItemDlg {
    OV_CLASS(xNewItemCreate, xNewItemDlg)
    using xNewItemDlg::xNewItemDlg;
};
class xNewItemConstruct : public xNewItemDlg {
    OV_CLASS(xNewItemConstruct, xNewItemDlg)
    using xNewItemDlg::xNewItemDlg;
};
class xNewItemBadWaiter : public xNewItemDlg {
    OV_CLASS(xNewItemBadWaiter, xNewItemDlg)
    using xNewItemDlg::xNewItemDlg;
};
// A definition without the children it should have; with the flag 1 the dialog only reports it.
class xNewItemMissingInfo : public xNewItemDlg {
    OV_CLASS(xNewItemMissingInfo, xNewItemDlg)
    xNewItemMissingInfo(uint16_t theCode, uint16_t theFlag) : xNewItemDlg(theCode), myFlag(theFlag) {}
    uint16_t GetFlag() const { return myFlag; }

private:
    uint16_t myFlag;
};

class zNewItemToolDlgDir : public cDialogBox {
    OV_CLASS(zNewItemToolDlgDir, cDialogBox)

    static constexpr uint16_t kTemplate = 9346;
    enum Control : uint16_t { kTitleField = 9348, kTypeList = 9349, kProductList = 9350, kDesignList = 9351,
                              kCreate = 2, kCancel = 3 };
    enum Command : uint16_t { kRootArrived = 8420, kTypeArrived = 8421, kProductArrived = 8422 };
    static constexpr uint32_t kTitleLimit = 255;

    // Raises xNewItemConstruct (13217) for a null folder; asks for the data dictionary's root.
    zNewItemToolDlgDir(cBureaucrat* theOwner, const cWindowTemplate& theTemplate, const zOID& theFolder);
    ~zNewItemToolDlgDir() override;

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;

    const zOID& GetNewItem() const { return myNewItem; }
    bool IsBusy() const { return myIsBusy; }

private:
    // One list's definitions in their own order, their titles, and the chosen one (-1: none).
    struct Level {
        std::vector<zOID> myIDs;
        std::vector<std::string> myTitles;
        int32_t myPosition = -1;
        bool myExists = false;
        bool IsPositioned() const { return myExists && myPosition >= 0 && size_t(myPosition) < myIDs.size(); }
        zOID Current() const { return IsPositioned() ? myIDs[size_t(myPosition)] : kNullzOID; }
        void Clear() { *this = Level(); }
    };

    void OnSelectionChanged(uint16_t theList);
    void OnArrived(uint16_t theCommand, cObject* theArgument);
    void Fetch(const zOID& theDefinition, uint16_t theCommand);
    void FillTypesSafely();
    void FillProductsSafely();
    void FillDesignsSafely();
    void FillLevelSafely(void (zNewItemToolDlgDir::*theFill)());
    void FillTypes();
    void FillProducts();
    void FillDesigns();
    void TypeSelected();
    void ProductSelected();
    void DesignSelected();
    // Reads the children of theFolder into theLevel (unavailable ones are left out); theMissing is
    // the code when a child has no title. Answers the children that were there.
    void ReadLevel(const zOID& theFolder, Level& theLevel, uint16_t theUntitled, uint16_t theUnreadable);
    void ShowLevel(uint16_t theList, Level& theLevel, int32_t theDefault);
    void PositionLevel(uint16_t theList, Level& theLevel);
    void ClearLevel(uint16_t theList, Level& theLevel);
    void Reset();
    void Forget();
    int CreatePressed();
    void CreateItem();

    zOID myFolder;
    zOID myNewItem;
    std::string myTitle;
    Level myTypes, myProducts, myDesigns;
    bool myIsForgotten = false;
    bool myIsBusy = false;
    bool myHasTemplate = false;
};

// Runs the New Item dialog for theFolder and opens (or, for a folder kind, commits) what it made.
void RunNewItemDialog(zzKesApp& theApplication, const zOID& theFolder);
