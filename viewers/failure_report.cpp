/*
 * Rethrows the exception being handled to sort it by type, so that one function serves many catch
 * blocks.
 */
#include "viewers/failure_report_p.h"

#include "bookdesign/bd_exceptions.h"
#include "platform/core/dyn_string.h"
#include "platform/core/error.h"
#include "platform/frame/error_message.h"
#include "platform/frame/kes_general.h"
#include "platform/ui/application.h"
#include "platform/ui/show_message.h"
#include "shell/error_code.h"


void ReportViewerFailure(std::string_view theLastResort)
{
    try {
        // With no exception being handled, this bare throw would end the program through
        // std::terminate.
        throw;
    } catch (xBDGeneral& error) {
        if (error.GetSpareWord() != 0)
            return;
        cDynString text("## Exception Thrown: ");
        error.AsText(text);
        MessageBox(text.Std(), "Book Design Error!", 1);
        // The catch is by reference, so the mark stays on the exception object itself: an outer
        // catch block that gets it by a rethrow and reports again returns early.
        error.SetSpareWord(1);
    } catch (xKesGeneral& error) {
        if (error.GetCode() != kUserDidntConnect)
            error.Report();
    } catch (cError& error) {
        cErrorMessage notice(ErrorCodeFromException(cApplication::GetCurrent(), error));
    } catch (...) {
        MessageBox(theLastResort, "Error!", 1);
    }
}
