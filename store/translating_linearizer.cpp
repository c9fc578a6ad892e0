#include "store/translating_linearizer.h"

#include "items/simple_oid_list.h"
#include "store/oid_translator.h"

namespace {

bool TranslateInPlace(zOID& theID)
{
    const zOIDTranslator* translator = GetStoreTranslator();
    return translator && translator->Translate(theID);
}

} // namespace

void zTranslatingLinearizer::WritezOID(const zOID& theID)
{
    if (theID.GetKind() != zOID::kTemporaryKind) {
        zLinearizer::WritezOID(theID);
        return;
    }
    // The object's own id, first, names the record's key: it is re-keyed, never translated here.
    if (!myTemporarySeen && theID == myOwnID) {
        myTemporarySeen = 1;
        zLinearizer::WritezOID(theID);
        return;
    }
    zOID id = theID;
    if (TranslateInPlace(id)) {
        myTranslated = 1;
        // The caller's id takes the permanent id, as the store's objects then refer to it.
        const_cast<zOID&>(theID) = id;
    } else {
        myUntranslated = 1;
    }
    myTemporarySeen = 1;
    zLinearizer::WritezOID(id);
}

void zTranslatingLinearizer::WritezOIDList(const zSimplezOIDList& theList)
{
    if (theList.GetFlags() != 0) {
        auto& list = const_cast<zSimplezOIDList&>(theList);
        list.SetFlags(0);
        for (uint16_t i = 0; i < list.GetCount(); ++i) {
            zOID& id = list.GetArray()[i];
            if (id.GetKind() != zOID::kTemporaryKind)
                continue;
            if (TranslateInPlace(id)) {
                myTranslated = 1;
            } else {
                list.SetFlags(1);
                myUntranslated = 1;
            }
        }
    }
    zLinearizer::WritezOIDList(theList);
}
