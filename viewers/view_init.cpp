#include "viewers/view_init.h"

zViewInit::~zViewInit() = default;
