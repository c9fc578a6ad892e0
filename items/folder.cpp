#include "items/folder.h"

#include "items/db_constructors.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

zFolder::zFolder(zDecompressor& theSource) : zItem(theSource) { theSource.ReadzOIDList(myChildren); }

void zFolder::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zFolder>, kFolderType, zDBConstructors::Origin::FromService);
}

zOID zFolder::CreateWithzOID(Secondary theSecondary, const zOID& theID, uint16_t theItemType)
{
    zItem* folder = AddNew(std::make_unique<zFolder>(theID, theItemType), theSecondary);
    folder->PostCreate();
    return theID;
}

void zFolder::Linearize(zLinearizer& theLinearizer)
{
    zItem::Linearize(theLinearizer);
    theLinearizer.WritezOIDList(myChildren);
}

void zFolder::ChangeChildList(const std::function<void(zSimplezOIDList&)>& theChange)
{
    theChange(myChildren);
    SetStateFlags(kMarkChanged, true);
}

void zFolder::AddChild(const zOID& theChild, const zOID& thePosition)
{
    if (myChildren.Contains(theChild))
        return;
    zSimplezOIDListIterator it(myChildren);
    if (thePosition.IsNull() || !it.Find(thePosition))
        it.ToEnd();
    it.Insert(theChild);
    SetStateFlags(kMarkChanged, true);
}
