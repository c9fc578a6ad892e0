/*
 * Builds the test view in the current application's MDI frame, with a string resource as its
 * title, puts the pane into it and then shows it; without such a frame nothing is built.
 */
#include "shell/kestrin_document.h"

#include "platform/core/resource_templates.h"
#include "platform/ui/application.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/view.h"
#include "testharness/kestrin_pane.h"

#include <optional>

namespace {

constexpr uint16_t kStringList = 100;
constexpr uint16_t kWindowTitle = 11265;

}   // namespace

void zzKestrinDocument::BuildPane()
{
    cApplication* theApplication = cApplication::GetCurrent();
    cMDIFrame* theFrame = theApplication ? theApplication->GetMDIFrame() : nullptr;
    if (!theFrame)
        return;
    std::optional<cStringListResource> theStrings = cStringListResource::Find(kStringList);
    // The title is a string_view, so theStrings must stay alive while the view is constructed. A
    // missing list or entry gives an empty title.
    std::optional<std::string_view> theTitle = theStrings ? theStrings->FindText(kWindowTitle) : std::nullopt;
    auto* theView = new cView(theFrame, theTitle.value_or(std::string_view()), this);
    // The test pane fills the view and follows its size.
    cPaneGeometry theFill;
    theFill.myUnit = cPaneGeometry::Pixels;
    theFill.myHorzSizing = theFill.myVertSizing = cPaneGeometry::FromStart | cPaneGeometry::FromEnd;
    new zzKestrinPane(theView, this, theFill);
    theView->Show(1);
}
