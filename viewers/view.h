#pragma once
// zVWView: the base of every viewer (viewer type 442). A viewer shows one book-design element: it
// keeps the element, the named style the element names, its enclosing collection and, once
// built, its pane. Viewers form one tree per viewer window, an item viewer at the top. The base
// gives what every viewer shares: the state word, change tracking and saving to the item,
// deferred updates, selection with its counts, command routing through the command dictionary
// along the viewer-type chain, and property lookup through the design with typed accessors.
//
// The element and the style belong to the design's layout, which outlives the tree; the viewer
// owns its pane, its border pane and its fonts.

#include "bookdesign/bd_key.h"
#include "browsers/forward.h"
#include "bookdesign/bd_key_value.h"
#include "bookdesign/book_design_id.h"
#include "items/attribute_value.h"
#include "items/oid.h"
#include "platform/core/point.h"
#include "platform/core/rect.h"
#include "platform/ui/bureaucrat.h"
#include "viewers/forward.h"

#include <cstdint>
#include <memory>

class cDynString;
class cDynStringList;
class cFont;
class cPane;
struct cPaneGeometry;
class cString;
class zBDElem;
class zCmdList;
class zItemHolder;

class zVWView : public cBureaucrat {
    OV_CLASS(zVWView, cBureaucrat)

    static constexpr uint16_t kViewerType = 442;

    // The state word's bits that every viewer shares.
    enum State : uint32_t {
        VW_CONSTRUCTED_STATE = 0x1,
        VW_UPDATE_PENDING_STATE = 0x2,
        VW_BEING_BUILT_STATE = 0x4,
        VW_PANE_CONSTRUCTED_STATE = 0x8,
        VW_BUILDING_SUBVIEWERS_STATE = 0x10,
        VW_DORMANT_STATE = 0x20,
        VW_REFRESHING_STATE = 0x400,   // SetChanged does nothing
        VW_BUILD_FAILED_STATE = 0x1000,
        VW_CHANGED_STATE = 0x2000,
        VW_EDITABLE_STATE = 0x4000,
        VW_BEING_DESTROYED_STATE = 0x8000,
        VW_RELEASING_PANES_STATE = 0x20000,
        VW_LAID_OUT_STATE = 0x80000,
        VW_BORDER_ADDED_STATE = 0x100000,
        VW_SELECTED_STATE = 0x200000,
        VW_MARKED_DIRTY_STATE = 0x8000000,
    };
    static constexpr uint32_t kInitialState = VW_CONSTRUCTED_STATE | VW_BEING_BUILT_STATE;

    // Commands the base knows: the deferred update, and the selection collection.
    static constexpr uint16_t ID_CMD_DEFERRED_UPDATE = 8667;
    static constexpr uint16_t ID_CMD_COLLECT_SELECTION = 9059;
    // Command routing answers (the command dictionary's).
    static constexpr uint16_t kNotHandled = 2, kNoHandler = 3;

    // theIndex, the builder's running element index, is passed on by factories; the base does not
    // read it. theEnclosure is null only for the top viewer.
    zVWView(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement, uint16_t* theIndex,
            uint16_t theViewerType);
    ~zVWView() override;

    // Registers the class with the inspector registry and the base's selection handler with the
    // command dictionary (once each).
    static void RegisterClass();

    // -- state
    uint32_t GetState() const { return myState; }
    bool IsState(uint32_t theBits) const { return (myState & theBits) != 0; }
    void SetState(uint32_t theBits, bool theOn) { myState = theOn ? (myState | theBits) : (myState & ~theBits); }
    const zBDElem* GetElement() const { return myElement; }
    const zBDElem* GetStyle() const { return myStyle; }
    zVWCollection* GetEnclosure() const { return myEnclosure; }
    uint16_t GetViewerType() const { return myViewerType; }
    int16_t GetSelectionCount() const { return mySelectionCount; }
    bool IsGalleyPlaced() const { return myGalleyPlacement; }
    void SetGalleyPlaced(bool theFlag) { myGalleyPlacement = theFlag; }

