#pragma once
// zViewerWindow: the desktop window in which an item's top viewer lives; its owner is the item's
// inspector director. It turns the window system's close, restore, size and activation into
// director and viewer actions, keeps its minimum and maximum tracking sizes from the design, shows
// the waiting indicator while the item or its design is fetched, and routes commands between its
// viewer and the command dictionary (type code 445).
//
// The window owns the viewer it was handed (TakeViewer) and destroys it before it goes; the
// director destroys it earlier, while the window still stands, when it closes the window.
//
// zChange: the notice that the director hands its viewers after the item was saved.

#include "items/oid.h"
#include "platform/core/rect.h"
#include "platform/ui/view.h"
#include "viewers/forward.h"

#include <cstdint>
#include <memory>

class cFont;
class zBolt;
class zInspectorDirector;
class zWaiter;

class zViewerWindow : public cView {
    OV_CLASS(zViewerWindow, cView)

    // The style word's bits (the class library's, translated into window styles at creation).
    enum Style : uint16_t {
        kChild = 0x0001,
        kNoPopup = 0x0002,
        kPopup = 0x0004,
        kPopupToo = 0x0800,
        kPopupFramed = 0x0008,
        kPopupFramedToo = 0x0010,
        kThickFrame = 0x0040,
        kCaption = 0x0080,
        kSystemMenu = 0x0100,
        kMaximizeBox = 0x0200,
        kMinimizeBox = 0x0400,
        kMaximized = 0x1000,
        kMinimized = 0x2000,
        kDialogFrame = 0x4000,
    };
    // The two styles in use: item windows, and the window of the item opened at start-up, which
    // can be neither closed, maximised nor sized.
    static constexpr uint16_t kItemWindowStyle = 0x741;
    static constexpr uint16_t kStartUpWindowStyle = 0x401;

    // Coordinate units: pixels, quarter/eighth character units, 1/256 and 1/512 character units.
    static constexpr int16_t kPixelUnits = 1, kDialogCharUnits = -2, kFineCharUnits = -3;

    static constexpr uint16_t kCmdWaiterStep = 8635;
    static constexpr uint16_t kCmdWaitOver = 8636;
    static constexpr uint16_t kCmdCloseCriteria = 9187;
    static constexpr uint16_t kCmdCloseWindow = 258;
    static constexpr uint16_t kCmdRebuild = 8622;
    // The icon every viewer window shows.
    static constexpr uint16_t kIconResource = 100;

    // Made hidden in theDesktop (the MDI frame or its client area) and listed in theDirector;
    // its font is theFont, else the default font. The code that opened it shows it.
    zViewerWindow(cView* theDesktop, zInspectorDirector* theDirector, uint16_t theStyle, const cFont* theFont = nullptr);
    ~zViewerWindow() override;

    // The window's viewer when theWindow belongs to theDirector, else null.
    static zVWView* GetViewerFor(const cView* theWindow, const zInspectorDirector* theDirector);
    // The number of viewer windows that exist.
    static uint16_t GetWindowCount();
    // What a drag of the window shows: its icon (null when it has none).
    const cIcon* GetDragIcon() const { return GetIcon(); }

    zInspectorDirector* GetDirector() const;
    zVWView* GetViewer() const { return myViewer; }
    // Records theViewer as the window's top viewer (the item viewer does, at the top), or forgets
    // it (null). The window owns it only when it was handed over with TakeViewer.
    void SetViewer(zVWView* theViewer);
    void TakeViewer(std::unique_ptr<zVWView> theViewer);
    // Destroys the owned viewer now (the director does, before the window closes).
    void DestroyViewer();

    void SetMinTrackSize(const cRect& theRect);
    void SetMaxTrackSize(const cRect& theRect);
    // Fills each size whose two values are both non-zero.
    void GetTrackSizes(cPoint* theMaximum, cPoint* theMinimum) const;
    void SetFocusViewer(zVWView* theViewer) { myFocusViewer = theViewer; }
    zVWView* GetFocusViewer() const { return myFocusViewer; }
    // The focus flag: the window or a field of it has the input focus.
    bool HasFocusFlag() const { return HasFocusWithin(); }

