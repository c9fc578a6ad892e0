/*
 * Registers the item windows' top viewer under number 475.
 */
#include "tests/viewers/item_window_fixture.h"

namespace {

// Constructed during static initialization, so no test names it.
const TestViewerRegistration theRegistration([] {
    zInspectorRegistry::Register("TestWindowViewer", kTestWindowViewer, nullptr, zViewClassNode::WholeItem,
                                 zVWItem::kViewerType, 1);
});

}   // namespace
