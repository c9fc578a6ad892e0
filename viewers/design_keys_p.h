#pragma once
// Key ids of the design properties that the viewer panes and link viewers read. Private to
// viewers/.

#include <cstdint>

namespace zViewerKeys {
inline constexpr uint16_t kDISTICONTONAME = 265, kFONTFAMILY = 267, kISEDITABLE = 280, kNAMEPOS = 285, kRESID = 306,
                          kFORGROUNDCOLOR = 311, kBACKGROUNDCOLOR = 312, kTEXTVALUESTYLE = 314, kNAMECOLOR = 315,
                          kVALUECOLOR = 316, kNAMEBACKGROUNDCOLOR = 317, kVALUEBACKGROUNDCOLOR = 318,
                          kTITLEFONTFAMILY = 319, kCRITERIA = 329, kZOIDPROP = 352, kNAMEWIDTHINPIX = 359,
                          kVALUELIMITPROP = 366;
// NAMEPOS values.
inline constexpr uint16_t NTOR_NOTEXT = 738, NTOR_TEXTONLY = 739, NTOR_BOTTOM = 740, NTOR_TOP = 741, NTOR_LEFT = 742,
                          NTOR_RIGHT = 743, NTOR_DONTCARE = 744;
}   // namespace zViewerKeys
