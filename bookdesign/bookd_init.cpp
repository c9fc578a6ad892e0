#include "bookdesign/bookd_init.h"

zBookdInit::~zBookdInit() = default;
