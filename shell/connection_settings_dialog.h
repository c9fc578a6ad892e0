#pragma once
// The Connection Settings dialog: edits how the modem dials the service. Every change goes into
// the settings record at once (the radio choices only at OK); only OK hands the record to
// SaveCommSettings, so Cancel leaves the kept settings as they were.

#include "platform/comm/comm_settings.h"
#include "platform/ui/dialog_box.h"

#include <cstdint>
#include <string>
#include <vector>

class cComboBox;

class zConnectionSettingsDialog : public cDialogBox {
    OV_CLASS(zConnectionSettingsDialog, cDialogBox)

    static constexpr uint16_t kTemplateID = 10206;
    enum Control : uint16_t {
        kSpeedList = 10210,
        kPortList = 10211,
        kModemTypeList = 10212,
        kCallWaitingBox = 10213,
        kDialTypeGroup = 10214,
        kToneButton = 10215,
        kPulseButton = 10216,
        kSpeakerGroup = 10217,
        kSpeakerOffButton = 10218,
        kSpeakerLowButton = 10219,
        kSpeakerMediumButton = 10220,
        kSpeakerHighButton = 10221,
        kPrimaryList = 10222,
        kAlternateList = 10223,
        kOutsideLineField = 10224,
        kOutsideLineBox = 10225,
        kAreaCodeField = 10226,
        kCallWaitingField = 10227,
    };
    static constexpr uint16_t kPortNames = 13745;
    static constexpr uint16_t kSpeedTexts = 13747;
    static constexpr uint16_t kNoAccessNumbersNotice = 13283;

    // Builds, fills and runs the dialog; it has ended when the constructor returns.
    explicit zConnectionSettingsDialog(cBureaucrat* theOwner);

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

    const cCommSettings::Record& GetRecord() const { return mySettings.GetRecord(); }

private:
    void Setup();
    void ShowPrefix(uint16_t theField, uint16_t theIsOn, const std::string& thePrefix);
    void FillPrimaryList();
    void FillAlternateList();
    void PrefixBoxChanged(uint16_t theBox, uint16_t theField, uint16_t& theFlag, const std::string& thePrefix);
    void EditChanged();
    // Takes the field's text as the prefix when the user changed it and left text in it.
    bool TakeEditedPrefix(uint16_t theField, std::string& thePrefix);
    void AreaCodeChanged();
    void SpeedChosen();
    void ListTextEdited(const cObject* theList);
    void SelectionChanged(const cObject* theList);
    void TakeRadioChoices();
    cComboBox* List(uint16_t theId) const;

    cCommSettings mySettings;
    cCommSettings::Record& myRecord;   // mySettings' record
    std::vector<std::string> myAccessNumbers;
    std::vector<std::string> myAlternateNumbers;
    std::vector<std::string> myPorts;
    std::vector<std::string> mySpeeds;
    std::vector<std::string> myModemTypes;
};
