#include "localservice/shipped_designs.h"

#include "localservice/content_tree.h"
#include "bookdesign/bd_compiler.h"
#include "platform/bdlc/bdl_entries.h"
#include "platform/frame/log_presenter.h"
#include "platform/ui/show_message.h"

#include <string>

void SeedShippedDesigns(const std::filesystem::path& theSources, std::vector<lsContentError>& theErrors)
{
    const std::string sources = std::filesystem::absolute(theSources).string();
    auto fail = [&](const std::string& theText) { theErrors.push_back({sources, 0, theText}); };
    RegisterBDLCompilerModule();
    // The compile's boxes have no one to answer them here: each one is an error of the seed, and
    // so is each notice the program's own presenter kept meanwhile.
    SetMessagePresenter([&](std::string_view theText, std::string_view theCaption, uint16_t theStyle) {
        fail("design build: \"" + std::string(theCaption) + "\": " + std::string(theText));
        return GetMessageBoxButtons(theStyle).myDefault;
    });
    cLogPresenter& notices = cLogPresenter::GetDefault();
    notices.ClearRecords();
    {
        zBDCompiler compiler;
        compiler.CompileShippedDesigns(sources, [&](uint16_t theNumber, const char* theWhat) {
            fail("design " + std::to_string(theNumber) + ": " + theWhat);
        });
    }
    SetMessagePresenter({});
    for (const cLogPresenter::Record& record : notices.GetRecords())
        fail("design build: notice " + std::to_string(record.myNumber) + ": " + record.myText.Std());
    notices.ClearRecords();
}
