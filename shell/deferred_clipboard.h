#pragma once
// The program's clipboard object: the application's clipboard with the data that the text engine
// put there last and its companion object, both owned and cleared together.

#include "platform/ui/clipboard.h"

#include <cstdint>
#include <memory>

class zDeferredClipboard : public cClipboard {
    OV_CLASS(zDeferredClipboard, cClipboard)

    zDeferredClipboard() = default;
    ~zDeferredClipboard() override;

    // Deletes the data object and the second object and clears both words.
    void Clear();

    cObject* GetDataObject() const { return myData.get(); }
    void SetDataObject(std::unique_ptr<cObject> theData) { myData = std::move(theData); }
    cObject* GetSecondObject() const { return mySecond.get(); }
    void SetSecondObject(std::unique_ptr<cObject> theObject) { mySecond = std::move(theObject); }
    uint16_t GetFirstWord() const { return myFirstWord; }
    uint16_t GetSecondWord() const { return mySecondWord; }
    void SetWords(uint16_t theFirst, uint16_t theSecond) { myFirstWord = theFirst; mySecondWord = theSecond; }

private:
    std::unique_ptr<cObject> myData;
    std::unique_ptr<cObject> mySecond;
    uint16_t myFirstWord = 0;
    uint16_t mySecondWord = 0;
};
