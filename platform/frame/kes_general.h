#pragma once
// The program's own exception family. Each carries a 16-bit message code, under which the run loop
// (or a local catch) reports it, and a close word that asks for the application's close request.
// Rooted in core's cError beside the library errors, so one catch at the run loop sees both families,
// with one spare word for the family's own use.

#include "platform/core/error.h"

#include <cstdint>
#include <string>

class cDynString;

class xKesGeneral : public cError {
    OV_CLASS(xKesGeneral, cError)

    enum CloseWord : uint16_t { KeepRunning = 0, RequestClose = 1 };

    explicit xKesGeneral(uint16_t theCode, uint16_t theCloseWord = KeepRunning, std::string theDetail = {});

    uint16_t GetLibraryErrorType() const override { return Framing; }
    uint16_t GetCode() const { return myCode; }
    uint16_t GetCloseWord() const { return myCloseWord; }
    bool IsCloseRequested() const { return myCloseWord != 0; }
    uint16_t GetSpareWord() const { return mySpareWord; }
    void SetSpareWord(uint16_t theWord) { mySpareWord = theWord; }

    // Shows the notice of the code; the detail, when there is one, goes to the log beside it.
    virtual void Report() const;
    // The notice's text for the code, then the detail on a line of its own when there is one.
    virtual cDynString GetText() const;

    const char* what() const noexcept override { return myWhat.c_str(); }

private:
    uint16_t myCode;
    uint16_t myCloseWord;
    uint16_t mySpareWord = 0;
    std::string myWhat;   // "message 13164: <detail>"
};

// The run loop's type descriptor of the family: an exception is the program's own when it is of
// this class record or derived from it.
const cClassRecord* GetFrameErrorType();
