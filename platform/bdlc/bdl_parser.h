#pragma once
// The recursive-descent parser of design sources. It builds the syntax tree and reports syntax
// errors; after an error it skips to the next property or viewer at the same brace depth (a ';', a
// '}', or a key or viewer-type name), so one mistake gives one report. Viewers nest at most 15
// levels; a deeper one is reported and skipped without recursing.

#include "platform/bdlc/bdl_lexer.h"
#include "platform/bdlc/bdl_syntax.h"

class BDLParser {
public:
    static constexpr int kMaxDepth = 15;

    BDLParser(std::string_view theSource, BDLDiagnostics& theDiagnostics);

    BDLSource Parse();

private:
    void Advance() { myLexer.Next(myToken); }
    bool AcceptPunct(char thePunct);
    bool ExpectPunct(char thePunct, std::string_view theContext);
    void ErrorExpected(const std::string& theExpected);

    void ParseStyle(BDLSource& theSource);
    void ParseLayout(BDLSource& theSource);
    bool ParseViewer(BDLViewer& theViewer, int theDepth);
    // A body of properties (and viewers when theViewer is given) up to and including its '}'.
    void ParseBody(std::vector<BDLProperty>& theProperties, BDLViewer* theViewer, int theDepth,
                   std::string_view theOwner, int theOpenLine);
    bool ParseProperty(std::vector<BDLProperty>& theProperties);
    bool ParseValue(BDLValue& theValue);
    bool ParseBits(BDLValue& theValue);
    bool ParseTerm(BDLTerm& theTerm);
    bool ParseSigned(BDLTerm& theTerm);
    bool ParseFormat(BDLValue& theValue);

    void SkipToTopLevel();
    void SkipToBoundary();
    void SkipBlock();
    bool AtBoundaryName() const;

    BDLLexer myLexer;
    BDLDiagnostics& myDiagnostics;
    BDLToken myToken;
};
