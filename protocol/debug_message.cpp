/*
 * Converts a text notice to and from its wire form, with the text directly after the base
 * message's fields in both directions, and turns a received notice into a posted message box.
 */
#include "protocol/debug_message.h"

#include "protocol/post_do_message.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

zDebugMessage::zDebugMessage(uint16_t theMessageNumber, std::string_view theText)
    : zServiceMessage(theMessageNumber), myText(theText)
{
}

zDebugMessage::zDebugMessage(zDecompressor& theSource) : zServiceMessage(theSource) { theSource.ReadString(myText); }

void zDebugMessage::Linearize(zLinearizer& theLinearizer)
{
    zServiceMessage::Linearize(theLinearizer);
    theLinearizer.WriteString(myText.View());
}

void zDebugMessage::HandleReceived()
{
    zServiceMessage::HandleReceived();
    zPostDoMessage::Post(kCaption, myText.View());
}
