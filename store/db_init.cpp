#include "store/db_init.h"

#include "items/folder.h"
#include "items/package.h"
#include "store/object_store.h"

zDBInit::~zDBInit() { DeleteObjectStore(); }

void zDBInit::Start()
{
    OpenObjectStore();
    // The attribute table exists once the store is open.
    zFolder::RegisterAttributes();
    zPackage::RegisterAttributes();
}

void zDBInit::Stop()
{
    if (zObjectStore* store = zObjectStore::Get())
        store->Pause();
}
