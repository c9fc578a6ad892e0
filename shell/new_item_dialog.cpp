/*
 * Runs a modal dialog whose three lists, types, products and designs, depend on each other and are
 * filled from definitions that may first have to be replicated. Fetch either leaves a waiter,
 * whose answer comes back through HandleCommand and OnArrived, or goes straight on to the fill
 * step; a fill step reads and shows its level, and the selection step after it fetches the next.
 * myIsBusy keeps Create off until designs are shown for a product that has a template. Failures
 * travel as exceptions, marked once they are shown, to HandleCommand or RunNewItemDialog.
 */
#include "shell/new_item_dialog.h"

#include "bookdesign/book_design_id.h"
#include "bookdesign/edit_init.h"
#include "bookdesign/tools_init.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "items/item_product_definition_folder.h"
#include "items/item_type_definition_folder.h"
#include "items/transferable.h"
#include "platform/core/dyn_string.h"
#include "platform/core/resource_templates.h"
#include "platform/frame/error_message.h"
#include "platform/frame/library.h"
#include "platform/ui/command_status.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/list_box.h"
#include "platform/ui/win_constants.h"
#include "protocol/circuit_manager.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/waiter_notifyee.h"
#include "shell/kes_app.h"

#include <algorithm>
#include <optional>

namespace {

constexpr uint16_t kUnexpected = 13189, kNotConnected = 13228, kRefused = 13242, kNotOnService = 13243;
// The caption of the reports: string list 13244, entry 13250.
constexpr uint16_t kCaptionList = 13244, kCaption = 13250;
constexpr uint16_t kFetchPriority = 6;
// The type definition that is chosen first: the one for articles.
constexpr uint16_t kDefaultItemType = 6;
constexpr uint16_t kCircuitAborted = 1003, kStatusRefused = 40, kStatusUnavailable = 34;
// Marks an exception that has been shown, so that a caller further out does not show it again.
constexpr uint16_t kReported = 1;

// The classes that RunNewItemDialog commits without opening them for editing.
bool IsFolderKind(uint16_t theClass)
{
    for (uint16_t theKind : {67, 69, 73, 77, 78, 79})
        if (theClass == theKind)
            return true;
    return false;
}

void ReportOnce(const xKesGeneral& theError)
{
    if (theError.GetSpareWord() == kReported)
        return;
    // The mark is written into the exception object itself. A plain "throw;" passes on that same
    // object, so a handler further out sees the mark and stays silent.
    theError.Report();
    const_cast<xKesGeneral&>(theError).SetSpareWord(kReported);
}

// The definitions a level lists come whole: the type's and the product's children, once.
zReplicateParameters FetchParameters()
{
    return zReplicateParameters(uint16_t(zReplicateParameters::ExtentToFlags(2) | zReplicateParameters::DepthToFlags(1)), 0);
}

}   // namespace

void xNewItemDlg::Report() const
{
    // The exception's code is also the entry number in string list 13246, so a new code needs a
    // text there.
    cErrorMessage theBox(cDynString::FromResource(13246, GetCode()).View(),
                         cDynString::FromResource(kCaptionList, kCaption).View());
}

zNewItemToolDlgDir::zNewItemToolDlgDir(cBureaucrat* theOwner, const cWindowTemplate& theTemplate, const zOID& theFolder)
    : cDialogBox(theOwner, theTemplate, kTemplate), myFolder(theFolder)
{
    if (myFolder.IsNull())
        throw xNewItemConstruct(13217);
    SetControlText(kTitleField, "New Item");
    if (cEditControl* theTitle = GetEditControl(kTitleField)) {
        theTitle->SetTextLimit(kTitleLimit);
        theTitle->SelectAll();
    }
    // If the root needs no fetching, Fetch fills the lists right here, still inside the
    // constructor, and an exception from it goes to RunNewItemDialog instead of HandleCommand.
    myIsBusy = true;
    Fetch(kDDRootzOID, kRootArrived);
}

zNewItemToolDlgDir::~zNewItemToolDlgDir()
{
    Forget();
}

void zNewItemToolDlgDir::Forget()
{
    // The destructor calls this too, after an error path may already have done so; the flag makes
    // the second call do nothing.
    if (myIsForgotten)
        return;
    myIsForgotten = true;
    if (zCircuitManager* theManager = zCircuitManager::Get())
        theManager->ForgetBureaucrat(this);
}

