#pragma once
// The base of the developer test objects: a command target under the application that owns the
// command ids of its Test-menu entries, enables its own entry and keeps a check mark for it.

#include "platform/ui/bureaucrat.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

class zzTestObj : public cBureaucrat {
    OV_CLASS(zzTestObj, cBureaucrat)

    // Inclusive ranges of the command ids that the application forwards to the object.
    using Range = std::pair<uint16_t, uint16_t>;

    zzTestObj(cBureaucrat* theSuperior, std::string_view theTestName, uint16_t theCommandID,
              std::initializer_list<Range> theRanges);

    // The own command flips the check mark; every command answers 0 (not handled).
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    // Enables the own command, and checks it while the mark is set.
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;

    uint16_t GetCommandID() const { return myCommandID; }
    uint16_t GetChecked() const { return myChecked; }
    std::string_view GetTestName() const { return myTestName; }
    const std::vector<Range>& GetRanges() const { return myRanges; }
    bool OwnsCommand(uint16_t theCommand) const;

private:
    uint16_t myCommandID;
    uint16_t myChecked = 0;
    std::string_view myTestName;
    std::vector<Range> myRanges;
};
