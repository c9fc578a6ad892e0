/*
 * Checks the clipboard class against the Qt clipboard behind it, in both directions. Raw blocks go
 * through SetData and GetData while a cClipboardOpener holds the clipboard open; scraps go through
 * SetScrap and GetScrap, which rely on the converter added for a private format. The converter
 * here wraps its text in angle brackets and counts its renderings, so tests can tell when
 * rendering happens and can feed it data it refuses.
 */
#include "platform/ui/clipboard.h"

#include "platform/core/library_errors.h"
#include "platform/ui/clipboard_opener.h"
#include "platform/ui/scrap_converter.h"
#include "tests/fixtures/ui/ui_test.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>
#include <stdexcept>

namespace {

// Copies the bytes into a new movable block, which belongs to the caller until a SetData that
// returns 1 takes it. theExtra adds room behind the bytes that is left unwritten.
HGLOBAL Block(std::string_view theBytes, uint32_t theExtra = 0)
{
    HGLOBAL theBlock = GlobalAlloc(GMEM_MOVEABLE, static_cast<uint32_t>(theBytes.size()) + theExtra);
    std::memcpy(GlobalLock(theBlock), theBytes.data(), theBytes.size());
    GlobalUnlock(theBlock);
    return theBlock;
}

// Returns the block at its full GlobalSize, so the NUL and any padding behind the data are
// included. Callers that want text cut at the first NUL.
std::string Bytes(HGLOBAL theBlock)
{
    const char* theData = static_cast<const char*>(GlobalLock(theBlock));
    std::string theResult(theData, GlobalSize(theBlock));
    GlobalUnlock(theBlock);
    return theResult;
}

// A scrap of text; the converter writes it as "<" text ">" and counts its renderings.
class cTextScrap : public cObject {
public:
    explicit cTextScrap(std::string theText) : myText(std::move(theText)) {}
    std::string myText;
};

class cTextConverter : public cScrapConverter {
public:
    explicit cTextConverter(uint16_t theFormat) : cScrapConverter(theFormat, 1, 1) {}
    HGLOBAL RenderToClipboard(const cObject& theScrap, uint16_t) override
    {
        ++myRenderCount;
        auto& theText = dynamic_cast<const cTextScrap&>(theScrap);
        // This text is the switch by which a test makes rendering fail.
        if (theText.myText == "fail")
            throw std::runtime_error("cannot render");
        return Block("<" + theText.myText + ">");
    }
    std::unique_ptr<cObject> ReadFromClipboard(HGLOBAL theBlock) override
    {
        std::string theBytes = Bytes(theBlock);
        // The block can be longer than what was written into it, so the text ends at the first
        // NUL. Without one, find gives npos and substr keeps everything.
        theBytes = theBytes.substr(0, theBytes.find('\0'));
        // Two bytes are needed for the two brackets, so a lone "<" is refused, while "<>" gives a
        // scrap with empty text.
        if (theBytes.size() < 2 || theBytes.front() != '<' || theBytes.back() != '>')
            return nullptr;
        return std::make_unique<cTextScrap>(theBytes.substr(1, theBytes.size() - 2));
    }
    int myRenderCount = 0;
};

class ClipboardTest : public cUiTest {
protected:
    cClipboard myClipboard;
};

TEST_F(ClipboardTest, PrivateFormatsAreRegisteredOncePerName)
{
    uint16_t theLinks = cClipboard::RegisterFormat("zLinks");
    EXPECT_GE(theLinks, cClipboard::kFirstPrivateFormat);
    // Names are compared without regard to case, so this spelling gets the number already given
    // out.
    EXPECT_EQ(cClipboard::RegisterFormat("ZLINKS"), theLinks);
    uint16_t theElements = cClipboard::RegisterFormat("zElements");
    EXPECT_NE(theElements, theLinks);
    EXPECT_EQ(cClipboard::GetFormatName(theElements), "zElements");
    EXPECT_EQ(cClipboard::GetFormatName(CF_TEXT), "");
    EXPECT_THROW(cClipboard::RegisterFormat(""), xClipboardError);
}

TEST_F(ClipboardTest, PlainTextCrossesToTheDesktopAsUnicodeWithLineFeeds)
{
    {
        cClipboardOpener theOpener(myClipboard);
        myClipboard.Empty();
        // The explicit length keeps the NUL inside the string: 4 + 2 + 3 bytes of text, the NUL,
        // then 3 bytes of "junk". Nothing from the NUL on may reach the desktop.
        EXPECT_EQ(myClipboard.SetData(CF_TEXT, Block(std::string("Caf\xe9\r\nbar\0junk", 13), 5)), 1);
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Café\nbar"));

    QGuiApplication::clipboard()->setText(QString::fromUtf8("line\nzwei \xe2\x82\xac \xe2\x98\x83"));
    cClipboardOpener theOpener(myClipboard);
    ASSERT_EQ(myClipboard.IsFormatAvailable(CF_TEXT), 1);
    HGLOBAL theBlock = myClipboard.GetData(CF_TEXT);
    ASSERT_NE(theBlock, nullptr);
    std::string theBytes = Bytes(theBlock);
    // The euro sign is 0x80 in the Windows code page; the snowman has no place there and becomes a
    // question mark.
    EXPECT_EQ(theBytes.substr(0, theBytes.find('\0')), "line\r\nzwei \x80 ?");
    EXPECT_NE(theBytes.find('\0'), std::string::npos) << "NUL-terminated";
}

TEST_F(ClipboardTest, SetDataNeedsAnOpenClipboardAndAKnownFormat)
{
    HGLOBAL theBlock = Block("x");
    EXPECT_EQ(myClipboard.SetData(CF_TEXT, theBlock), 0) << "not open: the caller keeps the block";
    EXPECT_NE(GlobalSize(theBlock), 0u);
    cClipboardOpener theOpener(myClipboard);
    // Refused although the clipboard is open, and the block stays with the caller, which is why it
    // can be offered again on the next line.
    EXPECT_EQ(myClipboard.SetData(0xBEEF, theBlock), 0);
    EXPECT_EQ(myClipboard.SetData(CF_TEXT, theBlock), 1);
    EXPECT_EQ(GlobalSize(theBlock), 0u) << "the clipboard owned and freed it";
}

TEST_F(ClipboardTest, PrivateFormatKeepsTheBlockAsWindowsSizesIt)
{
    uint16_t theTag = cClipboard::RegisterFormat("zTAG");
    {
        cClipboardOpener theOpener(myClipboard);
        myClipboard.Empty();
        myClipboard.SetData(theTag, Block("abc"));
    }
    // The format's name goes into the MIME type in lower case.
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("application/x-orvane-ztag"));
    EXPECT_EQ(myClipboard.IsFormatAvailable(theTag), 1);
    EXPECT_EQ(myClipboard.IsFormatAvailable(CF_TEXT), 0);
    cClipboardOpener theOpener(myClipboard);
    std::string theBytes = Bytes(myClipboard.GetData(theTag));
    EXPECT_EQ(theBytes.size(), 16u) << "a block of 3 bytes is 16 long";
    EXPECT_EQ(theBytes.substr(0, 3), "abc");
}

TEST_F(ClipboardTest, ScrapIsRenderedOnlyWhenAskedForAndReadBack)
{
    uint16_t theLinks = cClipboard::RegisterFormat("zLinks");
    // The clipboard takes ownership on the next line; the raw pointer is kept to read the render
    // count.
    auto* theConverter = new cTextConverter(theLinks);
    myClipboard.AddConverter(std::unique_ptr<cScrapConverter>(theConverter));
    myClipboard.SetScrap(std::make_unique<cTextScrap>("two links"));
    EXPECT_EQ(theConverter->myRenderCount, 0);
    EXPECT_EQ(myClipboard.IsFormatAvailable(theLinks), 1);
    EXPECT_EQ(theConverter->myRenderCount, 0) << "asking whether it is there renders nothing";
    // CF_TEXT is asked for first but has no converter here, so the scrap has to come from the
    // second format.
    const uint16_t kWanted[] = {CF_TEXT, theLinks};
    std::unique_ptr<cObject> theScrap = myClipboard.GetScrap(kWanted);
    ASSERT_NE(theScrap, nullptr);
    EXPECT_EQ(dynamic_cast<cTextScrap&>(*theScrap).myText, "two links");
    EXPECT_EQ(theConverter->myRenderCount, 1);
    myClipboard.GetScrap(kWanted);
    EXPECT_EQ(theConverter->myRenderCount, 1) << "rendered once";
}

TEST_F(ClipboardTest, ForeignDataTheConverterCannotReadGivesNoScrap)
{
    uint16_t theLinks = cClipboard::RegisterFormat("zLinks");
    myClipboard.AddConverter(std::make_unique<cTextConverter>(theLinks));
    auto* theForeign = new QMimeData;
    theForeign->setData("application/x-orvane-zlinks", QByteArray("garbage"));
    // Qt takes ownership of the QMimeData, so the test does not delete it.
    QGuiApplication::clipboard()->setMimeData(theForeign);
    const uint16_t kWanted[] = {theLinks};
    // The data has no brackets, so ReadFromClipboard returns null and GetScrap passes that on.
    EXPECT_EQ(myClipboard.GetScrap(kWanted), nullptr);

    auto* theHuge = new QMimeData;
    theHuge->setData("application/x-orvane-zlinks", QByteArray(cClipboard::kMaxDataBytes + 1, 'x'));
    QGuiApplication::clipboard()->setMimeData(theHuge);
    EXPECT_THROW(myClipboard.GetScrap(kWanted), xCantGetClipboardData);
    EXPECT_FALSE(myClipboard.IsOpen()) << "closed again on the way out";
}

TEST_F(ClipboardTest, FailingConverterRendersNothingAndTheErrorReachesTheLoop)
{
    uint16_t theLinks = cClipboard::RegisterFormat("zLinks");
    myClipboard.AddConverter(std::make_unique<cTextConverter>(theLinks));
    myClipboard.SetScrap(std::make_unique<cTextScrap>("fail"));
    // Asking Qt for the data is what starts the rendering. The converter's exception does not come
    // out of this call; it is kept until RethrowKept throws it.
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->data("application/x-orvane-zlinks").isEmpty());
    EXPECT_TRUE(cApplication::HasKeptException());
    EXPECT_THROW(cApplication::RethrowKept(), std::runtime_error);
}

TEST_F(ClipboardTest, TextHelpersOpenAndCloseThemselves)
{
    myClipboard.SetText("one\r\ntwo");
    EXPECT_FALSE(myClipboard.IsOpen());
    EXPECT_EQ(myClipboard.GetText(), "one\r\ntwo");
    QGuiApplication::clipboard()->clear();
    // An empty clipboard gives nullopt, which callers can tell apart from an empty text.
    EXPECT_EQ(myClipboard.GetText(), std::nullopt);
}

}   // namespace
