#include "documents/article.h"

#include "documents/article_secondary.h"
#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

namespace {

using Type = zAttributeDescriptor::ValueType;

zArticle& ArticleOf(zStorable& theObject) { return static_cast<zArticle&>(theObject); }

zAttributeValue AttrGetPublication(zStorable& theObject, uint16_t)
{
    return const_cast<cDynString*>(ArticleOf(theObject).GetPublication());
}
void AttrSetPublication(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    if (auto* theText = theValue.GetPointer<cString>())
        ArticleOf(theObject).SetPublication(theText->View());
}
zAttributeValue AttrGetPubDate(zStorable& theObject, uint16_t)
{
    return const_cast<cTimeStamp*>(ArticleOf(theObject).GetPubDate());
}
void AttrSetPubDate(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    if (auto* theDate = theValue.GetPointer<cTimeStamp>())
        ArticleOf(theObject).SetPubDate(*theDate);
}
zAttributeValue AttrGetWordCount(zStorable& theObject, uint16_t) { return ArticleOf(theObject).GetWordCount(); }
zAttributeValue AttrGetAuthor(zStorable& theObject, uint16_t)
{
    return const_cast<cDynString*>(ArticleOf(theObject).GetAuthor());
}
void AttrSetAuthor(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    if (auto* theText = theValue.GetPointer<cString>())
        ArticleOf(theObject).SetAuthor(theText->View());
}
zAttributeValue AttrGetCopyright(zStorable& theObject, uint16_t)
{
    auto* theBody = dynamic_cast<zArticleSecondary*>(&theObject);
    return theBody ? zAttributeValue(const_cast<cDynString*>(theBody->GetCopyright())) : zAttributeValue(0);
}
void AttrSetCopyright(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    auto* theBody = dynamic_cast<zArticleSecondary*>(&theObject);
    if (auto* theText = theValue.GetPointer<cString>(); theBody && theText)
        theBody->SetCopyright(theText->View());
}

struct TextRow {
    uint16_t myID;
    const char* myName;
};
const TextRow kTextRows[] = {
    {149, "aidText1"}, {150, "aidText2"}, {151, "aidText3"}, {152, "aidText4"}, {243, "aidText5"},
    {244, "aidText6"}, {153, "aidIndexText1"}, {154, "aidIndexText2"}, {155, "aidIndexText3"},
    {156, "aidIndexText4"}, {157, "aidIndexText5"}, {158, "aidIndexText6"}, {159, "aidIndexText7"},
    {160, "aidIndexText8"}, {245, "aidIndexText9"}, {246, "aidIndexText10"}, {247, "aidIndexText11"},
    {248, "aidIndexText12"}, {0, nullptr},
};

} // namespace

zArticle::zArticle(zDecompressor& theSource) : zDocument(theSource)
{
    theSource.ReadString(myPublication);
    theSource.ReadString(myAuthor);
    myPubDate.SetValue(theSource.ReadULong());
    myWordCount = theSource.ReadUShort();
}

zOID zArticle::CreateNew(bool theMakeBody, uint16_t theItemType, uint16_t theCatalog)
{
    return Enter(std::make_unique<zArticle>(theItemType, theCatalog), theMakeBody ? &zArticleSecondary::CreateNew : nullptr);
}

void zArticle::RegisterAttributes()
{
    if (!theAttributeList)
        return;
    zAttributeList& theList = *theAttributeList;
    const auto theItem = zAttributeList::OnItem;
    const auto theBody = zAttributeList::OnSecondary;
    const zAttributeClassTest theArticle = &IsAccessorClass<zArticle>;
    theList.RegisterAttribute(aidPublication, "aidPublication", Type::kText, theItem, AttrGetPublication, AttrSetPublication,
                              theArticle);
    theList.RegisterAttribute(aidPubDate, "aidPubDate", Type::kDateTime, theItem, AttrGetPubDate, AttrSetPubDate, theArticle);
    theList.RegisterAttribute(aidWordCount, "aidWordCount", Type::kInteger, theItem, AttrGetWordCount, &zItem::ErrorSetAccessor,
                              theArticle);
    theList.RegisterAttribute(aidAuthor, "aidAuthor", Type::kText, theItem, AttrGetAuthor, AttrSetAuthor, theArticle);
    theList.RegisterAttribute(aidCopyright, "aidCopyright", Type::kText, theBody, AttrGetCopyright, AttrSetCopyright,
                              &IsAccessorClass<zArticleSecondary>);
    theList.RegisterAttribute(146, "aidNum1", Type::kNumber, theBody, &zItemSecondary::PropertyGetter, &zItemSecondary::PropertySetter);
    theList.RegisterAttribute(147, "aidNum2", Type::kNumber, theBody, &zItemSecondary::PropertyGetter, &zItemSecondary::PropertySetter);
    theList.RegisterAttribute(148, "aidIndexNum1", Type::kNumber, theBody, &zItemSecondary::PropertyGetter,
                              &zItemSecondary::PropertySetter);
    for (const TextRow* theRow = kTextRows; theRow->myID != 0; ++theRow)
        theList.RegisterAttribute(theRow->myID, theRow->myName, Type::kText, theBody, &zItemSecondary::PropertyGetter,
                                  &zItemSecondary::PropertySetter);
}

void zArticle::Linearize(zLinearizer& theLinearizer)
{
    zDocument::Linearize(theLinearizer);
    theLinearizer.WriteString(myPublication.View());
    theLinearizer.WriteString(myAuthor.View());
    theLinearizer.WriteULong(myPubDate.GetValue());
    theLinearizer.WriteUShort(myWordCount);
}

const cDynString& zArticle::GetKindName() const
{
    static const cDynString theName("Article");
    return theName;
}

void zArticle::SetPublication(std::string_view theText)
{
    myPublication = theText;
    SetStateFlags(kMarkChanged, true);
}

void zArticle::SetAuthor(std::string_view theText)
{
    myAuthor = theText;
    SetStateFlags(kMarkChanged, true);
}

void zArticle::SetPubDate(const cTimeStamp& theDate)
{
    myPubDate = theDate;
    SetStateFlags(kMarkChanged, true);
}

zArticleSecondary::zArticleSecondary(zDecompressor& theSource) : zDocumentSecondary(theSource)
{
    theSource.ReadString(myCopyright);
}

zOID zArticleSecondary::CreateNew(const zOID& theDocument)
{
    return EnterNew(std::make_unique<zArticleSecondary>(theDocument));
}

void zArticleSecondary::Linearize(zLinearizer& theLinearizer)
{
    zDocumentSecondary::Linearize(theLinearizer);
    theLinearizer.WriteString(myCopyright.View());
}

void zArticleSecondary::SetCopyright(std::string_view theText)
{
    myCopyright = theText;
    SetStateFlags(kMarkChanged, true);
}
