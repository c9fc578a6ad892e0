#pragma once
// zVWCText: the cell that shows a text of its row (VALUE, usually bound to an attribute such as
// the title), cut with "..." where it does not fit and, on a selected row, inverted. A title cell
// shows the item's surcharge state as a small picture before the text. zVWCSummary shows a
// folder's title with its count of children: "Letters (3 items)".

#include "browsers/cell_viewer.h"
#include "platform/core/dyn_string.h"

#include <cstdint>
#include <memory>
#include <string>

class cFont;

class zVWCText : public zVWCell {
    OV_CLASS(zVWCText, zVWCell)

    static constexpr uint16_t kViewerType = 392;
    // The pictures of the surcharge states 1 to 3.
    static constexpr uint16_t kSurchargeBitmaps[3] = {205, 206, 207};

    using zVWCell::zVWCell;

    void ConstructPane() override;
    bool IsValid() const override;
    // The VALUE text for the row, or null.
    virtual std::unique_ptr<cDynString> GetValue(zBrowserRow& theRow);
    // theText cut to the characters that fit in theRect less the width of "...", then "...".
    void FitText(const cDeviceContext& theDC, std::string& theText, const cRect& theRect) const;
    uint16_t GetJustification() const { return myJustification; }
    uint16_t GetValueAttribute() const { return myValueAttribute; }

protected:
    void Paint(cDeviceContext& theDC, zBrowserRow& theRow, const cRect& theRowRect) override;

private:
    uint16_t myJustification = 0;
    const cFont* myFont = nullptr;   // the viewer's own font
    uint8_t myTextColor = 8;
    int32_t myWidth = 0;
    int32_t myEllipsisWidth = 0;
    uint16_t myValueAttribute = 0;
};

class zVWCSummary : public zVWCText {
    OV_CLASS(zVWCSummary, zVWCText)

    static constexpr uint16_t kViewerType = 391;
    static constexpr uint16_t kStrings = 266;

    using zVWCText::zVWCText;

    void ConstructPane() override;
    bool IsValid() const override;
    std::unique_ptr<cDynString> GetValue(zBrowserRow& theRow) override;
    // theTemplate with %%1 to %%3 replaced in one pass, so that a title holding "%%2" stays as it
    // is.
    static std::string FillTemplate(std::string_view theTemplate, std::string_view theFirst, std::string_view theSecond,
                                    std::string_view theThird);

private:
    cDynString mySingular, myPlural, myTemplate;
    uint16_t myCountAttribute = 47;
};
