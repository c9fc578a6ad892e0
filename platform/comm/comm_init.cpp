/*
 * Defines the start-up object's destructor out of line, with default behaviour.
 */
#include "platform/comm/comm_init.h"

cCommInit::~cCommInit() = default;