void zNewItemToolDlgDir::Reset()
{
    myTypes.Clear();
    myProducts.Clear();
    myDesigns.Clear();
    Forget();
}

void zNewItemToolDlgDir::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    cDialogBox::UpdateCommandState(theStatus, theWord);
    // Set after the base class has had its turn, so that myIsBusy has the last word on Create.
    theStatus.Enable(kCreate, myIsBusy ? 0 : 1);
}

// The level's definition, as its waiter's answer or at once when nothing had to be fetched.
void zNewItemToolDlgDir::Fetch(const zOID& theDefinition, uint16_t theCommand)
{
    uint16_t theStatus = 0;
    // No waiter is taken to mean that the definition is already here. theStatus is not looked at:
    // if the definition is missing after all, the fill step cannot lock it and raises its own
    // code.
    zWaiter* theWaiter = zReplicateWaiter::ReplicateWithParameters(theDefinition, FetchParameters(), kFetchPriority, theStatus);
    if (theWaiter) {
        myIsBusy = true;
        // The answer arrives as theCommand in HandleCommand, with the waiter as its argument.
        theWaiter->AddBureaucratNotifyee(this, theCommand, zWaiterNotifyee::kWhenDone);
        return;
    }
    // This recurses: filling the types selects one and fetches it, which may fill the products at
    // once, and so on. With everything at hand, a single call for the root fills all three lists
    // before it returns.
    switch (theCommand) {
    case kRootArrived: FillTypesSafely(); break;
    case kTypeArrived: FillProductsSafely(); break;
    default: FillDesignsSafely(); break;
    }
}

int zNewItemToolDlgDir::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kTypeList: case kProductList: case kDesignList:
        return 1;
    case kNotifySelectionChanged: {
        auto* theControl = dynamic_cast<cView*>(theArgument);
        const uint16_t theId = theControl ? theControl->GetId() : 0;
        // Selection changes of other controls, or without a view as argument, belong to the base
        // class.
        if (theId != kTypeList && theId != kProductList && theId != kDesignList)
            return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
        try {
            OnSelectionChanged(theId);
        } catch (const xNewItemConstruct& theError) {
            ReportOnce(theError);
            EndDialog(kCancel);
        } catch (const cError& theError) {
            // An exception shown further in carries the mark and only ends the dialog; anything
            // else gets the general message first.
            if (auto* theOwn = dynamic_cast<const xKesGeneral*>(&theError); !theOwn || theOwn->GetSpareWord() != kReported)
                cErrorMessage theNotice(kUnexpected);
            EndDialog(kCancel);
        }
        return 1;
    }
    case kCreate: {
        // The command is swallowed while busy, so CreateItem does not start on lists that are
        // still being filled.
        if (myIsBusy)
            return 1;
        // After 1 the dialog ends with kCreate, the result RunNewItemDialog looks for; after 3, a
        // failure already shown, it ends with kCancel.
        const int theAnswer = CreatePressed();
        if (theAnswer == 1)
            EndDialog(kCreate);
        else if (theAnswer != 2)
            EndDialog(kCancel);
        return 1;
    }
    case kRootArrived: case kTypeArrived: case kProductArrived:
        try {
            OnArrived(theCommand, theArgument);
        } catch (const xNewItemBadWaiter& theError) {
            // The dialog withdraws from the circuit manager before the message is shown, because
            // it is about to end and should get no further answers.
            Forget();
            ReportOnce(theError);
            EndDialog(kCancel);
        } catch (const cError& theError) {
            Forget();
            if (auto* theOwn = dynamic_cast<const xKesGeneral*>(&theError); !theOwn || theOwn->GetSpareWord() != kReported)
                cErrorMessage theNotice(kUnexpected);
            EndDialog(kCancel);
        }
        return 1;
    default:
        return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
    }
}

void zNewItemToolDlgDir::OnSelectionChanged(uint16_t theList)
{
    switch (theList) {
    case kTypeList: TypeSelected(); break;
    case kProductList: ProductSelected(); break;
    default: DesignSelected(); break;
    }
}

