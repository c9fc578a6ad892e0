/*
 * Registers which classes may be built from incoming data and reads single arrivals under that
 * rule. RegisterServiceClasses covers what the service sends and also hooks the new-id requests
 * into the translator; RegisterRequestClasses adds the requests that a service end has to read.
 * Registration has to come before ReadArrival, which has CreateStorable build the object and then
 * checks its type against its class id.
 */
#include "protocol/service_classes.h"

#include "items/attribute_description_item.h"
#include "items/db_constructors.h"
#include "items/item_product_definition_folder.h"
#include "items/item_type_definition_folder.h"
#include "items/storable.h"
#include "protocol/application_id_mapping.h"
#include "protocol/cancel_requests.h"
#include "protocol/change_password.h"
#include "protocol/debug_message.h"
#include "protocol/delete_requests.h"
#include "protocol/end_of_group.h"
#include "protocol/folder_request.h"
#include "protocol/item_request.h"
#include "protocol/list_request.h"
#include "protocol/list_response.h"
#include "protocol/logout_request.h"
#include "protocol/new_zoid_request.h"
#include "protocol/send_mail_request.h"
#include "protocol/small_responses.h"
#include "protocol/status_response.h"
#include "store/decompressor.h"
#include "store/oid_translator.h"
#include "store/pod_transfer.h"

#include <string>

namespace {

// Binds the reading form of T to its class id, with the service as its origin.
template <class T>
void Allow()
{
    RegisterStorableClass(zReadTransferable<T>, T::kClassID, zDBConstructors::Origin::FromService);
}

// The branches run from the highest range down, so each test needs only a lower bound. Id 1100
// fails the first, passes the second and needs a zPodIO; id 500 falls to the last, which turns a
// zPodIO away even if it is a zStorable too.
bool IsAllowedForRange(uint16_t theClassID, const zTransferable& theObject)
{
    if (theClassID >= zServiceMessage::kFirstMessageClassID)
        return dynamic_cast<const zServiceMessage*>(&theObject) != nullptr;
    if (theClassID >= 1024)
        return dynamic_cast<const zPodIO*>(&theObject) != nullptr;
    return dynamic_cast<const zStorable*>(&theObject) != nullptr && dynamic_cast<const zPodIO*>(&theObject) == nullptr;
}

} // namespace

void RegisterServiceClasses()
{
    Allow<zNewzOIDResponseSM>();
    Allow<zListContentsSM>();
    Allow<zListDeltaContentsSM>();
    Allow<zNewMailMessageListResponseSM>();
    Allow<zStatusResponseSM>();
    Allow<zItemUpToDateSM>();
    Allow<zItemUnavailableSM>();
    Allow<zOODBApplicationIDMappingSM>();
    Allow<zEndOfGroupSM>();
    Allow<zDebugMessage>();
    RegisterPodTransferClasses();
    // The dictionary's classes, descriptions first: their attributes name the others'.
    zAttributeDescriptionItem::RegisterClass();
    zItemProductDefinitionFolder::RegisterClass();
    zItemTypeDefinitionFolder::RegisterClass();

    // Through these two callbacks the translator learns whether new-id requests are pending and
    // sends one for a temporary id.
    zOIDTranslator::SetOutstandingProbe([] { return zNewzOIDRequestSR::HasPending(); });
    zOIDTranslator::SetRequestSender([](const zOID& theTemporary, uint16_t theClassID) {
        zNewzOIDRequestSR(theTemporary, theClassID).Send(nullptr, 1);
    });
}

void RegisterRequestClasses()
{
    Allow<zNewzOIDRequestSR>();
    Allow<zOODBApplicationIDMappingSR>();
    Allow<zItemRequestSM>();
    Allow<zSurchargedItemRequestSM>();
    Allow<zItemUpdateRequestSM>();
    Allow<zSurchargedItemUpdateRequestSM>();
    Allow<zDeleteItemRequestSR>();
    Allow<zDeletePodRequestSR>();
    Allow<zListRequestSM>();
    Allow<zListDeltaRequestSR>();
    Allow<zNewMailMessageListRequestSR>();
    Allow<zAddItemToFolderSR>();
    Allow<zAddItemToFolderAtPositionSR>();
    Allow<zRemoveItemFromFolderSR>();
    // Also registered by RegisterServiceClasses, so either end can read it.
    Allow<zEndOfGroupSM>();
    Allow<zChangePasswordSM>();
    Allow<zLogoutRequestSR>();
    Allow<zCancelRequestsSR>();
    Allow<zSendMailMsgSM>();
}

std::unique_ptr<zTransferable> ReadArrival(zDecompressor& theSource)
{
    if (!theSource.IsWireForm())
        zDecompressor::RaiseMalformed("an arrival is read in wire form");
    std::unique_ptr<zTransferable> made = CreateStorable(theSource);
    // The class id is taken from the source after CreateStorable has read the object. On refusal
    // the object already built is destroyed as made goes out of scope.
    const uint16_t id = theSource.GetClassID();
    if (!IsAllowedForRange(id, *made))
        zDecompressor::RaiseMalformed("class id " + std::to_string(id) + " does not name what may arrive under it");
    return made;
}
