#pragma once
// Small builders for the text model tests: stylings counted by a set, paragraphs made of runs
// given as (length, styling) pairs, and the runs of a paragraph read back as text.

#include "text/run.h"
#include "text/styled_paragraph.h"
#include "text/text_styling.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

// "[0,2)a [2,5)b": each run's range and the name its styling was given.
inline std::string RunsOf(const zStyledParagraph& theParagraph,
                          const std::vector<std::pair<const zStyling*, std::string>>& theNames)
{
    std::ostringstream theText;
    for (size_t theIndex = 0; theIndex < theParagraph.GetRunCount(); ++theIndex) {
        const zRun& theRun = *theParagraph.GetRun(theIndex);
        std::string theName = "?";
        for (const auto& [theStyling, theLabel] : theNames)
            if (theStyling == theRun.myStyling)
                theName = theLabel;
        if (theName == "?" && theRun.myStyling->GetKind() == zStyling::TextKind)
            theName = "bits" + std::to_string(static_cast<const zTextStyling*>(theRun.myStyling)->GetStyleBits());
        theText << (theIndex ? " " : "") << "[" << theRun.myStart << "," << theRun.GetEnd() << ")" << theName;
    }
    return theText.str();
}