void zNewItemToolDlgDir::OnArrived(uint16_t theCommand, cObject* theArgument)
{
    // The cast also gives null for a missing argument, so both a wrong and an absent waiter end in
    // 13218.
    auto* theWaiter = dynamic_cast<zReplicateWaiter*>(theArgument);
    if (!theWaiter)
        throw xNewItemBadWaiter(13218);
    switch (theWaiter->GetStatus()) {
    case 0: break;
    case kCircuitAborted: throw xNewItemBadWaiter(kNotConnected);
    case kStatusRefused: throw xNewItemBadWaiter(kRefused);
    case kStatusUnavailable: throw xNewItemBadWaiter(kNotOnService);
    default: throw xNewItemBadWaiter(kUnexpected);
    }
    // Only the constructor asks for the root, so its answer cannot be out of date and needs no
    // comparison with a choice.
    if (theCommand == kRootArrived) {
        FillTypesSafely();
        return;
    }
    // An answer for a choice that has changed meanwhile is not this dialog's business any more.
    Level& theLevel = theCommand == kTypeArrived ? myTypes : myProducts;
    // If type A is chosen and then B, the answer for A finds Current() to be B and is dropped; the
    // one for B fills the products. A cleared level is not positioned, so late answers for it are
    // dropped as well.
    if (!theLevel.IsPositioned() || theWaiter->GetItem() != theLevel.Current())
        return;
    if (theCommand == kTypeArrived)
        FillProductsSafely();
    else
        FillDesignsSafely();
}

void zNewItemToolDlgDir::FillTypesSafely()
{
    try {
        // The steps for products and designs may run inside this call, so their exceptions can
        // pass through here too.
        FillTypes();
    } catch (const xNewItemMissingInfo& theError) {
        ReportOnce(theError);
        if (theError.GetFlag() == 1) {
            myIsBusy = true;
            return;
        }
        // When the fill runs from the constructor, an exception leaving it means that the
        // destructor never runs. Reset therefore has to withdraw from the circuit manager here,
        // before the exception goes on.
        Reset();
        throw;
    } catch (const xNewItemDlg& theError) {
        // This handler must stay below the one for xNewItemMissingInfo, which is derived from
        // xNewItemDlg and would otherwise never reach its flag test.
        Reset();
        ReportOnce(theError);
        throw;
    } catch (...) {
        Reset();
        throw;
    }
}

void zNewItemToolDlgDir::FillProductsSafely()
{
    FillLevelSafely(&zNewItemToolDlgDir::FillProducts);
}

void zNewItemToolDlgDir::FillDesignsSafely()
{
    FillLevelSafely(&zNewItemToolDlgDir::FillDesigns);
}

// A level without the definitions it needs is told and left empty, with Create off.
void zNewItemToolDlgDir::FillLevelSafely(void (zNewItemToolDlgDir::*theFill)())
{
    // Only missing information is handled here; other exceptions go on to the caller unreported.
    try {
        (this->*theFill)();
    } catch (const xNewItemMissingInfo& theError) {
        ReportOnce(theError);
        // With the flag 1 the exception ends here and the caller carries on as after a success.
        // The dialog stays open, and Create stays off until another choice leads to
        // DesignSelected.
        if (theError.GetFlag() == 1) {
            myIsBusy = true;
            return;
        }
        Forget();
        throw;
    }
}

void zNewItemToolDlgDir::ReadLevel(const zOID& theFolder, Level& theLevel, uint16_t theUntitled, uint16_t theUnreadable)
{
    std::vector<zOID> theChildren;
    {
        // The IDs are copied out so that the folder's lock is gone before the children are locked
        // one by one.
        zItemLocker theLocker(theFolder);
        auto* theList = theLocker.GetPtrAs<zFolder>();
        if (!theList)
            throw xNewItemConstruct(theUnreadable);
        theChildren = theList->GetChildIDs();
    }
    theLevel.Clear();
    // Set even if no child turns out to be readable: it tells a level that was read and is empty
    // from one that was never read. FillProducts and FillDesigns raise different codes for the
    // two.
    theLevel.myExists = true;
    for (const zOID& theChild : theChildren) {
        zItemLocker theLocker(theChild);
        auto* theItem = theLocker.GetPtrAs<zItem>();
        // What is not here is left out of the list.
        if (!theItem)
            continue;
        // One untitled child fails the whole level, since the titles are how a chosen line is
        // found again in PositionLevel.
        if (theItem->GetTitle().View().empty())
            throw xNewItemConstruct(theUntitled);
        // The two vectors grow together, so one index serves both; myPosition relies on that.
        theLevel.myIDs.push_back(theChild);
        theLevel.myTitles.emplace_back(theItem->GetTitle().View());
    }
}

