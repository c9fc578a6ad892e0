#pragma once
// The labels of static and draw-text controls: the text as the program set it is kept on the
// widget; what shows has the "&" mnemonics taken out ("&&" shows one "&"). Private to platform/ui.

#include "platform/core/dyn_string.h"

#include <cstdint>
#include <string_view>

class QLabel;
class cView;

QLabel* MakeLabel(cView& theView, uint32_t theStyle);
void SetLabelText(cView& theView, std::string_view theText);
cDynString GetLabelText(const cView& theView);
