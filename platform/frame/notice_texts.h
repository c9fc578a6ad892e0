#pragma once
// The texts of the framing notices, by message code (13034 and up, and the status codes shown as
// notices). They are resources of the program: one string list whose entry numbers are the codes.

#include "platform/core/dyn_string.h"
#include "platform/core/resource_templates.h"

#include <cstdint>

class cNoticeTexts {
public:
    // The string list of the notice texts.
    static constexpr uint16_t kList = cStringListResource::kNoticeTexts;
    // The title of every notice window.
    static constexpr const char* kTitle = "Orvane";

    static bool HasText(uint16_t theCode);
    // The text of theCode; for a code without one, "Message <code>" so that nothing shows empty.
    static cDynString GetText(uint16_t theCode);
};