    // The waiting indicator follows theWaiter: a step at each of its completions (8635), an end
    // when its wait is over (8636).
    void WatchWaiter(zWaiter* theWaiter);
    zBolt* GetBolt() const { return myBolt; }
    // Places the indicator again (over a viewer that has been laid out).
    void PlaceIndicator();

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    // The desktop restores the window; then every item viewer whose rebuild was skipped while the
    // window was an icon gets the rebuild, and its enclosure a deferred update.
    void Restore() override;

    // The viewer's routing first, then the dictionary; the other order.
    virtual uint16_t RouteCommand(uint16_t theCommand, cObject* theArgument, uint16_t thePhase, uint16_t* theOut);
    virtual uint16_t RouteCommandDictFirst(uint16_t theCommand, cObject* theArgument, uint16_t thePhase,
                                           uint16_t* theOut);

    // -- coordinate units
    int16_t GetUnits() const { return myUnits; }
    // Setting the character units -3 measures the font's characters again.
    void SetUnits(int16_t theUnits);
    void MeasureCharUnits();
    int32_t GetCharWidth() const { return myCharWidth; }
    int32_t GetCharHeight() const { return myCharHeight; }
    // A length in theFrom units times the multiplier, divided by the divisor, is the length in
    // theTo units.
    struct UnitScale {
        int32_t myXMultiplier, myXDivisor, myYMultiplier, myYDivisor;
        bool operator==(const UnitScale&) const = default;
    };
    UnitScale GetUnitScale(int16_t theFrom, int16_t theTo) const;
    static UnitScale UnitScaleFor(int16_t theFrom, int16_t theTo, int32_t theCharWidth, int32_t theCharHeight);

    // The window styles (WS_...) of a style word; theIsActiveMaximized tells whether the desktop's
    // active window is maximised.
    static uint32_t TranslateStyle(uint16_t theStyle, bool theIsActiveMaximized);
    uint16_t GetStyleWord() const { return myStyleWord; }

    // The director tells the window that it became the active one: a pending focus viewer takes
    // the focus.
    void OnActivated();

protected:
    // The window procedure's typed handlers: close and restore from the system menu (and the
    // window system's close), size.
    intptr_t OnSysCommand(uint16_t theCommand) override;
    void OnCloseRequest() override;
    void OnSize(int32_t theWidth, int32_t theHeight) override;

private:
    // The system menu's close: the viewer decides (258 with this window and 1).
    intptr_t AskViewerToClose();
    void StepIndicator(const cObject* theWaiter);

    std::unique_ptr<zVWView> myOwnedViewer;
    zVWView* myViewer = nullptr;        // the top viewer; owned when myOwnedViewer holds it
    zVWView* myFocusViewer = nullptr;   // not owned; cleared when taken
    zBolt* myBolt = nullptr;            // a child pane of the window (the window owns it)
    std::unique_ptr<cFont> myFont;
    cPoint myMinTrackSize{50, 50};
    cPoint myMaxTrackSize{1000, 1000};
    int32_t myCharWidth = 1;
    int32_t myCharHeight = 1;
    int16_t myUnits = kPixelUnits;
    uint16_t myStyleWord;
};

class zChange : public cObject {
    OV_CLASS(zChange, cObject)

    static constexpr uint16_t kItemSaved = 1;

    zChange(const zOID& theSubject, uint16_t theCode, std::unique_ptr<cObject> theOwned = nullptr)
        : mySubject(theSubject), myCode(theCode), myOwned(std::move(theOwned)) {}

    const zOID& GetSubject() const { return mySubject; }
    uint16_t GetCode() const { return myCode; }
    cObject* GetOwned() const { return myOwned.get(); }

private:
    zOID mySubject;
    uint16_t myCode;
    std::unique_ptr<cObject> myOwned;
};
