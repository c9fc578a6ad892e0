#pragma once
// The print job of a panorama: its pages (the panorama's pagination) go to the printer one by
// one. This build of the program has no printer support: a job tells the user that there is no
// printer, answers NoPrinter, prints nothing and changes nothing, so the Print command ends cleanly.

#include "platform/core/point.h"
#include "platform/ui/forward.h"

#include <cstdint>

class cPrintJob {
public:
    enum class Result { Printed, NoPrinter, Cancelled };
    static constexpr int32_t kScreenResolution = 96;     // dots per inch, both axes

    explicit cPrintJob(cPanorama& thePanorama) : myPanorama(thePanorama) {}
    cPrintJob(const cPrintJob&) = delete;
    cPrintJob& operator=(const cPrintJob&) = delete;

    static bool HasPrinter() { return false; }
    // Tells the user that there is no printer to print on.
    static void TellNoPrinter();
    // The printer's resolution per axis (0 horizontal, 1 vertical) in dots per inch; 0 without one.
    static int32_t GetPrinterResolution(uint16_t theAxis) { (void)theAxis; return 0; }
    // The printable page in printer dots; (0, 0) without a printer.
    cPoint GetPageSize() const { return cPoint(0, 0); }
    // Prints pages theFirst..theLast (1 to the page count).
    Result Print(int32_t theFirst, int32_t theLast);
    cPanorama& GetPanorama() const { return myPanorama; }

private:
    cPanorama& myPanorama;
};