    // -- panes
    cPane* GetOwnPane() const { return myPane.get(); }
    void SetPane(std::unique_ptr<cPane> thePane);
    cPane* GetBorderPane() const { return myBorderPane.get(); }
    void SetBorderPane(std::unique_ptr<cPane> thePane);
    // The own pane, else the nearest enclosure's (a missing pane is a failed check).
    cPane* FindPane() const;
    cPane* GetPane() const;
    cPane* GetOuterPane() const { return myBorderPane ? myBorderPane.get() : myPane.get(); }
    virtual cPane* GetOuterPaneVirtual() const { return GetOuterPane(); }

    // -- the bureaucrat: command 8667 runs the pending update
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    // 0 for command 0; else the supervising viewer's answer (or that of the viewer supervising
    // the supervisor, a pane's owner); else 0.
    int QueryCommand(uint16_t theCommand) override;
    // Whether this viewer carries theCommand out itself, wherever in the window the control that
    // gives it sits (a browser's own commands); its QueryCommand then answers the command's state.
    virtual bool IsCommandTaker(uint16_t theCommand) const { (void)theCommand; return false; }

    // -- building and updating
    virtual void ConstructPane() {}
    virtual void Update();
    virtual void MarkDirty() { SetState(VW_MARKED_DIRTY_STATE, true); }
    virtual void Refresh() {}
    bool IsUpdatePending() const { return IsState(VW_UPDATE_PENDING_STATE); }
    void SetUpdatePending(bool theFlag) { SetState(VW_UPDATE_PENDING_STATE, theFlag); }
    // Posts one deferred update; further requests before it runs cost nothing.
    void PostUpdate();

    // -- placement, fonts and colours
    // The placement of the viewer's pane from the design: theWidth and theHeight come in as the
    // viewer's defaults. Adds the border pane the design asks for (once), which then encloses the
    // pane and gives the placement inside it.
    struct Placement {
        int16_t myUnit = -1;
        uint16_t myVertSizing = 0;
        uint16_t myHorzSizing = 0;
        int32_t myY = 0;
        int32_t myX = 0;
        zVWView* myOwner = nullptr;
        cPane* myEnclosingPane = nullptr;
        // A pane's geometry: this place, its unit and sizing, and theWidth by theHeight.
        cPaneGeometry ToGeometry(int32_t theWidth, int32_t theHeight) const;
    };
    void GetGeometryParams(Placement& thePlacement, int32_t& theHeight, int32_t& theWidth);
    // The outer pane's rectangle in the enclosure's pane coordinates (an empty one without a pane).
    virtual cRect GetBounds() const;
    // Moves the outer pane to theRect with repainting; nothing without a pane.
    void SetBounds(const cRect& theRect);
    // The design's background colour on thePane (null: FindPane).
    void ApplyPaneColors(cPane* thePane = nullptr);
    // The normal font (theFontKey FONTFAMILY) or the title font (TITLEFONTFAMILY), read from the
    // design once and cached.
    static constexpr uint16_t kFONTFAMILY = 267, kTITLEFONTFAMILY = 319;
    const cFont& GetFont(uint8_t theDefaultStyle, uint16_t theDefaultFamily, uint32_t theDefaultSize,
                         uint16_t theFontKey = kFONTFAMILY);
    // The text's width and the font's line height.
    void MeasureText(const cString& theText, const cPane& thePane, int32_t& theHeight, int32_t& theWidth,
                     uint16_t theFontKey = kFONTFAMILY);
    // Cuts theText to fit theRect's width with "..." (at a break when one fits well), then appends
    // theSuffix (null: none).
    void FitText(cString& theText, const cRect& theRect, const cString* theSuffix);
    virtual bool IsGalley() const { return false; }

    // -- change tracking and saving
    virtual bool IsChanged() const { return IsState(VW_CHANGED_STATE); }
    // A set flag marks the whole chain up to the top first.
    virtual void SetChanged(bool theFlag);
    virtual bool IsEditable() const { return IsState(VW_EDITABLE_STATE); }
    // Stores the element's attribute-bound key-values into the item with GetValueForKey's values,
    // then clears the changed state. Answers whether any was stored (0 without the item).
    virtual int SaveToItem();
    // The value of an attribute-bound key; the base supplies none.
    virtual bool GetValueForKey(zBDKey theKey, uint16_t theAttribute, zAttributeValue& theValue);

