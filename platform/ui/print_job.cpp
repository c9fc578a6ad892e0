/*
 * Answers each print request with a message box and NoPrinter, whatever page range is asked for.
 */
#include "platform/ui/print_job.h"

#include "platform/ui/show_message.h"
#include "platform/ui/win_constants.h"

void cPrintJob::TellNoPrinter()
{
    ShowMessage("There is no printer to print on.", "Print", MB_ICONINFORMATION);
}

cPrintJob::Result cPrintJob::Print(int32_t theFirst, int32_t theLast)
{
    (void)theFirst;
    (void)theLast;
    TellNoPrinter();
    return Result::NoPrinter;
}
