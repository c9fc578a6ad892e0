#pragma once
// The checks between the syntax tree and the tables: names resolved through the glue, every value
// matched against its key's property type and range, the styles numbered and free of cycles, the
// structure of each layout (roots, what may hold what, templates, cells, limits), viewer references,
// the geometry rules, and the limits of the stored form. Everything the glue, the stored-form reader
// or the viewers would fail on later is reported here with its line.

#include "platform/bdlc/bdl_compiled.h"
#include "platform/bdlc/bdl_syntax.h"

class BDLDiagnostics;
class BDLResolver;

class BDLChecker {
public:
    static constexpr size_t kMaxStyles = 30;
    static constexpr size_t kMaxValues = 30;
    static constexpr size_t kMaxViewersPerLayout = 254;
    static constexpr size_t kWarnSubviewers = 127;
    static constexpr size_t kMaxBlockBytes = 65535;
    static constexpr size_t kMaxValueBytes = 32766;
    // Room allowed for the source's file name, which the glue stores in the information style.
    static constexpr size_t kFileNameAllowance = 260;

    BDLChecker(BDLDiagnostics& theDiagnostics, BDLResolver& theResolver)
        : myDiagnostics(theDiagnostics), myResolver(theResolver) {}

    // The checked design; meaningful only when no error was reported.
    BDLCompiledDesign Check(const BDLSource& theSource);

private:
    struct Owner;
    struct LayoutState;

    void NumberStyles(const BDLSource& theSource);
    void CheckStyleCycles(const BDLSource& theSource);
    void CompileProperties(const std::vector<BDLProperty>& theProperties, const Owner& theOwner,
                           std::vector<BDLCompiledValue>& theValues);
    bool CompileValue(const BDLProperty& theProperty, const Owner& theOwner, BDLCompiledValue& theValue);
    bool CompileBinding(const BDLProperty& theProperty, const Owner& theOwner, BDLCompiledValue& theValue);
    bool CompileTerms(const BDLProperty& theProperty, const Owner& theOwner, BDLCompiledValue& theValue);
    bool CompileEnumeration(const BDLProperty& theProperty, BDLCompiledValue& theValue);
    bool CompileNumber(const BDLProperty& theProperty, int64_t theLow, int64_t theHigh, BDLCompiledValue& theValue);
    // The attribute's id; 0 after reporting an unknown or obsolete one.
    uint16_t ResolveAttribute(std::string_view theName, int theLine);
    bool CompileAttributeValue(const BDLProperty& theProperty, BDLCompiledValue& theValue);
    bool CompileStyleValue(const BDLProperty& theProperty, BDLCompiledValue& theValue);
    bool CompileObject(const BDLProperty& theProperty, BDLCompiledValue& theValue);
    bool CheckStringValue(const BDLProperty& theProperty, const Owner& theOwner);
    bool ResolveCriteria(const BDLValue& theValue, uint16_t& theCriteria);

    void CheckLayout(const BDLLayout& theLayout, BDLCompiledDesign& theDesign);
    void CheckViewer(const BDLViewer& theViewer, const BDLViewer* theParent, const BDLCompiledViewer* theParentCompiled,
                     int theDepth, LayoutState& theState, BDLCompiledViewer& theCompiled);
    void CheckItemGalley(const BDLViewer& theViewer);
    void CheckReferences(const BDLCompiledViewer& theViewer, const LayoutState& theState);
    void CheckGeometry(const BDLViewer& theViewer, const BDLCompiledViewer& theCompiled, const BDLViewer* theParent,
                       const BDLCompiledViewer* theParentCompiled);
    void CheckSize(const BDLCompiledDesign& theDesign, int theLine);

    void Error(int theLine, std::string_view theToken, const std::string& theMessage);
    bool FailType(const BDLProperty& theProperty, const std::string& theGiven);
    bool FailRange(const BDLProperty& theProperty, const BDLTerm& theTerm, const std::string& theRange);
    bool FailWord(const BDLProperty& theProperty, const BDLTerm& theTerm);

    BDLDiagnostics& myDiagnostics;
    BDLResolver& myResolver;
    // The styles of the file by name: their numbers, and their lines for reports.
    struct StyleInfo {
        uint16_t myNumber;
        const BDLStyle* mySyntax;
    };
    std::vector<std::pair<std::string_view, StyleInfo>> myStyles;
    const StyleInfo* FindStyle(std::string_view theName) const;
};
