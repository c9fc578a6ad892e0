#pragma once
// Key ids and values of the design properties that the browser viewers, their grids and cells
// read. Private to browsers/.

#include <cstdint>

namespace zBrowserKeys {
inline constexpr uint16_t kACTION = 261, kFONTFAMILY = 267, kHAS_HSCROLL = 274, kHAS_VSCROLL = 275, kRECTANGLE = 291, kWIDTH = 295,
                          kRESID = 306, kTRUERESID = 307, kFALSERESID = 308, kFORGROUNDCOLOR = 311,
                          kBACKGROUNDCOLOR = 312, kCRITERIA = 329, kFIRSTFOCUS = 331, kVALJUST = 332,
                          kITEMTYPEPROP = 334, kCELLINDENTACTIONPROP = 335, kINVERTONSELECTION = 336,
                          kCHILDLISTATTRIBUTE = 340, kCHILDCOUNTATTRIBUTE = 341, kROWHEIGHT = 342, kINDENTWIDTH = 343,
                          kISVISIBLE = 357, kITEMCLASSPROP = 363, kVALUE = 492;
// CELLINDENTACTIONPROP values.
inline constexpr uint16_t BDL_CIA_NONE = 671, BDL_CIA_DOINDENT = 672, BDL_CIA_TRACKINDENT = 673;
// VALJUST values.
inline constexpr uint16_t LEFTJUST = 704, RIGHTJUST = 705, CENTERJUST = 706, JUSTJUST = 707;
// ITEMTYPEPROP's itItem.
inline constexpr uint16_t itItem = 2;
// Named colours of the design colour table.
inline constexpr uint8_t kOVWhite = 0, kOVBlack = 8;
// The commands by which the parts of a browser announce themselves while they are built.
inline constexpr uint16_t kCmdCellBuilt = 8298, kCmdGridBuilt = 8299, kCmdHeaderBuilt = 8300, kCmdBrowserUpdated = 8301,
                          kCmdRepaintRow = 8306, kCmdKnobBuilt = 8308;
}   // namespace zBrowserKeys
