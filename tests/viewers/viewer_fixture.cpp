/*
 * Prepares the classes, designs and items that viewer tests need, and builds the top viewer from a
 * design read back out of the store. Test files hand in registration functions during static
 * initialisation; these are kept in a list and run once, together with the fixture's own classes.
 * A shown tree points into its design's layout, so the design stays locked in the fixture for as
 * long as the tree is in use.
 */
#include "tests/viewers/viewer_fixture.h"

#include "bookdesign/bd_exceptions.h"
#include "documents/oid_object.h"
#include "items/db_constructors.h"
#include "store/object_cache.h"

#include <vector>

namespace {
constexpr uint16_t kPlainItemClass = 1;

std::vector<void (*)()>& Registrations()
{
    // Static objects in other test files add to this list before main, in no fixed order between
    // files. A static inside the function is built on first use, so the list exists whichever file
    // comes first.
    static std::vector<void (*)()> theRegistrations;
    return theRegistrations;
}
}   // namespace

TestViewerRegistration::TestViewerRegistration(void (*theRegister)())
{
    Registrations().push_back(theRegister);
}

std::unique_ptr<cObject> TestItemViewer::NewItemCommandTarget()
{
    return std::make_unique<zOIDObject>(myHolder.GetzOID());
}

std::unique_ptr<zVWView> FailingEmbeddedFactory(zVWCollection*, cBureaucrat*, const zBDElem*, uint16_t*, uint16_t,
                                                zInspectParameters*)
{
    throw xBDStyleNotFound(12);
}

void RegisterTestViewers()
{
    static bool theIsRegistered = false;
    // This runs on each call, before the flag is looked at; only the test classes below are
    // limited to one registration per run.
    zViewInit::RegisterViewerClasses();
    if (theIsRegistered)
        return;
    theIsRegistered = true;
    zInspectorRegistry::Register("TestItemViewer", kTestItemViewer, nullptr, zViewClassNode::WholeItem, 443, 1);
    zInspectorRegistry::Register("TestLeaf", kTestLeaf, &CreateViewer<TestLeaf>, zViewClassNode::OneElement, 442, 0);
    zInspectorRegistry::Register("TestGalley", kTestGalley, &CreateViewer<TestGalley>, zViewClassNode::Collection, 443, 0);
    zInspectorRegistry::Register("FailingLeaf", kTestFailingLeaf, &CreateViewer<FailingLeaf>,
                                 zViewClassNode::OneElement, 442, 0);
    zInspectorRegistry::Register("TestEmbedded", kTestEmbedded, &FailingEmbeddedFactory, zViewClassNode::WholeItem,
                                 443, 1);
    for (void (*registration)() : Registrations())
        registration();
}

std::unique_ptr<zBDItem> ViewerTreeTest::Design(int32_t theNumber, std::unique_ptr<zBDLayout> theLayout)
{
    auto design = std::make_unique<zBDItem>(zBookDesignID(theNumber).GetzOID());
    design->AppendLayout(std::move(theLayout));
    return design;
}

zOID ViewerTreeTest::StoreItem(std::string_view theTitle)
{
    // Show registers the same class again, because a test may call either function without the
    // other.
    RegisterStorableClass(zReadTransferable<zItem>, kPlainItemClass, zDBConstructors::Origin::FromService);
    const zOID id = zItem::Create(zItem::Secondary::Without, 4101, true, kPlainItemClass);
    {
        zItemLocker locker(id);
        auto* item = locker.GetPtrAs<zItem>();
        EXPECT_NE(item, nullptr);
        if (item) {
            item->SetTitle(theTitle);
            // The mark is set by hand after the title, while the item is still locked. The inner
            // block then releases the lock before the item is written back.
            item->SetStateFlags(zStorable::kMarkChanged, true);
        }
    }
    zHashTable::GetTable()->WriteBack(id, kPrimaryIndex);
    return id;
}

TestItemViewer& ViewerTreeTest::Show(std::unique_ptr<zBDItem> theDesign, const zOID& theItem, zBookDesignID theSecond)
{
    const zOID id = StoreDesign(std::move(theDesign));
    ReopenDesigns();
    RegisterStorableClass(zReadTransferable<zItem>, kPlainItemClass, zDBConstructors::Origin::FromService);
    // The lock is held in a member, not a local, because the top viewer keeps a pointer to the
    // layout inside this design. TearDown therefore destroys the viewer before it unlocks.
    myShownDesign.Lock(id);
    auto* design = myShownDesign.GetPtrAs<zBDItem>();
    EXPECT_NE(design, nullptr);
    myTop = std::make_unique<TestItemViewer>(*design->GetFirstLayout(), zBookDesignID(id), theItem, theSecond);
    return *myTop;
}