// The list shows the titles sorted; theDefault's line is chosen, else the first.
void zNewItemToolDlgDir::ShowLevel(uint16_t theList, Level& theLevel, int32_t theDefault)
{
    cListBox* theBox = GetListBox(theList);
    if (!theBox)
        throw xNewItemConstruct(13194);
    theBox->Empty();
    for (const std::string& theTitle : theLevel.myTitles)
        theBox->AddString(theTitle);
    theBox->Sort();
    int32_t theLine = 0;
    if (theDefault >= 0 && size_t(theDefault) < theLevel.myTitles.size())
        theLine = std::max<int32_t>(0, theBox->FindText(theLevel.myTitles[size_t(theDefault)]));
    theBox->SelectRow(theBox->GetCount() > 0 ? theLine : cListBox::kNone);
    PositionLevel(theList, theLevel);
}

void zNewItemToolDlgDir::PositionLevel(uint16_t theList, Level& theLevel)
{
    cListBox* theBox = GetListBox(theList);
    const int32_t theLine = theBox ? theBox->GetSelectedIndex() : cListBox::kNone;
    // The position starts at the first definition, which stays chosen when the box is missing or
    // has no selected line; -1 is kept for a level without definitions.
    theLevel.myPosition = theLevel.myIDs.empty() ? -1 : 0;
    if (theLine == cListBox::kNone)
        return;
    const std::string theText(theBox->GetTextAt(theLine).View());
    auto it = std::find(theLevel.myTitles.begin(), theLevel.myTitles.end(), theText);
    if (it != theLevel.myTitles.end())
        theLevel.myPosition = int32_t(it - theLevel.myTitles.begin());
}

void zNewItemToolDlgDir::ClearLevel(uint16_t theList, Level& theLevel)
{
    if (cListBox* theBox = GetListBox(theList))
        theBox->Empty();
    theLevel.Clear();
}

void zNewItemToolDlgDir::FillTypes()
{
    {
        // An unreadable root and an empty one get codes of their own here. The lock ends with the
        // block, before ReadLevel locks the root again.
        zItemLocker theLocker(kDDRootzOID);
        auto* theRoot = theLocker.GetPtrAs<zFolder>();
        if (!theRoot)
            throw xNewItemConstruct(13196);
        if (theRoot->GetChildCount() == 0)
            throw xNewItemConstruct(13219);
    }
    ReadLevel(kDDRootzOID, myTypes, 13221, 13234);
    // The root may have children and the level still be empty, because ReadLevel leaves out those
    // that are not here.
    if (myTypes.myIDs.empty())
        throw xNewItemConstruct(13219);
    int32_t theDefault = -1;
    // The search ends at the first matching type; without a match -1 stays, and ShowLevel chooses
    // the first line.
    for (size_t i = 0; i < myTypes.myIDs.size() && theDefault < 0; ++i) {
        zItemLocker theLocker(myTypes.myIDs[i]);
        if (auto* theType = theLocker.GetPtrAs<zItemTypeDefinitionFolder>(); theType && theType->GetTargetTransferType() == kDefaultItemType)
            theDefault = int32_t(i);
    }
    ShowLevel(kTypeList, myTypes, theDefault);
    TypeSelected();
}

void zNewItemToolDlgDir::TypeSelected()
{
    PositionLevel(kTypeList, myTypes);
    // The lower levels are emptied before the fetch, so nothing from the previous type can be
    // chosen or matched by a late answer.
    ClearLevel(kProductList, myProducts);
    ClearLevel(kDesignList, myDesigns);
    // Stays set through the steps that follow; only DesignSelected can take it back.
    myIsBusy = true;
    if (myTypes.IsPositioned())
        Fetch(myTypes.Current(), kTypeArrived);
}

