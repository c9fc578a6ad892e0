#pragma once
// The status panel: a line of text and, below it, a small gauge box that shows either a fill bar
// (known progress) or moving slanted stripes (work of open-ended length). Reporters never write
// to it directly: each owns a status object, and a status manager decides whose calls reach it.
// On being built from a template it announces itself to its director (command 9037).

#include "platform/core/dyn_string.h"
#include "platform/ui/pane.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

class cBitmap;
class zBarberChore;
class zRepaintChore;

class zStatusPanel : public cPane {
    OV_CLASS(zStatusPanel, cPane)

    static constexpr uint16_t kAnnounceCommand = 9037;
    static constexpr uint32_t kStripeIntervalMs = 250;
    static constexpr COLORREF kDefaultColour = 0x01000008;
    // The text and the bar are repainted at most once in this interval: a download changes them
    // far more often than a screen shows. A change within it is painted when the interval ends.
    static constexpr uint32_t kRepaintIntervalMs = 16;
    // Milliseconds, of which only differences count; tests install their own, null restores the
    // steady clock.
    using Clock = std::function<uint32_t()>;
    static void SetClock(Clock theClock);

    explicit zStatusPanel(const cTemplateItem& theItem);
    // A panel of its own (the Task List window's status line, tests).
    zStatusPanel(cView* theEnclosure, const cRect& theRect, cBureaucrat* theDirector = nullptr);
    ~zStatusPanel() override;

    // The text; its line is repainted at the next paint that the interval allows.
    void SetText(std::string_view theText);
    std::string_view GetText() const { return myText.View(); }
    // The fill bar: min(value, gauge width); answers the new fill. The bar is drawn at the next
    // paint that the interval allows.
    int32_t SetFill(int32_t theValue);
    int32_t GetFill() const { return myFill; }
    // Answers the previous value; a change repaints the whole panel.
    uint16_t SetGaugeHidden(uint16_t theFlag);
    uint16_t IsGaugeHidden() const { return myGaugeHidden; }
    void StartAnimation();
    void StopAnimation();
    bool IsAnimating() const { return myAnimation != nullptr; }

    // Layout.
    void SetGaugeSize(int32_t theWidth, int32_t theHeight);
    void SetGaugeWidth(int32_t theWidth) { SetGaugeSize(theWidth, myGaugeHeight); }
    void SetGaugeHeight(int32_t theHeight) { SetGaugeSize(myGaugeWidth, theHeight); }
    void SetGaugeColour(COLORREF theColour);
    void SetTextWidth(int32_t theWidth);
    void SetGaugeFrame(uint16_t theFlag) { myGaugeFrame = theFlag ? 0 : 2; }
    void SetTextOrigin(int32_t theX, int32_t theY) { myTextX = theX; myTextY = theY; }
    void SetGaugeOrigin(int32_t theX, int32_t theY) { myGaugeX = theX; myGaugeY = theY; }
    void SetBorder(uint16_t theBorder) { myBorder = theBorder; }
    void SetStripeSteps(uint16_t theSteps) { myStripeSteps = theSteps; }

    int32_t GetTextX() const { return myTextX; }
    int32_t GetTextY() const { return myTextY; }
    int32_t GetTextWidth() const { return myTextWidth; }
    int32_t GetGaugeX() const { return myGaugeX; }
    int32_t GetGaugeY() const { return myGaugeY; }
    int32_t GetGaugeWidth() const { return myGaugeWidth; }
    int32_t GetGaugeHeight() const { return myGaugeHeight; }
    uint16_t GetBorder() const { return myBorder; }
    uint16_t GetGaugeFrameField() const { return myGaugeFrame; }
    // The gauge box and the box one pixel inside its frame.
    cRect GetGaugeRect() const;
    cRect GetGaugeInnerRect() const;

    // The stripes: the off-screen pattern (built on first use), its lean and period.
    struct cStripeMetrics {
        int32_t myLean = 0;
        int32_t myPeriod = 0;
        int32_t myWidth = 0;
        int32_t myHeight = 0;
    };
    // For an inner box of theWidth x theHeight; nothing (all 0) when theSteps is 0.
    static cStripeMetrics ComputeStripes(int32_t theInnerWidth, int32_t theInnerHeight, uint16_t theSteps);
    const cBitmap* GetStripePattern() const { return myStripePattern.get(); }
    // The phase shared by every panel.
    static uint16_t GetStripePhase();
    static void SetStripePhase(uint16_t thePhase);

    void Draw(cDeviceContext& theDC, const cRect& theUpdateRect) override;
    int TakeFocus() override { return 0; }
    // The gauge; with theRepaint the inner box is repainted.
    void DrawGauge(bool theRepaint);
    // One step of the moving stripes.
    void StepAnimation() { DrawGauge(true); }

protected:
    // The line the text is drawn in, as wide as the text may be.
    cRect GetTextBox() const;

private:
    friend class zRepaintChore;

    void InitLayout();
    // Invalidates theRect now, or gathers it for the end of the interval that a paint began.
    void Refresh(const cRect& theRect);
    // The end of the interval: invalidates what was gathered, or waits on while the interval runs.
    void RefreshGathered();
    uint32_t MsSinceLastPaint() const;
    void Announce(cBureaucrat* theDirector);
    void DrawGaugeInto(cDeviceContext& theDC);
    void DrawStripes(cDeviceContext& theDC);
    void MakeStripePattern();

    cDynString myText;
    int32_t myTextWidth = -1;
    int32_t myTextX = 10;
    int32_t myGaugeX = 10;
    int32_t myTextY = 0;
    int32_t myGaugeY = 0;
    uint16_t myBorder = 1;
    uint16_t myGaugeFrame = 0;
    uint16_t myGaugeHidden = 0;
    int32_t myGaugeWidth = 0;
    int32_t myGaugeHeight = 0;
    int32_t myFill = 0;
    std::unique_ptr<zBarberChore> myAnimation;
    COLORREF myFrameColour = kDefaultColour;
    uint16_t myStripeSteps = 6;
    COLORREF myGaugeColour = kDefaultColour;
    std::unique_ptr<cBitmap> myStripePattern;
    std::optional<uint32_t> myLastPaint;   // the clock at the panel's last paint
    cRect myGathered;
    std::unique_ptr<zRepaintChore> myRepaint;   // while changes are gathered
};
