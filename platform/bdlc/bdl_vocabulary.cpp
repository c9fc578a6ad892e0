/*
 * Translates between the names, ids, stored values and compiler tokens of the book-design language
 * by way of constant tables. Ids are found by binary search, so the key and viewer type tables
 * must stay in ascending id order, while property types are found by position, so their rows must
 * follow the enum. Lookups by key, viewer type or word name use hash indexes that are built in
 * function statics at the first call and point into the tables instead of copying rows. Word
 * lookups start from a property type, whose row carries the span of its words. A row lookup that
 * fails answers null, which callers must test for.
 */
#include "platform/bdlc/bdl_vocabulary.h"

#include "platform/bdlc/bdl_tables.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

namespace {

using PT = BDLPropertyType;

// Words whose stored value is also the compiler's token.
#define W(name, value) {name, value, value}

// Value and token agree here, so BDLMapToken can pass a flag through without reading this table.
const BDLWord kFlagWords[] = {W("FALSE", 0), W("TRUE", 1)};
// Each value is a bit of its own because this type's row allows joined words: BEDSZ_FIXEDRIGHT
// with BEDSZ_FITENCLOSURE is 2 + 16 = 18. A new word needs a power of two that is not yet taken.
const BDLWord kBedSizeWords[] = {W("BEDSZ_FIXEDLEFT", 1), W("BEDSZ_FIXEDRIGHT", 2), W("BEDSZ_FITENCLOSURE", 16),
                                 W("BEDSZ_RATIO", 32), W("BEDSZ_FITTOGRID", 64)};
// Written out without W because the stored value and the token differ: BEDXF_POINTS is stored as
// -4 and has token 727. The tokens run on from 721 to 730 while the values turn negative after 6,
// so neither can be computed from the other by one fixed offset.
const BDLWord kUnitSpecWords[] = {
    {"BEDXF_PELS", 1, 721},       {"BEDXF_LOMETRIC", 2, 722},  {"BEDXF_HIMETRIC", 3, 723},
    {"BEDXF_LOENGLISH", 4, 724},  {"BEDXF_HIENGLISH", 5, 725}, {"BEDXF_TWIPS", 6, 726},
    {"BEDXF_POINTS", -4, 727},    {"BEDXF_FONTUNITS", -3, 728}, {"BEDXF_DIALOGUNITS", -2, 729},
    {"BEDXF_ENCLOSURE", -1, 730},
};
// These two numbers are also BDLFormat::DT_SHORT and BDLFormat::DT_LONG, and BDLFindFormatByName
// matches the same two names. A change here has to be made there as well.
const BDLWord kDateSpecWords[] = {W("DT_SHORT", 702), W("DT_LONG", 703)};
// Tokens 594 to 608 stand for stored values that have gaps, such as 2 to 4 and 10 to 1000. Token
// 604, for example, becomes the stored value 1000.
const BDLWord kFontFamilyWords[] = {
    {"IDF_SYSTEM", 0, 594},          {"IDF_INHERIT", 1, 595},           {"IDF_HELVETICA", 2, 596},
    {"IDF_TIMESROMAN", 4, 597},      {"IDF_COURIER", 5, 598},           {"IDF_ZAPFDINGBAT", 6, 599},
    {"IDF_ROMAN", 7, 600},           {"IDF_SYMBOL", 8, 601},            {"IDF_MODERN", 9, 602},
    {"IDF_SCRIPT", 10, 603},         {"IDF_USER", 1000, 604},           {"IDF_USER_FONT_VS_SS_1", 1040, 605},
    {"IDF_USER_FONT_VS_S_1", 1041, 606}, {"IDF_USER_FONT_MS_SS_1", 1042, 607}, {"IDF_USER_FONT_MS_S_1", 1043, 608},
};
const BDLWord kFontStyleWords[] = {W("PLAIN", 693),     W("BOLD", 694),    W("ITALIC", 695), W("UNDERLINE", 696),
                                   W("STRIKETHROUGH", 697), W("OUTLINE", 698), W("SHADOW", 699)};
// The numbers 704 to 707 also appear in the entry list of geometry_rules.cpp, where a
// JUSTIFICATION value picks the row of the rule table. Renumbering a word here without that list
// would detach it from its layout rules.
const BDLWord kJustWords[] = {W("LEFTJUST", 704), W("RIGHTJUST", 705), W("CENTERJUST", 706), W("JUSTJUST", 707)};
// The same six numbers, in the same order, are the first six entries of the geometry table, where
// they act as the layout rule of a parent.
const BDLWord kLayoutRuleWords[] = {W("LR_HORIZONTAL", 731), W("LR_VERTICAL", 732),  W("LR_HORZCENTER", 733),
                                    W("LR_VERTCENTER", 734), W("LR_HORZRIGHT", 735), W("LR_VERTBOTTOM", 736)};
const BDLWord kNameToObjectWords[] = {W("NTOR_NOTEXT", 738), W("NTOR_TEXTONLY", 739), W("NTOR_BOTTOM", 740),
                                      W("NTOR_TOP", 741),    W("NTOR_LEFT", 742),     W("NTOR_RIGHT", 743),
                                      W("NTOR_DONTCARE", 744)};
const BDLWord kWindowStyleWords[] = {W("MDICHILD", 745), W("DIALOGKIND", 746)};
const BDLWord kListBoxWords[] = {W("LBTYPE_LISTBOX", 510), W("LBTYPE_ENTRYLISTBOX", 511), W("LBTYPE_COMBO", 512),
                                 W("LBTYPE_COMBOSIMPLE", 513), W("LBTYPE_COMBOLIST", 514)};
const BDLWord kLineTypeWords[] = {W("LTYPE_DYNAMIC", 515), W("LTYPE_FIXED", 516), W("LTYPE_NOWRAP", 517)};
// One bit for each word, as the type's row marks it as a bit set: BDL_MSWINDOWS_BIT with
// BDL_MAC_BIT is 8 + 16 = 24.
const BDLWord kCriteriaWords[] = {W("BDL_READONLY_BIT", 1), W("BDL_EDITOR_BIT", 2),  W("BDL_EDITORIAL_BIT", 4),
                                  W("BDL_MSWINDOWS_BIT", 8), W("BDL_MAC_BIT", 16),   W("BDL_ALLMACHINES_BIT", 32)};
// Rows follow the tokens, not the stored values (120 stands before 59), so a search by value has
// to scan. The stored value 77 has no row, and BDLMapToken handles its token separately.
const BDLWord kItemTypeWords[] = {
    {"itItem", 2, 614},           {"itDocument", 4, 615},        {"itQuentaArticle", 8, 616},
    {"itPerioxArticle", 9, 617},  {"itArchivonArticle", 10, 618}, {"itLexivorArticle", 11, 619},
    {"itHighlightsPage", 57, 620}, {"itBookDesign", 120, 621},    {"itConfMessage", 59, 622},
    {"itMailMessage", 61, 623},   {"itLibraryMessage", 65, 624}, {"itFolder", 67, 625},
    {"itConfFolder", 69, 627},    {"itQueryFolder", 73, 629},
};
const BDLWord kCellIndentWords[] = {W("BDL_CIA_NONE", 671), W("BDL_CIA_DOINDENT", 672), W("BDL_CIA_TRACKINDENT", 673)};
// The position of each row equals its colour number, from 0 to 69. Keep it so when adding a
// colour, so that the span from BDLColors can be indexed by number.
const BDLWord kColorWords[] = {
    W("kOVWhite", 0),           W("kOVWinDarkGray", 1),     W("kOVLightGray", 2),      W("kOVPaleGray", 3),
    W("kOVWinLightGray", 4),    W("kOVGray", 5),            W("kOVDeepGray", 6),       W("kOVLightRed", 7),
    W("kOVBlack", 8),           W("kOVPaleRed", 9),         W("kOVRed", 10),           W("kOVDeepRed", 11),
    W("kOVDarkGray", 12),       W("kOVDarkRed", 13),        W("kOVBrilliantRed", 14),  W("kOVPaleOrange", 15),
    W("kOVOrange", 16),         W("kOVWinDarkRed", 17),     W("kOVDeepOrange", 18),    W("kOVWinRed", 19),
    W("kOVBrilliantOrange", 20), W("kOVPaleYellow", 21),    W("kOVYellow", 22),        W("kOVDeepYellow", 23),
    W("kOVBrilliantYellow", 24), W("kOVPaleGreen", 25),     W("kOVGreen", 26),         W("kOVDeepGreen", 27),
    W("kOVDarkGreen", 28),      W("kOVBrilliantGreen", 29), W("kOVPaleBlue", 30),      W("kOVBlue", 31),
    W("kOVWinDarkYellow", 32),  W("kOVDeepBlue", 33),       W("kOVDarkBlue", 34),      W("kOVWinYellow", 35),
    W("kOVPalePurple", 36),     W("kOVDeepForest", 37),     W("kOVCream", 38),         W("kOVPurple", 39),
    W("kOVDeepPurple", 40),     W("kOVBrilliantPurple", 41), W("kOVCreamYellow", 42),  W("kOVWinDarkGreen", 43),
    W("kOVWinGreen", 44),       W("kOVLightGreen", 45),     W("kOVDeepBrown", 46),     W("kOVPaleForest", 47),
    W("kOVMutedForest", 48),    W("kOVForest", 49),         W("kOVWinDarkCyan", 50),   W("kOVMutedSteel", 51),
    W("kOVSteel", 52),          W("kOVDeepSteel", 53),      W("kOVPaleBurgundy", 54),  W("kOVBurgundy", 55),
    W("kOVPaleViolet", 56),     W("kOVViolet", 57),         W("kOVBrilliantBlue", 58), W("kOVSand", 59),
    W("kOVWinCyan", 60),        W("kOVLiver", 61),          W("kOVPaleBrown", 62),     W("kOVBrown", 63),
    W("kOVDummy1", 64),         W("kOVWinDarkBlue", 65),    W("kOVDummy2", 66),        W("kOVWinBlue", 67),
    W("kOVWinDarkMagenta", 68), W("kOVWinMagenta", 69),
};
#undef W

using VK = BDLValueKind;
using C = BDLCType;
using VC = BDLValueCode;

// In the order of BDLPropertyType.
const BDLPropertyTypeInfo kPropertyTypes[] = {
    {PT::zFLAGType, "zFLAGType", C::Code, VK::Bool, VC::Flag, kFlagWords, nullptr, false},
    {PT::zCOMMAND_IDType, "zCOMMAND_IDType", C::Code, VK::Integer, VC::CommandId, {}, nullptr, false},
    {PT::zBEDSIZEVALType, "zBEDSIZEVALType", C::Code, VK::Integer, VC::Enumeration, kBedSizeWords,
     "Unknown BedSize Value", true},
    {PT::zUNITSPECVALType, "zUNITSPECVALType", C::Code, VK::Integer, VC::UnitSpecToken, kUnitSpecWords,
     "Unknown Unit Specification Value", false},
    {PT::zDATESPECVALType, "zDATESPECVALType", C::Code, VK::Integer, VC::Enumeration, kDateSpecWords,
     "Unknown Date Format Specification Value", false},
    {PT::zFONTFAMILYVALType, "zFONTFAMILYVALType", C::Code, VK::Integer, VC::FontFamilyToken, kFontFamilyWords,
     nullptr, false},
    {PT::zFONTSTYLEVALType, "zFONTSTYLEVALType", C::Code, VK::Integer, VC::Enumeration, kFontStyleWords, nullptr,
     false},
    {PT::zJUSTSPECType, "zJUSTSPECType", C::Code, VK::Integer, VC::Enumeration, kJustWords, "Unknown Justification",
     false},
    {PT::zLAYOUTRULEVALType, "zLAYOUTRULEVALType", C::Code, VK::Integer, VC::Enumeration, kLayoutRuleWords,
     "Unknown Layout Rule", false},
    {PT::zNAMETOOBJECTRULEType, "zNAMETOOBJECTRULEType", C::Code, VK::Integer, VC::Enumeration, kNameToObjectWords,
     "Unknown Name-To-Object-Rule", false},
    {PT::zWINDOWSTYLEType, "zWINDOWSTYLEType", C::Code, VK::Integer, VC::Enumeration, kWindowStyleWords,
     "Unknown Window Style", false},
    {PT::zLISTBOXTYPEVALType, "zLISTBOXTYPEVALType", C::Code, VK::Integer, VC::Enumeration, kListBoxWords, nullptr,
     false},
    {PT::zLINETYPEVALType, "zLINETYPEVALType", C::Code, VK::Integer, VC::Enumeration, kLineTypeWords, nullptr, false},
    {PT::zCRITERIAVALType, "zCRITERIAVALType", C::Code, VK::Integer, VC::Criteria, kCriteriaWords, nullptr, true},
    {PT::zITEMTYPEVALType, "zITEMTYPEVALType", C::Code, VK::Integer, VC::ItemTypeToken, kItemTypeWords,
     "Unknown ItemType", false},
    {PT::zCELLINDENTACTIONVALType, "zCELLINDENTACTIONVALType", C::Code, VK::Integer, VC::Enumeration,
     kCellIndentWords, "Unknown Cell Indent Action", false},
    {PT::zCOLORType, "zCOLORType", C::Color, VK::Integer, VC::Color, kColorWords, "Unknown Color", false},
    {PT::zUSHORT_INTEGERType, "zUSHORT_INTEGERType", C::UShort, VK::Integer, VC::UShort, {}, nullptr, false},
    {PT::zDISTANCEVALType, "zDISTANCEVALType", C::Distance, VK::Integer, VC::Distance, {}, nullptr, false},
    {PT::zUNSIGNED_INTEGERType, "zUNSIGNED_INTEGERType", C::Unsigned, VK::Integer, VC::Unsigned, {}, nullptr, false},
    {PT::zSIGNED_INTEGERType, "zSIGNED_INTEGERType", C::Signed, VK::Integer, VC::Signed, {}, nullptr, false},
    {PT::zATTRIBUTEVALType, "zATTRIBUTEVALType", C::Unsigned, VK::Integer, VC::AttributeId, {}, nullptr, false},
    {PT::zSTYLEVALType, "zSTYLEVALType", C::Unsigned, VK::Integer, VC::StyleNumber, {}, nullptr, false},
    {PT::zSTRINGType, "zSTRINGType", C::String, VK::DynString, VC::String, {}, nullptr, false},
    {PT::zSTRINGLISTVALType, "zSTRINGLISTVALType", C::StringList, VK::CollectionDynString, VC::StringList, {},
     nullptr, false},
    {PT::zRECTANGLEType, "zRECTANGLEType", C::Rectangle, VK::Rect, VC::Rectangle, {}, nullptr, false},
    {PT::zZOIDVALType, "zZOIDVALType", C::Oid, VK::zOID, VC::Oid, {}, nullptr, false},
};
// Catches a missing or surplus row, but not two rows that changed places. BDLGetPropertyType
// indexes by the enum's number, so swapped rows would compile and give each type the words and C
// type of the other.
static_assert(std::size(kPropertyTypes) == kBDLPropertyTypeCount);

// In id order; every key has its own row.
const BDLKeyInfo kKeys[] = {
    {261, "ACTION", PT::zCOMMAND_IDType},
    {262, "BORDERCOLOR", PT::zCOLORType},
    {263, "BORDERWIDTH", PT::zSIGNED_INTEGERType},
    {264, "DEFAULT", PT::zFLAGType},
    {265, "DISTICONTONAME", PT::zDISTANCEVALType},
    {266, "FIRSTINDENT", PT::zDISTANCEVALType},
    {267, "FONTFAMILY", PT::zFONTFAMILYVALType},
    {268, "DESIGNID", PT::zSTYLEVALType},
    {269, "BEDSIZEHORZ", PT::zBEDSIZEVALType},
    {270, "BEDSIZEVERT", PT::zBEDSIZEVALType},
    {271, "UNITSPEC", PT::zUNITSPECVALType},
    {272, "FONTSIZE", PT::zUNSIGNED_INTEGERType},
    {273, "FONTSTYLE", PT::zFONTSTYLEVALType},
    {274, "HAS_HSCROLL", PT::zFLAGType},
    {275, "HAS_VSCROLL", PT::zFLAGType},
    {276, "HEIGHT", PT::zUNSIGNED_INTEGERType},
    {277, "MARGINLEFT", PT::zDISTANCEVALType},
    {278, "MARGINRIGHT", PT::zDISTANCEVALType},
    {279, "SPACING", PT::zDISTANCEVALType},
    {280, "ISEDITABLE", PT::zFLAGType},
    {281, "JUSTIFICATION", PT::zJUSTSPECType},
    {282, "LAYOUTRULE", PT::zLAYOUTRULEVALType},
    {283, "LIST", PT::zSTRINGLISTVALType},
    {284, "NAME", PT::zSTRINGType},
    {285, "NAMEPOS", PT::zNAMETOOBJECTRULEType},
    {286, "BD_LEFTOFFSET", PT::zDISTANCEVALType},
    {287, "BD_TOPOFFSET", PT::zDISTANCEVALType},
    {288, "BD_RIGHTOFFSET", PT::zDISTANCEVALType},
    {289, "BD_BOTTOMOFFSET", PT::zDISTANCEVALType},
    {290, "FLOW", PT::zSIGNED_INTEGERType},
    {291, "RECTANGLE", PT::zRECTANGLEType},
    {292, "STATE", PT::zFLAGType},
    {293, "TABLENGTH", PT::zDISTANCEVALType},
    {294, "TITLE", PT::zSTRINGType},
    {295, "WIDTH", PT::zUNSIGNED_INTEGERType},
    {296, "WINDOWSTYLE", PT::zWINDOWSTYLEType},
    {297, "STYLE", PT::zSTYLEVALType},
    {298, "ENABLE", PT::zFLAGType},
    {299, "XPOS", PT::zDISTANCEVALType},
    {300, "YPOS", PT::zDISTANCEVALType},
    {301, "XDISTANCEFROMRIGHT", PT::zDISTANCEVALType},
    {302, "YDISTANCEFROMBOTTOM", PT::zDISTANCEVALType},
    {303, "XRATIO", PT::zUNSIGNED_INTEGERType},
    {304, "YRATIO", PT::zUNSIGNED_INTEGERType},
    {305, "ELEMENTID", PT::zUSHORT_INTEGERType},
    {306, "RESID", PT::zSIGNED_INTEGERType},
    {307, "TRUERESID", PT::zSIGNED_INTEGERType},
    {308, "FALSERESID", PT::zSIGNED_INTEGERType},
    {309, "RESNAME", PT::zSTRINGType},
    {310, "FILENAME", PT::zSTRINGType},
    {311, "FORGROUNDCOLOR", PT::zCOLORType},
    {312, "BACKGROUNDCOLOR", PT::zCOLORType},
    {313, "TEXTBACKGROUNDCOLOR", PT::zCOLORType},
    {314, "TEXTVALUESTYLE", PT::zUNSIGNED_INTEGERType},
    {315, "NAMECOLOR", PT::zCOLORType},
    {316, "VALUECOLOR", PT::zCOLORType},
    {317, "NAMEBACKGROUNDCOLOR", PT::zCOLORType},
    {318, "VALUEBACKGROUNDCOLOR", PT::zCOLORType},
    {319, "TITLEFONTFAMILY", PT::zFONTFAMILYVALType},
    {320, "TITLEFONTSIZE", PT::zUNSIGNED_INTEGERType},
    {321, "TITLEFONTSTYLE", PT::zFONTSTYLEVALType},
    {323, "NOSUPPRESSSUBREPLICATE", PT::zFLAGType},
    {324, "NAMEHEIGHT", PT::zUNSIGNED_INTEGERType},
    {325, "NAMEWIDTH", PT::zUNSIGNED_INTEGERType},
    {326, "VALHEIGHT", PT::zUNSIGNED_INTEGERType},
    {327, "VALWIDTH", PT::zUNSIGNED_INTEGERType},
    {328, "DATESPEC", PT::zDATESPECVALType},
    {329, "CRITERIA", PT::zCRITERIAVALType},
    {330, "ISSELECTABLE", PT::zFLAGType},
    {331, "FIRSTFOCUS", PT::zFLAGType},
    {332, "VALJUST", PT::zJUSTSPECType},
    {333, "NAMEJUST", PT::zJUSTSPECType},
    {334, "ITEMTYPEPROP", PT::zITEMTYPEVALType},
    {335, "CELLINDENTACTIONPROP", PT::zCELLINDENTACTIONVALType},
    {336, "INVERTONSELECTION", PT::zFLAGType},
    {337, "SUPERVISOR", PT::zUNSIGNED_INTEGERType},
    {338, "LISTBOXTYPE", PT::zLISTBOXTYPEVALType},
    {339, "EXTENDEDHEIGHT", PT::zUNSIGNED_INTEGERType},
    {340, "CHILDLISTATTRIBUTE", PT::zATTRIBUTEVALType},
    {341, "CHILDCOUNTATTRIBUTE", PT::zATTRIBUTEVALType},
    {342, "ROWHEIGHT", PT::zUNSIGNED_INTEGERType},
    {343, "INDENTWIDTH", PT::zUNSIGNED_INTEGERType},
    {344, "SORTED", PT::zFLAGType},
    {345, "ELEMENTNAME", PT::zSTRINGType},
    {346, "LINETYPE", PT::zLINETYPEVALType},
    {347, "BORDERTOPWIDTH", PT::zSIGNED_INTEGERType},
    {348, "BORDERLEFTWIDTH", PT::zSIGNED_INTEGERType},
    {349, "BORDERRIGHTWIDTH", PT::zSIGNED_INTEGERType},
    {350, "BORDERBOTTOMWIDTH", PT::zSIGNED_INTEGERType},
    {352, "ZOIDPROP", PT::zZOIDVALType},
    {353, "MINBOUNDS", PT::zRECTANGLEType},
    {354, "MAXBOUNDS", PT::zRECTANGLEType},
    {355, "ITEMVIEWPORT", PT::zUNSIGNED_INTEGERType},
    {356, "SNAPTOHEIGHT", PT::zFLAGType},
    {357, "ISVISIBLE", PT::zFLAGType},
    {358, "NAMEHEIGHTINPIX", PT::zUNSIGNED_INTEGERType},
    {359, "NAMEWIDTHINPIX", PT::zUNSIGNED_INTEGERType},
    {360, "VALHEIGHTINPIX", PT::zUNSIGNED_INTEGERType},
    {361, "VALWIDTHINPIX", PT::zUNSIGNED_INTEGERType},
    {362, "NAVIGATOR", PT::zUNSIGNED_INTEGERType},
    {363, "ITEMCLASSPROP", PT::zSTRINGType},
    {364, "REPLICATEPARAMSPROP", PT::zUNSIGNED_INTEGERType},
    {365, "NEWTITLEPROP", PT::zSTRINGType},
    {366, "VALUELIMITPROP", PT::zUNSIGNED_INTEGERType},
    {367, "TEXTALLOWMODFONTFAMILY", PT::zFLAGType},
    {368, "TEXTALLOWMODFONTSIZE", PT::zFLAGType},
    {369, "TEXTALLOWMODFONTFACE", PT::zFLAGType},
    {370, "TEXTALLOWMODJUSTIFICATION", PT::zFLAGType},
    {371, "TEXTALLOWMODCOLORS", PT::zFLAGType},
    {372, "TEXTALLOWMODNAMEDSTYLES", PT::zFLAGType},
    {373, "BDINHERITFONT", PT::zFLAGType},
    {374, "LEADING", PT::zUNSIGNED_INTEGERType},
    {492, "VALUE", PT::zSTRINGType},
    {815, "REFSTYLE", PT::zSIGNED_INTEGERType},
};
// Guards the count only; the ascending order that FindById relies on is not checked. The ids are
// not contiguous: 322, 351, 375 to 491 and 493 to 814 have no row, so an id can't be turned into a
// position by subtracting 261.
static_assert(std::size(kKeys) == 114);

using VC2 = BDLViewerClass;
// Rows must stay in ascending id order for FindById. The class and the last flag are independent:
// FILLEDRECTANGLECELL is still a Cell although no viewer class shows it. Ids 383, 385 to 387 and
// 431 are left out, and a lookup for them fails.
const BDLViewerTypeInfo kViewerTypes[] = {
    {379, "GALLEY", VC2::Galley, true},
    {380, "LINK", VC2::Leaf, true},
    {381, "BUTTON", VC2::Leaf, true},
    {382, "NAMEVAL", VC2::Leaf, true},
    {384, "FLOWVIEW", VC2::BodyBuilder, true},
    {388, "BITMAP", VC2::Leaf, true},
    {389, "ZMETA", VC2::Leaf, true},
    {390, "CHECKBOX", VC2::Leaf, true},
    {391, "CHILDSUMMARYCELL", VC2::Cell, true},
    {392, "TEXTCELL", VC2::Cell, true},
    {393, "KNOBCELL", VC2::Cell, true},
    {394, "ICONCELL", VC2::Cell, true},
    {395, "BOOLEANICONCELL", VC2::Cell, true},
    {396, "FILLEDRECTANGLECELL", VC2::Cell, false},
    {397, "CHECKMARKCELL", VC2::Cell, true},
    {398, "COLUMNHEADER", VC2::ColumnHeader, true},
    {399, "ROW", VC2::Row, true},
    {400, "VWARTICLE", VC2::WholeItem, true},
    {401, "VWMESSAGE", VC2::WholeItem, true},
    {402, "VWHIGHLIGHTS", VC2::WholeItem, true},
    {403, "VWLIBRARY", VC2::WholeItem, true},
    {404, "VWINFOBASE", VC2::WholeItem, true},
    {405, "VWFOLDER", VC2::WholeItem, true},
    {406, "VWDOCUMENT", VC2::WholeItem, true},
    {407, "VWITEM", VC2::WholeItem, true},
    {408, "SPACERCELL", VC2::Cell, true},
    {409, "VWITEMGALLEY", VC2::ItemGalley, true},
    {410, "VWDISCUSSIONGALLEY", VC2::Leaf, false},
    {411, "VWDISCUSSION", VC2::WholeItem, true},
    {412, "VWGRID", VC2::Leaf, false},
    {413, "VWTRASHCANCELL", VC2::Cell, true},
    {414, "VWCHANNELCHANGER", VC2::WholeItem, true},
    {415, "VWNV_TEXT", VC2::Leaf, false},
    {416, "VWBROWSER", VC2::Browser, true},
    {417, "VWBROWSADDRESSBOOK", VC2::Browser, true},
    {418, "VWBROWSDETAIL", VC2::Leaf, false},
    {419, "VWBROWSMEMBERDIR", VC2::Browser, true},
    {420, "VWBROWSRFU2", VC2::Leaf, false},
    {421, "VWBROWSRFU3", VC2::Leaf, false},
    {422, "VWBROWSRFU4", VC2::Leaf, false},
    {423, "VWBROWSRFU5", VC2::Leaf, false},
    {424, "VWBROWSRFU6", VC2::Leaf, false},
    {425, "VWBROWSRFU7", VC2::Leaf, false},
    {426, "VWBROWSRFU8", VC2::Leaf, false},
    {427, "VWNVLB_LISTBOX", VC2::Leaf, true},
    {428, "VWNVLB_DATADICTIONARY", VC2::Leaf, false},
    {429, "VWUNREADCELL", VC2::Cell, true},
    {430, "VWTEXTAGGREGATE", VC2::BodyBuilder, true},
    {432, "VWPLAINTEXT", VC2::BodyBuilder, true},
    {433, "VWDISCUSSIONGRID", VC2::Grid, true},
    {434, "VWFOLDERGRID", VC2::Grid, true},
    {435, "VWCHANNELCHANGERBUTTON", VC2::Leaf, true},
    {436, "VWINBOXGRID", VC2::Grid, true},
    {437, "VWNVLB_LISTEDITOR", VC2::Leaf, true},
    {438, "VWBOX", VC2::Leaf, true},
    {439, "VWNOTE", VC2::WholeItem, true},
};
// A row added or dropped must change this number too, and the header's comments that list the
// count and the id ranges.
static_assert(std::size(kViewerTypes) == 56);

// The number in a flow's name is not its element id: "flow0" is 3 and "flow6" is 9, as "body" and
// "side bar" take 1 and 2. Ids start at 1, which leaves 0 free to mean that no flow has the name.
const BDLFlowName kFlowNames[] = {
    {"body", 1},  {"side bar", 2}, {"flow0", 3}, {"flow1", 4}, {"flow2", 5},
    {"flow3", 6}, {"flow4", 7},    {"flow5", 8}, {"flow6", 9},
};

// Binary search over rows that have a myId member. The rows must be sorted by it in ascending
// order; in an unsorted table some ids that are present would not be found.
template <class Row>
const Row* FindById(std::span<const Row> theRows, uint16_t theId)
{
    // Stops at the first row whose id is not below theId. For key 322, which has no row, that is
    // the row of 323.
    auto it = std::lower_bound(theRows.begin(), theRows.end(), theId,
                               [](const Row& row, uint16_t id) { return row.myId < id; });
    // The end test has to come first, since an id above the last row leaves nothing to
    // dereference. The id is then compared because lower_bound also stops at the next larger one.
    // The result points into the table itself and stays valid for the whole run.
    return it != theRows.end() && it->myId == theId ? &*it : nullptr;
}

// Names are looked up for every word of a source, so each table gets a hash index on first use.
template <class Row>
class NameIndex {
public:
    // The index keeps views of the names and pointers to the rows, so the array behind theRows
    // must outlive it. The tables in this file do, being constants of static storage. An empty
    // span gives an index that finds nothing.
    explicit NameIndex(std::span<const Row> theRows)
    {
        // emplace leaves an existing entry alone, so if a name came twice the first row would win,
        // just as in the linear search of FindByName.
        for (const Row& row : theRows)
            myRows.emplace(std::string_view(row.myName), &row);
    }
    // Matches the whole name, with case. Null means that the table has no such name.
    const Row* Find(std::string_view theName) const
    {
        // find is used rather than operator[], which would insert an empty entry for each unknown
        // word and could not be called from a const method.
        auto found = myRows.find(theName);
        return found == myRows.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<std::string_view, const Row*> myRows;
};

// Linear counterpart of NameIndex, used for the flow names: with nine rows, a scan needs no index
// to be built or kept.
template <class Row>
const Row* FindByName(std::span<const Row> theRows, std::string_view theName)
{
    // theName is a string_view, so this compares characters and lengths and not the addresses of
    // the two strings.
    for (const Row& row : theRows)
        if (theName == row.myName)
            return &row;
    return nullptr;
}

} // namespace

std::span<const BDLKeyInfo> BDLKeys() { return kKeys; }

// Clears the flag bit before the search, since the table holds plain ids: 0x8105 becomes 0x0105,
// which is 261, ACTION. Without the mask every flagged id would lie above the last row and be
// missed.
const BDLKeyInfo* BDLFindKey(uint16_t theId) { return FindById<BDLKeyInfo>(kKeys, theId & ~BDLKey::FlagBit); }

const BDLKeyInfo* BDLFindKeyByName(std::string_view theName)
{
    // Built once, at the first call, and then shared by all later ones.
    static const NameIndex<BDLKeyInfo> theIndex(kKeys);
    return theIndex.Find(theName);
}

// Answers with one hash lookup whether a name is a key or a viewer type, where BDLFindKeyByName
// and BDLFindViewerTypeByName would take two. Both pointers are null for a name that is neither.
BDLNameClass BDLClassifyName(std::string_view theName)
{
    static const std::unordered_map<std::string_view, BDLNameClass> theIndex = [] {
        std::unordered_map<std::string_view, BDLNameClass> index;
        // operator[] creates the entry with two null pointers, and each loop fills only its own. A
        // name found in both tables would therefore carry both pointers, so callers that test just
        // one of them depend on the two sets staying disjoint.
        for (const BDLKeyInfo& key : kKeys)
            index[key.myName].myKey = &key;
        for (const BDLViewerTypeInfo& type : kViewerTypes)
            index[type.myName].myViewerType = &type;
        return index;
    }();
    auto found = theIndex.find(theName);
    // The entry is returned by value; the pointers inside it refer to the constant tables, so they
    // can be kept.
    return found == theIndex.end() ? BDLNameClass{} : found->second;
}

std::span<const BDLPropertyTypeInfo> BDLPropertyTypes() { return kPropertyTypes; }

// Indexes without a range check, so theType must be one of the enumerators. A number read from a
// file has to be checked against kBDLPropertyTypeCount before it is cast to the enum.
const BDLPropertyTypeInfo& BDLGetPropertyType(BDLPropertyType theType)
{
    return kPropertyTypes[static_cast<size_t>(theType)];
}

// Looks up one word at a time. Text such as "A|B" for a bit set is not split here, so the caller
// must separate the words and join their values. The same name is looked up only among the words
// of theType.
const BDLWord* BDLFindWord(BDLPropertyType theType, std::string_view theName)
{
    // The first call builds an index for every property type, not just for the one asked for.
    static const std::vector<NameIndex<BDLWord>> theIndexes = [] {
        std::vector<NameIndex<BDLWord>> indexes;
        // One index is added for each row, even for types without words, so that positions in the
        // vector still match the enum. Skipping the empty ones would shift all later types. For a
        // type such as zSTRINGType the index is empty and each search gives null.
        for (const BDLPropertyTypeInfo& type : kPropertyTypes)
            indexes.emplace_back(type.myWords);
        return indexes;
    }();
    return theIndexes[static_cast<size_t>(theType)].Find(theName);
}

// Compares with the stored value, not the token: for a unit spec, -4 finds BEDXF_POINTS but 727
// finds nothing. A combined value of a bit set, such as 18 for a bed size, matches no single word
// either, so the caller has to take it apart bit by bit.
const BDLWord* BDLFindWordByValue(BDLPropertyType theType, int32_t theValue)
{
    for (const BDLWord& word : BDLGetPropertyType(theType).myWords)
        if (word.myValue == theValue)
            return &word;
    return nullptr;
}

// On false, theValue is left as it was, so the caller must test the result before using it.
// Example for a unit spec: token 727 gives -4 and true, while token 731 matches no word and gives
// false.
bool BDLMapToken(BDLPropertyType theType, uint16_t theToken, int32_t& theValue)
{
    switch (theType) {
    // Only these three types have words whose value and token differ, so only they need the search
    // below. A new type with differing numbers must be added here, or its tokens would be stored
    // unchanged.
    case PT::zFONTFAMILYVALType:
    case PT::zITEMTYPEVALType:
    case PT::zUNITSPECVALType:
        break;
    default:
        // The unsigned 16-bit token widens without a sign, so a token passed through here is never
        // negative.
        theValue = theToken;
        return true;
    }
    // The word table is searched before the two special cases, so a token that has a word takes
    // that word's value.
    for (const BDLWord& word : BDLGetPropertyType(theType).myWords) {
        if (word.myToken == theToken) {
            theValue = word.myValue;
            return true;
        }
    }
    // Item type 77 has a token and no word.
    if (theType == PT::zITEMTYPEVALType && theToken == BDLItemTypeToken::Number77) {
        theValue = 77;
        return true;
    }
    if (theType == PT::zFONTFAMILYVALType) {
        // A token without a word is taken to be the font family number itself. This must come
        // after the word search, or 604 would be stored as 604 instead of 1000.
        theValue = theToken;
        return true;
    }
    // Reached only by item types and unit specs whose token has no value.
    return false;
}

std::span<const BDLViewerTypeInfo> BDLViewerTypes() { return kViewerTypes; }

// Unlike BDLFindKey this does not mask the flag bit, so theId must be the plain id.
const BDLViewerTypeInfo* BDLFindViewerType(uint16_t theId) { return FindById<BDLViewerTypeInfo>(kViewerTypes, theId); }

const BDLViewerTypeInfo* BDLFindViewerTypeByName(std::string_view theName)
{
    static const NameIndex<BDLViewerTypeInfo> theIndex(kViewerTypes);
    return theIndex.Find(theName);
}

// Asks the table instead of comparing with BDLViewerType::First and Last, because that range has
// gaps: 383 lies between them and is no viewer type.
bool BDLIsViewerType(uint16_t theId) { return BDLFindViewerType(theId) != nullptr; }

// Gives a printable text for any id, so the result needs no null test. The text is a literal and
// must not be freed.
const char* BDLViewerTypeName(uint16_t theId)
{
    const BDLViewerTypeInfo* info = BDLFindViewerType(theId);
    return info ? info->myName : "UnknowType";
}

// Decides by structural class alone: a ROW may hold viewers, but a TEXTCELL, being a Cell, may
// not.
bool BDLCanHoldViewers(BDLViewerClass theClass)
{
    // Every class is listed and there is no default, which lets a compiler warn when a new
    // enumerator has not been sorted into one of the two groups.
    switch (theClass) {
    case VC2::WholeItem:
    case VC2::Galley:
    case VC2::Row:
    case VC2::ColumnHeader:
    case VC2::Browser:
    case VC2::Grid:
    case VC2::ItemGalley:
        return true;
    case VC2::BodyBuilder:
    case VC2::Cell:
    case VC2::Leaf:
        return false;
    }
    // Reached only when theClass holds a number that is no enumerator, which is possible after a
    // cast.
    return false;
}

std::span<const BDLWord> BDLColors() { return kColorWords; }

std::span<const BDLFlowName> BDLFlowNames() { return kFlowNames; }

uint16_t BDLLookupFlowName(std::string_view theName)
{
    const BDLFlowName* flow = FindByName<BDLFlowName>(kFlowNames, theName);
    // 0 is no flow's element id, so it can't be mistaken for a match.
    return flow ? flow->myElementId : 0;
}

bool BDLIsFormat(uint16_t theFormat)
{
    // The last range ends at Negate and not at LastTime: 821 follows directly on the time formats
    // 817 to 820, so one comparison covers both. None counts as a format, so 0 gives true.
    return theFormat == BDLFormat::None || theFormat == BDLFormat::DT_SHORT || theFormat == BDLFormat::DT_LONG ||
           (theFormat >= BDLFormat::FirstTime && theFormat <= BDLFormat::Negate);
}

// Knows only the two date formats by name; the time formats and Negate have to be given by number.
uint16_t BDLFindFormatByName(std::string_view theName)
{
    if (theName == "DT_SHORT")
        return BDLFormat::DT_SHORT;
    if (theName == "DT_LONG")
        return BDLFormat::DT_LONG;
    // The same number as BDLFormat::None, which BDLIsFormat accepts, so callers must test for 0
    // here to notice an unknown name.
    return 0;
}