void zNewItemToolDlgDir::FillProducts()
{
    // Emptied first, so that a failure below leaves an empty list and not the products of another
    // type.
    ClearLevel(kProductList, myProducts);
    if (!myTypes.myExists)
        throw xNewItemConstruct(13224);
    if (!myTypes.IsPositioned())
        throw xNewItemMissingInfo(13225, 1);
    ReadLevel(myTypes.Current(), myProducts, 13222, 13234);
    if (myProducts.myIDs.empty())
        throw xNewItemMissingInfo(13195, 1);
    zOID theFolderProduct;
    {
        zItemLocker theLocker(myFolder);
        // The product of the target folder is proposed as the default. If the folder cannot be
        // locked or has no product, the ID stays null and the loop below does not run.
        if (auto* theFolder = theLocker.GetPtrAs<zItem>())
            theFolderProduct = theFolder->GetProduct();
    }
    int32_t theDefault = -1;
    for (size_t i = 0; i < myProducts.myIDs.size() && theDefault < 0 && !theFolderProduct.IsNull(); ++i) {
        zItemLocker theLocker(myProducts.myIDs[i]);
        // The folder's product is compared with the product folder that the definition refers to,
        // not with the definition's own ID. CreateItem stores the same kind of ID in the new item.
        if (auto* theProduct = theLocker.GetPtrAs<zItemProductDefinitionFolder>();
            theProduct && theProduct->GetActualProductFolder() == theFolderProduct)
            theDefault = int32_t(i);
    }
    ShowLevel(kProductList, myProducts, theDefault);
    ProductSelected();
}

void zNewItemToolDlgDir::ProductSelected()
{
    PositionLevel(kProductList, myProducts);
    ClearLevel(kDesignList, myDesigns);
    myIsBusy = true;
    if (myProducts.IsPositioned())
        Fetch(myProducts.Current(), kProductArrived);
}

void zNewItemToolDlgDir::FillDesigns()
{
    ClearLevel(kDesignList, myDesigns);
    if (!myProducts.myExists)
        throw xNewItemConstruct(13224);
    if (!myProducts.IsPositioned())
        throw xNewItemConstruct(13226);
    zOID theDesigns;
    {
        zItemLocker theLocker(myProducts.Current());
        auto* theProduct = theLocker.GetPtrAs<zItemProductDefinitionFolder>();
        if (!theProduct)
            throw xNewItemConstruct(13235);
        // CreateItem takes the template from the product's fourth entry, so with three children
        // there is none and Create stays off, while with four or more there is one.
        myHasTemplate = theProduct->GetChildCount() >= 4;
        theDesigns = theProduct->GetLegalBookDesignList();
    }
    // A product without a template still lists its designs; only Create stays off.
    if (!myHasTemplate)
        cErrorMessage theNotice(13237);
    // The flag 1 lets the dialog stay open, so the editor can choose another product.
    if (theDesigns.IsNull())
        throw xNewItemMissingInfo(13193, 1);
    {
        zItemLocker theLocker(theDesigns);
        auto* theList = theLocker.GetPtrAs<zFolder>();
        if (!theList)
            throw xNewItemConstruct(13236);
        if (theList->GetChildCount() == 0)
            throw xNewItemMissingInfo(13227, 1);
    }
    ReadLevel(theDesigns, myDesigns, 13223, 13236);
    if (myDesigns.myIDs.empty())
        throw xNewItemMissingInfo(13190, 1);
    // No design is preferred: -1 makes ShowLevel choose the first line.
    ShowLevel(kDesignList, myDesigns, -1);
    DesignSelected();
}

void zNewItemToolDlgDir::DesignSelected()
{
    PositionLevel(kDesignList, myDesigns);
    // The one place that can clear the busy state, and it does so only if the chosen product has a
    // template.
    myIsBusy = !myHasTemplate;
}

int zNewItemToolDlgDir::CreatePressed()
{
    cDynString theTitle;
    GetControlText(kTitleField, theTitle);
    myTitle = std::string(theTitle.View());
    // Create is switched off before the cloning begins, and both outcomes end the dialog, so it is
    // not switched on again here.
    EnableCommand(kCreate, 0);
    try {
        CreateItem();
        return 1;
    } catch (const xNewItemCreate& theError) {
        ReportOnce(theError);
        return 3;
    } catch (const cError&) {
        cErrorMessage theNotice(kUnexpected);
        return 3;
    }
}

