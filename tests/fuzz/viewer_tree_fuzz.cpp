// Reads arbitrary bytes as a stored book design and builds the viewer tree of its first layout:
// whatever the levels and viewer types of a damaged layout, the build must end in a tree or in the
// program's error, never read outside the layout or crash.

#include "bookdesign/bd_item.h"
#include "bookdesign/bd_layout.h"
#include "items/db_constructors.h"
#include "platform/core/error.h"
#include "platform/ui/show_message.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "viewers/collection.h"
#include "viewers/view_init.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// The top of the tree: shows nothing but the layout.
class FuzzTop : public zVWCollection {
    OV_CLASS(FuzzTop, zVWCollection)
    FuzzTop(const zBDLayout& theLayout)
        : zVWCollection(nullptr, nullptr, theLayout.GetFirstElement(), nullptr, kViewerType), myLayout(&theLayout)
    {
    }
    void ConstructPane() override { SetState(VW_PANE_CONSTRUCTED_STATE, true); }
    const zBDLayout* GetLayout() const override { return myLayout; }

private:
    const zBDLayout* myLayout;
};

zDBConstructors& Constructors()
{
    static zDBConstructors theConstructors;
    static const bool theRegistered = [] {
        zBDItem::RegisterClass();
        zViewInit::RegisterViewerClasses();
        // Boxes of unknown viewer types are answered at once.
        SetMessagePresenter([](std::string_view, std::string_view, uint16_t) { return 1; });
        return true;
    }();
    (void)theRegistered;
    return theConstructors;
}

std::string Linearized(zBDItem& theDesign)
{
    zLinearizer target;
    theDesign.Linearize(target);
    return std::string(reinterpret_cast<const char*>(target.GetBuffer()), target.GetLength());
}

void AddElement(zBDLayout& theLayout, uint16_t theType, uint8_t theLevel, bool theVisible = true)
{
    auto element = std::make_unique<zBDElem>(theType, theLevel);
    if (!theVisible)
        element->SetShort(zBDKey(357), 0);
    theLayout.AppendElement(std::move(element));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Constructors();
    zDecompressor source(data, uint32_t(size), zLinearizer::StoreForm);
    try {
        std::unique_ptr<zTransferable> object = CreateStorable(source);
        auto* design = dynamic_cast<zBDItem*>(object.get());
        const zBDLayout* layout = design ? design->GetFirstLayout() : nullptr;
        if (!layout || !layout->GetFirstElement())
            return 0;
        FuzzTop top(*layout);
        top.ConstructPane();
        uint16_t index = 0;
        top.BuildSubviewers(layout->GetFirstElement()->GetLevel(), &index);
        top.ForEachViewer([](zVWView& theViewer) { return theViewer.IsValid() ? 0 : 0; });
    } catch (const cError&) {
        // xKesGeneral and the class library's errors: the refusal of bad input.
    }
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    const zOID id = zBookDesignID(int32_t(24)).GetzOID();
    zBDItem design(id);
    auto layout = std::make_unique<zBDLayout>(1, 1);
    AddElement(*layout, 443, 1);
    AddElement(*layout, 454, 2);
    AddElement(*layout, 453, 3);
    AddElement(*layout, 453, 5);
    AddElement(*layout, 396, 2);
    AddElement(*layout, 453, 2, false);
    AddElement(*layout, 454, 2);
    AddElement(*layout, 453, 3);
    design.AppendLayout(std::move(layout));
    seeds.push_back(Linearized(design));
}
