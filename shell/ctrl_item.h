#pragma once
// The item command controller: "Copy to Archi&ves" (8525) and "Add to Custo&m Directory" (8523)
// on the item behind the current viewer, each turned into the item's own command (106, 108),
// which the item decides and carries out. In a note viewer both are answered without filing the
// note. One per run, made and destroyed by the services start-up object.

#include "shell/command_controller.h"

#include <cstdint>

class zCtrlItem : public zCommandController, public zControllerSingleton<zCtrlItem> {
    OV_CLASS(zCtrlItem, zCommandController)

    enum Command : uint16_t { kCopyToArchives = 8525, kAddToCustom = 8523 };
    enum ItemCommand : uint16_t { kArchiveItem = 106, kCustomItem = 108 };
    static constexpr uint16_t kNoteViewerType = 439;

    explicit zCtrlItem(cBureaucrat* theApplication);

    static uint16_t OnCopyToArchives(cObject* theTarget, cObject* theArgument, uint16_t theCommand, uint16_t theQuery,
                                     uint16_t* theOut);
    static uint16_t OnAddToCustom(cObject* theTarget, cObject* theArgument, uint16_t theCommand, uint16_t theQuery,
                                  uint16_t* theOut);
    static uint16_t OnNoteCommand(cObject* theTarget, cObject* theArgument, uint16_t theCommand, uint16_t theQuery,
                                  uint16_t* theOut);

private:
    static uint16_t FileItem(cObject* theTarget, uint16_t theItemCommand, uint16_t theQuery, uint16_t* theOut);
};
