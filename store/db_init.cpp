#include "store/db_init.h"

#include "store/object_store.h"

zDBInit::~zDBInit() { DeleteObjectStore(); }

void zDBInit::Start() { OpenObjectStore(); }

void zDBInit::Stop()
{
    if (zObjectStore* store = zObjectStore::Get())
        store->Pause();
}
