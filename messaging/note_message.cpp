#include "messaging/note_message.h"

#include "items/db_constructors.h"

void zNoteMessage::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zNoteMessage>, kClassID, zDBConstructors::Origin::FromService);
}
