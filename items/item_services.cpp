/*
 * Gives the answers that hold until a shell installs its own, and tracks the navigator of the
 * running open.
 */
#include "items/item_services.h"

#include <utility>

void zItemServices::OpenOnDesktop(zItem&, zWaiter*, int32_t, uint32_t) {}

bool zItemServices::ConfirmSurcharge(const zOID&) { return true; }

bool zItemServices::IsEditorialMode() const { return false; }

namespace {
zNavigator* theOpeningNavigator = nullptr;
}

// Guards nest: an inner one hides the outer navigator and puts it back when destroyed.
zItemServices::OpeningNavigator::OpeningNavigator(zNavigator* theNavigator)
    : myPrevious(std::exchange(theOpeningNavigator, theNavigator))
{
}

zItemServices::OpeningNavigator::~OpeningNavigator() { theOpeningNavigator = myPrevious; }

zNavigator* zItemServices::OpeningNavigator::Get() { return theOpeningNavigator; }
