/*
 * Renders the book-design exceptions as text and builds the two kinds that hold copies of
 * key-values. GetText takes the text of the base family first and then calls the virtual AsText,
 * so a subclass supplies just its own part. The plain classes go through cFields, while parse
 * errors and geometry conflicts write wording of their own. Each AsText appends to the caller's
 * string and hands that same string back.
 */
#include "bookdesign/bd_exceptions.h"

#include "platform/core/dyn_string.h"

namespace {

// "Class(" ... ")" around the fields.
class cFields {
public:
    cFields(cString& theText, const char* theClass) : myText(theText) { (myText += theClass) += "("; }
    cFields& Key(zBDKey theKey) { Separate(); theKey.AppendName(myText); return *this; }
    cFields& Text(std::string_view theValue) { Separate(); myText += theValue; return *this; }
    cFields& Number(uint32_t theValue) { Separate(); myText.AppendFormat("%u", theValue); return *this; }
    cFields& KeyValue(const zBDKeyValue& theKeyValue) { Separate(); theKeyValue.AppendText(myText); return *this; }
    // Must come last in a chain. It answers the caller's own string, not the helper, so the
    // reference outlives the temporary cFields.
    cString& Close() { return myText += ")"; }

private:
    void Separate()
    {
        // The count is still 0 at the first field, so a comma goes only between fields: device 1
        // and layout 3 end up as "(1, 3)".
        if (myCount++)
            myText += ", ";
    }
    cString& myText;
    int myCount = 0;
};

} // namespace

cDynString xBDGeneral::GetText() const
{
    cDynString text = xKesGeneral::GetText();
    if (!text.IsEmpty())
        text += "\n";
    AsText(text);
    return text;
}

// The copy sits behind a shared pointer to const, so copies of the exception share one key-value
// instead of duplicating it.
xBDDuplicateKV::xBDDuplicateKV(const zBDKeyValue& theExisting, uint16_t theCode)
    : xBDGeneral(theCode), myKeyValue(std::make_shared<const zBDKeyValue>(theExisting))
{
}

cString& xBDDuplicateKV::AsText(cString& t) const { return cFields(t, ClassName()).KeyValue(*myKeyValue).Close(); }
cString& xBDWrongTypePassed::AsText(cString& t) const { return cFields(t, ClassName()).Key(myKey).Close(); }
cString& xBDDateNotValid::AsText(cString& t) const { return cFields(t, ClassName()).Key(myKey).Text(myText).Close(); }
cString& xBDFeatureUnImplemented::AsText(cString& t) const { return cFields(t, ClassName()).Text(myText).Close(); }
cString& xBDUnknownAttribute::AsText(cString& t) const { return cFields(t, ClassName()).Key(myKey).Number(myAttribute).Close(); }
cString& xBDAddressNotValid::AsText(cString& t) const { return cFields(t, ClassName()).Key(myKey).Text(myText).Close(); }
cString& xBDCanNotConvertFromAttrToProp::AsText(cString& t) const
{
    return cFields(t, ClassName()).Key(myKey).Text(myFirst).Text(mySecond).Close();
}
cString& xBDCanNotConvertFromPropToAttr::AsText(cString& t) const
{
    return cFields(t, ClassName()).Key(myKey).Text(myFirst).Text(mySecond).Close();
}
cString& xBDBookDesignNotFound::AsText(cString& t) const { return cFields(t, ClassName()).Number(myDesign).Close(); }
cString& xBDLayoutNotFound::AsText(cString& t) const { return cFields(t, ClassName()).Number(myDevice).Number(myLayout).Close(); }
cString& xBDStyleNotFound::AsText(cString& t) const { return cFields(t, ClassName()).Number(myStyle).Close(); }
cString& xBDParseError::AsText(cString& t) const { return (t += "Parse Error: ") += myMessage; }

xBDGeomComboNotAllowed::xBDGeomComboNotAllowed(const zBDKeyValue& theFirst, const zBDKeyValue& theSecond,
                                               uint16_t theLayout, uint16_t theViewer, uint16_t theLevel,
                                               uint16_t theKind, uint16_t theCode)
    : xBDGeneral(theCode),
      myFirst(std::make_shared<const zBDKeyValue>(theFirst)),
      mySecond(std::make_shared<const zBDKeyValue>(theSecond)),
      myLayout(theLayout),
      myViewer(theViewer),
      myLevel(theLevel),
      myKind(theKind)
{
}

cString& xBDGeomComboNotAllowed::AsText(cString& t) const
{
    t += "Conflict between ";
    // Only kind 0 speaks of parent and child; every other value counts as two properties.
    t += myKind ? "Two properties.  " : "A parent property and a child property.";
    myFirst->AppendText(t);
    t += " conflicts with ";
    mySecond->AppendText(t);
    // The level is left out of the text and can be had from GetLevel.
    t.AppendFormat(" in viewer #%u in layout #%u.", uint32_t(myViewer), uint32_t(myLayout));
    return t;
}
