#pragma once
// The class library's help: shows the topic of a command. No help content exists, so every topic
// shows a notice that says so, rather than nothing.

#include "platform/core/object.h"

#include <cstdint>

class cHelp : public cObject {
    OV_CLASS(cHelp, cObject)

    // theKind 1 is a command's topic; theTopic the command id.
    virtual void Show(uint16_t theKind, uint16_t theTopic);
};