void zNewItemToolDlgDir::CreateItem()
{
    // Checked again although RunNewItemDialog did so at the start, because the connection may have
    // ended while the dialog was open.
    if (!IsConnected())
        throw xNewItemCreate(kNotConnected);
    if (!myTypes.IsPositioned())
        throw xNewItemCreate(13229);
    if (!myProducts.IsPositioned())
        throw xNewItemCreate(13230);
    if (!myDesigns.IsPositioned())
        throw xNewItemCreate(13231);
    const zOID theDesign = myDesigns.Current();
    // The item stores only the number taken from this ID, so an ID of another kind is turned down
    // before anything is cloned.
    if (theDesign.GetKind() != zOID::kServiceKind)
        throw xNewItemCreate(13232);
    zOID theProductFolder;
    zOID theTemplate;
    {
        zItemLocker theLocker(myProducts.Current());
        auto* theProduct = theLocker.GetPtrAs<zItemProductDefinitionFolder>();
        if (!theProduct)
            throw xNewItemCreate(13237);
        // Both IDs are copied out, so the product's lock has ended before the template is locked.
        theProductFolder = theProduct->GetActualProductFolder();
        theTemplate = theProduct->GetFourthList();
    }
    if (theProductFolder.IsNull())
        throw xNewItemCreate(13233);
    zOID theCopy;
    {
        zItemLocker theLocker(theTemplate);
        auto* theOriginal = theLocker.GetPtrAs<zItem>();
        if (!theOriginal)
            throw xNewItemCreate(13237);
        // The ID of the clone comes back in theCopy; if it is still null afterwards, the cloning
        // has failed.
        theOriginal->Duplicate(theCopy, myFolder, kEndPositionzOID, false, 0);
    }
    if (theCopy.IsNull())
        throw xNewItemCreate(13237);
    zItemLocker theLocker(theCopy);
    auto* theItem = theLocker.GetPtrAs<zItem>();
    if (!theItem)
        throw xNewItemCreate(13237);
    // The answer is kept because ClearBusy below may undo only a mark that was set here.
    const bool theIsMarked = theItem->SetBusy();
    theItem->SetTitle(myTitle);
    theItem->ChangeFlags(zItem::kStationery, false);
    theItem->SetDesignID(zBookDesignID(theDesign).GetNumber());
    theItem->SetProduct(theProductFolder);
    theItem->SetStateFlags(zStorable::kMarkChanged, true);
    if (theIsMarked)
        theItem->ClearBusy();
    // Set last: if a step above raises an exception, GetNewItem stays null and RunNewItemDialog
    // has nothing to open or commit.
    myNewItem = theCopy;
}

void RunNewItemDialog(zzKesApp& theApplication, const zOID& theFolder)
{
    if (!IsConnected()) {
        cErrorMessage theNotice(kNotConnected);
        return;
    }
    const cLibrary* theResources = theApplication.GetToolsInit()->GetEditInit()->GetResourceLibrary();
    const cResourceStore::Entry* theEntry = theResources
        ? theResources->GetModule().FindResource(cResourceStore::WindowTemplate, zNewItemToolDlgDir::kTemplate)
        : nullptr;
    try {
        // Thrown inside the try block, so that a missing library or template is reported by the
        // same handlers as the dialog's own failures.
        if (!theEntry)
            throw xNewItemConstruct(kUnexpected);
        const cWindowTemplate theTemplate = cWindowTemplate::Parse(theEntry->GetBytes(), zNewItemToolDlgDir::kTemplate);
        zNewItemToolDlgDir theDialog(&theApplication, theTemplate, theFolder);
        if (theDialog.RunModal() != zNewItemToolDlgDir::kCreate || theDialog.GetNewItem().IsNull())
            return;
        zItemLocker theLocker(theDialog.GetNewItem());
        auto* theItem = theLocker.GetPtrAs<zItem>();
        if (!theItem)
            return;
        // Anything but a folder is opened for editing, from the copy made here; committed with the
        // system task list, the new item then goes up into its folder with the list's next run
        // (and waits in Outgoing until it has, where it could not be opened any more).
        if (!IsFolderKind(theItem->GetClassID()))
            theItem->Open(-1, -1, 0, 4);
        // Reached by folders and other items alike; for the latter it has to come after Open.
        theItem->Commit(kSystemTaskManagerzOID);
    } catch (const xNewItemConstruct& theError) {
        ReportOnce(theError);
    } catch (const xNewItemBadWaiter& theError) {
        ReportOnce(theError);
    } catch (const xKesGeneral& theError) {
        // The handlers run from the special to the general. An exception the dialog has already
        // shown ends silently here, and one without the mark gets the general message.
        if (theError.GetSpareWord() != kReported)
            cErrorMessage theNotice(kUnexpected);
    } catch (const cError&) {
        cErrorMessage theNotice(kUnexpected);
    }
}
