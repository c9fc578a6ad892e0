#pragma once
// The information box (About with Shift held): the program's version, that it is not a debug
// build, and the current connection's server port and addresses, "N/C" when not connected.

#include "platform/ui/dialog_box.h"

#include <string>

class zInfoBox : public cDialogBox {
    OV_CLASS(zInfoBox, cDialogBox)

    static constexpr uint16_t kTemplateID = 10241;
    enum Control : uint16_t { kVersion = 10242, kDebugBuild = 10243, kServerPort = 10245, kServerAddress = 10246, kClientAddress = 10247 };

    // The connection's three texts, or none when there is no connection.
    struct Connection {
        std::string myServerPort;
        std::string myServerAddress;
        std::string myClientAddress;
    };

    explicit zInfoBox(cBureaucrat* theOwner, const Connection* theConnection = nullptr);
};