    // -- the enclosure's answers (the item viewer answers its own)
    // The navigator of the browser list the item was opened from; null when none.
    virtual zNavigator* GetNavigator() const;
    // The holder of the item shown: flagged properties take their values from its item.
    virtual const zItemHolder* GetPropertyContext() const;
    zOID GetItemzOID() const;
    // A new object standing for the item shown, the target of commands at type 441; none here.
    virtual std::unique_ptr<cObject> NewItemCommandTarget() { return nullptr; }
    virtual const zOID* GetAssociatedzOID() const { return nullptr; }
    virtual zVWView* GetDesignItemViewer();
    virtual zVWView* GetItemViewer();
    // The item viewer's designs and section mode; a plain viewer has none.
    virtual zBookDesignID GetBookDesignID() const { return zBookDesignID(); }
    virtual zBookDesignID GetSecondDesignID() const { return zBookDesignID(); }
    virtual uint16_t GetSectionMode() const { return 0; }
    virtual bool IsItemViewer() const { return false; }
    virtual bool IsCollection() const { return false; }
    // The top viewer when it is an item viewer, else null.
    zVWView* GetSuperEnclosure();

    // -- selection
    // A click: offered to the enclosure first; taken here when this is the target (null: this).
    // theSelect answers whether the click selects (nothing in the subtree was selected).
    virtual int SelectByClick(zVWView* theTarget, zVWView* theSource, cPoint theFirst, cPoint theSecond, uint16_t theFlags,
                              int* theSelect);
    virtual void Select();
    virtual void Deselect();
    virtual void DeselectAll() { Deselect(); }
    virtual bool IsSelected() const { return IsState(VW_SELECTED_STATE); }
    virtual bool IsShownSelected() const { return IsSelected(); }
    virtual void SelectionChanged();
    virtual void IncrementSelection();
    virtual void DecrementSelection();
    virtual bool HasSelection() const { return mySelectionCount >= -1; }
    // DeselectAll on the window's whole tree.
    void ClearSelection();

    // -- command routing; a result with the bit of value 2 set passes the command on
    virtual uint16_t DoCommand(uint16_t theCommand, cObject* theArgument, uint16_t thePhase, uint16_t* theOut);
    virtual uint16_t DoCommandDictionaryFirst(uint16_t theCommand, cObject* theArgument, uint16_t thePhase,
                                              uint16_t* theOut);
    virtual uint16_t HandleOwnCommand(uint16_t, cObject*, uint16_t, uint16_t*) { return kNoHandler; }
    virtual uint16_t HandleOwnCommandLast(uint16_t, cObject*, uint16_t, uint16_t*) { return kNoHandler; }
    // The handlers of the viewer type, then of each parent type, then at 441 for the item shown
    // when the type asks for it.
    virtual uint16_t DispatchThroughDictionary(uint16_t theCommand, cObject* theArgument, uint16_t thePhase,
                                               uint16_t* theOut);
    // Asks each listed command's state (in the order its route flag gives) and applies it.
    virtual void UpdateCommandListStates(const zCmdList& theList, cObject* theArgument);

    // -- the tree
    virtual bool IsValid() const;
    // True, with theFound this viewer, when theElement is this viewer's own.
    virtual bool FindViewerForElement(const zBDElem* theElement, zVWView*& theFound);
    // Resolves the element's SUPERVISOR: the viewer of that element of the enclosure becomes the
    // supervising object (its pane when it has one).
    using cBureaucrat::SetSupervisor;
    virtual void SetSupervisor();

    // -- named styles: the item viewer's design, then its section design
    bool FindStyle(uint32_t theStyleNumber);
    void SetStyle(uint32_t theStyleNumber);
    // The named style theStyleNumber of theItemViewer's designs, or null.
    static const zBDElem* FindNamedStyle(zVWView* theItemViewer, uint32_t theStyleNumber);

    // -- property lookup: 1 when found, the value (an object of an object kind, owned by the
    // value) resolved with the property context of the viewer where it was found. A viewer
    // without an element has no key-values: the searches go on to its enclosure.
    int FindProperty(zBDKey theKey, zBDValue& theValue);
    int FindInheritedProperty(zBDKey theKey, zBDValue& theValue);
    // Mode 1 starts at the named style theStyleNumber (when not 0) and then at this viewer; other
    // modes at this viewer's element and style, then (recursing) each enclosure's. Not found with
    // theStoreDefault, the value becomes theDefault.
    enum LookupMode : uint16_t { ElementFirst = 0, NamedStyleFirst = 1 };
    int LookupProperty(zBDKey theKey, zBDValue& theValue, bool theRecurse, bool theStoreDefault,
                       zAttributeValue theDefault, uint16_t theMode, uint32_t theStyleNumber);

