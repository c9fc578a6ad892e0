#pragma once
// zEditorParseOverride: the "Editor Parse" dialog of the editorial Find dialog, in which an editor
// changes the query text by hand before it is sent. "Fools rush in" (end code 2) takes the edited
// text; "Better part of valor" (3) leaves it as it was.

#include "platform/ui/dialog_box.h"

#include <cstdint>
#include <string>

class zEditorParseOverride : public cDialogBox {
    OV_CLASS(zEditorParseOverride, cDialogBox)

    static constexpr uint16_t kTemplateID = 10048;
    static constexpr uint16_t kQueryField = 10050;

    // Runs the dialog over theQuery (not owned), which it changes only on "Fools rush in".
    zEditorParseOverride(cBureaucrat* theOwner, std::string& theQuery);

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

private:
    std::string& myQueryString;
};
