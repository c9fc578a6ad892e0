#pragma once
// Where the compiler's errors and its one warning go: each report sets the line and the token text
// that the glue reads back, then calls the glue's callback. After 50 errors the next one stops the run.

#include <cstdint>
#include <string>
#include <string_view>

struct BDLCallbacks;

class BDLDiagnostics {
public:
    static constexpr int kMaxErrors = 50;

    // theCallbacks may be null: errors are then only counted.
    BDLDiagnostics(const BDLCallbacks* theCallbacks, int& theLine, std::string& theToken)
        : myCallbacks(theCallbacks), myLine(theLine), myToken(theToken) {}

    void Error(int theLine, std::string_view theToken, const std::string& theMessage);
    void Warning(int theLine, std::string_view theToken, const std::string& theMessage);
    // Points the glue's line and token at what a name callback is asked about.
    void SetPosition(int theLine, std::string_view theToken);

    int GetErrorCount() const { return myErrors; }
    bool HasErrors() const { return myErrors > 0; }
    // Set when an error beyond the limit was met; the parser and the checks stop then.
    bool IsStopped() const { return myStopped; }
    const BDLCallbacks* GetCallbacks() const { return myCallbacks; }

private:
    const BDLCallbacks* myCallbacks;
    int& myLine;
    std::string& myToken;
    int myErrors = 0;
    bool myStopped = false;
};

// A token as a report shows it: bounded in length and free of control characters.
std::string BDLShowToken(std::string_view theText);

bool BDLEqualsIgnoringCase(std::string_view theLeft, std::string_view theRight);

// " (did you mean X?)" when theName matches a candidate in another case; "" otherwise.
template <class Range, class NameOf>
std::string BDLDidYouMean(std::string_view theName, const Range& theCandidates, NameOf theNameOf)
{
    for (const auto& candidate : theCandidates) {
        std::string_view name = theNameOf(candidate);
        if (name != theName && BDLEqualsIgnoringCase(name, theName))
            return " (did you mean " + std::string(name) + "?)";
    }
    return "";
}