    // -- typed accessors: each member answers 1 when the key was found; the plain members leave
    // the out value alone otherwise, the OrDefault members store the default. Numbers keep as
    // many low bits as their type has. The object families answer only keys of their own kind,
    // since another kind's object would be read as the wrong class.
#define OV_VIEW_ACCESSORS(Name, Type)                                                                     \
    int GetInherited##Name(zBDKey theKey, Type& theValue);                                                \
    int GetInherited##Name##OrDefault(zBDKey theKey, Type& theValue, Type theDefault);                    \
    int Get##Name(zBDKey theKey, Type& theValue);                                                         \
    int Get##Name##OrDefault(zBDKey theKey, Type& theValue, Type theDefault);                             \
    int Lookup##Name(zBDKey theKey, Type& theValue, uint32_t theStyle);                                   \
    int Lookup##Name##OrDefault(zBDKey theKey, Type& theValue, uint32_t theStyle, Type theDefault);       \
    int LookupOwn##Name(zBDKey theKey, Type& theValue, uint32_t theStyle);                                \
    int LookupOwn##Name##OrDefault(zBDKey theKey, Type& theValue, uint32_t theStyle, Type theDefault);    \
    int LookupStyle##Name(zBDKey theKey, Type& theValue, uint32_t theStyle);                              \
    int LookupStyle##Name##OrDefault(zBDKey theKey, Type& theValue, uint32_t theStyle, Type theDefault);
    OV_VIEW_ACCESSORS(Enum, uint16_t)
    OV_VIEW_ACCESSORS(Long, int32_t)
    OV_VIEW_ACCESSORS(ULong, uint32_t)
    OV_VIEW_ACCESSORS(Distance, int16_t)
    OV_VIEW_ACCESSORS(UShort, uint16_t)
    OV_VIEW_ACCESSORS(Color, uint8_t)
    // The object families hand over a new object; the default, when stored, is null.
    OV_VIEW_ACCESSORS(zOID, std::unique_ptr<zOID>)
    OV_VIEW_ACCESSORS(String, std::unique_ptr<cDynString>)
    OV_VIEW_ACCESSORS(Rect, std::unique_ptr<cRect>)
    OV_VIEW_ACCESSORS(StringList, std::unique_ptr<cDynStringList>)
#undef OV_VIEW_ACCESSORS

protected:
    // The value of theKeyValue resolved with this viewer's property context.
    zBDValue ResolveValue(const zBDKeyValue& theKeyValue) const;

private:
    // Which search an accessor uses.
    enum class Search { Inherited, Own, Lookup, LookupOwn, LookupStyle };
    int RunSearch(Search theSearch, zBDKey theKey, zBDValue& theValue, uint32_t theStyle);
    template <class T>
    int Access(Search theSearch, zBDKey theKey, T& theValue, uint32_t theStyle, const T* theDefault);
    template <class T>
    int AccessObject(Search theSearch, zBDKey theKey, std::unique_ptr<T>& theValue, uint32_t theStyle,
                     bool theStoreDefault);

    std::unique_ptr<cFont> myFont;
    std::unique_ptr<cFont> myTitleFont;
    int16_t mySelectionCount = -1;
    const zBDElem* myElement;
    const zBDElem* myStyle = nullptr;
    zVWCollection* myEnclosure;
    uint32_t myState = kInitialState;
    bool myGalleyPlacement = false;
    std::unique_ptr<cPane> myPane;
    std::unique_ptr<cPane> myBorderPane;
    uint16_t myViewerType;
};

// The number of items selected in theViewer (null: asked through the application's routing).
uint32_t CountSelection(zVWView* theViewer);
// Empties theSelection, fills it with the ids of the items selected in theViewer (null: through
// the application's routing) and answers whether it holds any.
bool CollectSelection(zVWView* theViewer, zOIDCollection& theSelection);
