#pragma once
// The command-status object of the state pass: handlers enable, disable, check and relabel
// commands by id while the pass runs. Each call takes effect at once on the menu being opened (and
// on every control carrying the command id in the views being updated), so a later call wins;
// commands that nobody mentions keep the state they had.

#include "platform/core/dyn_string.h"
#include "platform/core/object.h"
#include "platform/ui/forward.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

class cCommandStatus : public cObject {
    OV_CLASS(cCommandStatus, cObject)

    // The states said about one command during the pass; unset parts were not said.
    struct State {
        std::optional<bool> myIsEnabled;
        std::optional<bool> myIsChecked;
        std::optional<cDynString> myText;
    };

    cCommandStatus() = default;
    // A pass for a menu (its items and those of its popups take the states) and, optionally, the
    // controls of a view whose ids are command ids.
    explicit cCommandStatus(cMenu* theMenu, cView* theView = nullptr) : myMenu(theMenu), myView(theView) {}

    void Enable(uint16_t theCommand, int theState = 1);
    void Disable(uint16_t theCommand) { Enable(theCommand, 0); }
    void Check(uint16_t theCommand, int theState = 1);
    void SetText(uint16_t theCommand, std::string_view theText);

    // A 32-bit result that the pass may set, preset 0.
    int32_t GetResult() const { return myResult; }
    void SetResult(int32_t theResult) { myResult = theResult; }

    // What the pass said about a command; null when nothing was said.
    const State* Find(uint16_t theCommand) const;
    bool IsEnabled(uint16_t theCommand) const;   // false unless the pass enabled it
    bool IsChecked(uint16_t theCommand) const;

    cMenu* GetMenu() const { return myMenu; }
    cView* GetView() const { return myView; }

private:
    cMenu* myMenu = nullptr;   // not owned
    cView* myView = nullptr;   // not owned
    std::map<uint16_t, State> myStates;
    int32_t myResult = 0;
};
