// The shell's dialog templates as the user sees them: every control that shows lies inside its
// dialog, so nothing is cut off at an edge.

#include "platform/ui/dialog_box.h"
#include "tests/shell/shell_fixture.h"

namespace {

TEST_F(ShellTest, EveryShellDialogShowsAllItsControlsInsideItsFrame)
{
    Start();
    struct Case {
        uint16_t myTemplate;
        const char* myName;
    };
    const Case kDialogs[] = {
        {9626, "login"},           {12985, "enter password"},      {12814, "change password"},
        {12984, "preferences"},    {12986, "select days"},         {10236, "about"},
        {10241, "information"},    {10206, "connection settings"}, {9003, "attach"},
        {9004, "detach"},
    };
    for (const Case& c : kDialogs) {
        SCOPED_TRACE(c.myName);
        cDialogBox theDialog(myApp.get(), c.myTemplate);
        const cRect theClient = theDialog.GetClientRect();
        ASSERT_GT(theDialog.GetChildCount(), 0u);
        for (cView* theChild : theDialog.GetChildren()) {
            if (!theChild->IsVisible())
                continue;
            const cRect theRect = theChild->GetRect();
            EXPECT_TRUE(theRect.GetLeft() >= 0 && theRect.GetTop() >= 0 && theRect.GetRight() <= theClient.GetWidth()
                        && theRect.GetBottom() <= theClient.GetHeight())
                << "control " << theChild->GetId() << " reaches past the dialog";
        }
    }
}

}   // namespace
