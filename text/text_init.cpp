#include "text/text_init.h"

zTextInit::~zTextInit() = default;
