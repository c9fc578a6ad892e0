#pragma once
// zEditConnectDlgDir: asked when editorial mode is switched on off line (template 9347 of the
// editor's resource module). Connect starts the member's connection and ends the dialog with 2
// once it is up ("Connect failed." and 3 when it is not); Work Off Line ends it with 9348 at once
// (offered only while the design tools are started); Cancel ends it with 3.

#include "platform/ui/dialog_box.h"

#include <cstdint>

class zzKesApp;

class zEditConnectDlgDir : public cDialogBox {
    OV_CLASS(zEditConnectDlgDir, cDialogBox)

    static constexpr uint16_t kTemplate = 9347;
    enum Result : int { kConnected = 2, kCancelled = 3, kWorkOffLine = 9348 };

    zEditConnectDlgDir(zzKesApp& theApplication, const cWindowTemplate& theTemplate);

    // Makes and runs the dialog; answers the control that ended it (3 when the editor's resource
    // module has no such template).
    static int Run(zzKesApp* theApplication);

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;

private:
    zzKesApp& myApplication;
    bool myIsConnecting = false;
};
