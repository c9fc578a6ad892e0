/*
 * Moves data between global memory blocks and the desktop's clipboard, with Qt's MIME data in
 * between. What the program offers gathers in one cClipboardMime, reused while the desktop still
 * holds it; a format there is either stored bytes or is rendered by a converter when first asked
 * for. Reading goes through the desktop's clipboard whoever filled it, and gives blocks that live
 * until the outermost Close. Empty, SetData and GetData need an open clipboard, while the scrap
 * and text calls open it themselves.
 */
#include "platform/ui/clipboard.h"

#include "platform/core/codepage.h"
#include "platform/core/library_errors.h"
#include "platform/ui/application.h"
#include "platform/ui/application_peer.h"
#include "platform/ui/clipboard_opener.h"
#include "platform/ui/scrap_converter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>

namespace {

constexpr char kPrivatePrefix[] = "application/x-orvane-";
constexpr char kTextMime[] = "text/plain";

std::vector<std::string>& FormatNames()
{
    // Made at the first call, so formats can be registered from static initialisers too. Names are
    // only appended: an id is an index into this list, and removing or moving an entry would
    // change what ids already given out mean.
    static std::vector<std::string> theNames;   // index = id - kFirstPrivateFormat
    return theNames;
}

std::string Lower(std::string_view theText)
{
    std::string theResult(theText);
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 0x7F become where char is signed.
    std::transform(theResult.begin(), theResult.end(), theResult.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return theResult;
}

// The MIME type of a format; empty when the format is unknown.
QString MimeOf(uint16_t theFormat)
{
    if (theFormat == CF_TEXT)
        return QString::fromLatin1(kTextMime);
    std::string theName = cClipboard::GetFormatName(theFormat);
    if (theName.empty())
        return {};
    // Lower case matches the comparison in RegisterFormat, so two running programs that registered
    // zTAG and ZTAG meet at the same type even when their ids differ.
    return QString::fromLatin1(kPrivatePrefix) + QString::fromStdString(Cp1252ToUtf8(Lower(theName)));
}

QClipboard* SystemClipboard()
{
    // Qt's clipboard needs an application object, so this is ensured at each access. Open calls
    // this function for that effect alone.
    cApplicationPeer::EnsureQtApplication();
    return QGuiApplication::clipboard();
}

// Windows-1252 text with CR LF (up to the first NUL) to the desktop's text, and back.
QString TextFromBlock(std::span<const uint8_t> theBytes)
{
    std::string theText;
    for (uint8_t theByte : theBytes) {
        if (theByte == 0)
            break;
        theText.push_back(static_cast<char>(theByte));
    }
    std::string theLines;
    for (size_t i = 0; i < theText.size(); ++i) {
        // Only the CR of a pair goes: "a\r\nb" becomes "a\nb", while a lone CR stays.
        if (theText[i] == '\r' && i + 1 < theText.size() && theText[i + 1] == '\n')
            continue;
        theLines.push_back(theText[i]);
    }
    return QString::fromStdString(Cp1252ToUtf8(theLines));
}

std::string TextToCp1252(const QString& theText)
{
    std::string theBytes = Utf8ToCp1252(theText.toStdString());
    std::string theResult;
    theResult.reserve(theBytes.size() + theBytes.size() / 16 + 1);
    for (size_t i = 0; i < theBytes.size(); ++i) {
        // The test looks at the source, not the result, so an existing CR LF is kept as one pair
        // and "\n\n" becomes "\r\n\r\n".
        if (theBytes[i] == '\n' && (i == 0 || theBytes[i - 1] != '\r'))
            theResult.push_back('\r');
        // A NUL inside the text would end it early for the program's readers, so it is left out.
        if (theBytes[i] != '\0')
            theResult.push_back(theBytes[i]);
    }
    return theResult;
}

HGLOBAL BlockOf(const void* theBytes, size_t theSize, size_t theExtra)
{
    // Empty data still asks for one byte, so a format that is present but empty yields a block and
    // is not mistaken for a missing one.
    HGLOBAL theBlock = GlobalAlloc(GMEM_MOVEABLE, static_cast<uint32_t>(std::max<size_t>(1, theSize + theExtra)));
    auto* theTarget = static_cast<uint8_t*>(GlobalLock(theBlock));
    if (theSize)
        std::memcpy(theTarget, theBytes, theSize);
    GlobalUnlock(theBlock);
    return theBlock;
}

}   // namespace

// The program's data on the desktop's clipboard: formats put there, and formats a converter
// renders from the scrap on the first request.
class cClipboardMime : public QMimeData {
public:
    using Renderer = std::function<QByteArray(uint16_t theFormat)>;

    void SetRendered(const QString& theMime, const QByteArray& theBytes) { myData[theMime] = theBytes; }
    void SetDeferred(std::vector<uint16_t> theFormats, Renderer theRenderer)
    {
        myDeferred = std::move(theFormats);
        myRenderer = std::move(theRenderer);
    }
    // The list of deferred formats stays, but its uses also test the renderer, so without one
    // those formats are no longer offered.
    void DropRenderer() { myRenderer = nullptr; }
    bool IsDeferred(uint16_t theFormat) const
    {
        return myRenderer && std::find(myDeferred.begin(), myDeferred.end(), theFormat) != myDeferred.end();
    }

    // Joins three sources without duplicates: what the base class holds (text set with setText),
    // the stored bytes and the deferred formats. The deferred ones are named without being
    // rendered, which lets availability be checked at no cost to the converters.
    QStringList formats() const override
    {
        QStringList theFormats = QMimeData::formats();
        for (const auto& [theMime, theBytes] : myData)
            if (!theFormats.contains(theMime))
                theFormats << theMime;
        for (uint16_t theFormat : myDeferred)
            if (QString theMime = MimeOf(theFormat); myRenderer && !theMime.isEmpty() && !theFormats.contains(theMime))
                theFormats << theMime;
        return theFormats;
    }
    bool hasFormat(const QString& theMime) const override { return formats().contains(theMime); }

protected:
    QVariant retrieveData(const QString& theMime, QMetaType theType) const override
    {
        if (auto it = myData.find(theMime); it != myData.end())
            return it->second;
        for (uint16_t theFormat : myDeferred)
            if (myRenderer && MimeOf(theFormat) == theMime) {
                QByteArray theBytes = myRenderer(theFormat);
                // Kept so that the converter runs once per format; the lookup above answers later
                // requests. An empty result is kept as well. This write in a const method is why
                // myData is mutable.
                myData[theMime] = theBytes;
                return theBytes;
            }
        return QMimeData::retrieveData(theMime, theType);
    }

private:
    mutable std::map<QString, QByteArray> myData;
    std::vector<uint16_t> myDeferred;
    Renderer myRenderer;
};

class cClipboardPeer {
public:
    // Qt's clipboard owns the object given to setMimeData and deletes it when other data takes its
    // place; the QPointer then reads null instead of dangling.
    QPointer<cClipboardMime> myOwned;   // ours while the desktop's clipboard holds it
    std::shared_ptr<cObject> myScrap;

    cClipboardMime* Owned() const
    {
        QClipboard* theClipboard = SystemClipboard();
        // Being alive is not enough: the object must also be what the clipboard holds now, or data
        // would be added where nobody reads it.
        return myOwned && theClipboard->mimeData() == myOwned.data() ? myOwned.data() : nullptr;
    }
    // Successive SetData calls add to one object through this. Once another program has taken the
    // clipboard, a new object replaces that program's data. Making a new one also drops the old
    // scrap, so a new scrap must be stored after this call.
    cClipboardMime& MakeOwned()
    {
        if (cClipboardMime* theMime = Owned())
            return *theMime;
        auto* theMime = new cClipboardMime;
        myOwned = theMime;
        myScrap.reset();
        SystemClipboard()->setMimeData(theMime);
        return *theMime;
    }
};

cClipboard::cClipboard() : myPeer(std::make_unique<cClipboardPeer>()) {}

// The desktop may hold the offered data longer than this object lives, and the renderer captures
// this object's address, so it has to be dropped here. The closes before it free the blocks still
// handed out.
cClipboard::~cClipboard()
{
    while (myOpenCount > 0)
        Close();
    // What was offered for later rendering can no longer be rendered.
    if (myPeer->myOwned)
        myPeer->myOwned->DropRenderer();
}

cClipboard& cClipboard::Get()
{
    // Asked anew at each call, so a clipboard the application makes later takes over from the
    // fallback. Converters and the open count belong to one object and do not move across.
    if (cApplication* theApplication = cApplication::GetCurrent())
        if (auto* theClipboard = dynamic_cast<cClipboard*>(theApplication->GetClipboard()))
            return *theClipboard;
    static cClipboard* theOwn = new cClipboard;   // lives as long as the program
    return *theOwn;
}

uint16_t cClipboard::RegisterFormat(std::string_view theName)
{
    std::vector<std::string>& theNames = FormatNames();
    std::string theLower = Lower(theName);
    // Known names are looked up before the limit is tested, so they keep working when the table is
    // full.
    for (size_t i = 0; i < theNames.size(); ++i)
        if (Lower(theNames[i]) == theLower)
            return static_cast<uint16_t>(kFirstPrivateFormat + i);
    // With at most 0x3FFF names the last index is 0x3FFE and the highest id 0xFFFE, which still
    // fits 16 bits.
    if (theName.empty() || theNames.size() >= 0x3FFF)
        throw xCantGetClipboardFormatName("clipboard format name \"" + std::string(theName) + "\" cannot be registered");
    theNames.emplace_back(theName);
    return static_cast<uint16_t>(kFirstPrivateFormat + theNames.size() - 1);
}

std::string cClipboard::GetFormatName(uint16_t theFormat)
{
    const std::vector<std::string>& theNames = FormatNames();
    // The first test keeps the difference from being negative, so CF_TEXT and other low ids never
    // reach the index.
    if (theFormat < kFirstPrivateFormat || theFormat - kFirstPrivateFormat >= static_cast<int>(theNames.size()))
        return {};
    return theNames[theFormat - kFirstPrivateFormat];
}

void cClipboard::AddConverter(std::unique_ptr<cScrapConverter> theConverter)
{
    if (!theConverter)
        return;
    for (auto& theExisting : myConverters)
        if (theExisting->GetFormat() == theConverter->GetFormat()) {
            // The replacement keeps its predecessor's place, and with it the order in which
            // SetScrap lists formats. Pointers FindConverter gave for the old converter are dead
            // from here on.
            theExisting = std::move(theConverter);
            return;
        }
    myConverters.push_back(std::move(theConverter));
}

cScrapConverter* cClipboard::FindConverter(uint16_t theFormat) const
{
    for (const auto& theConverter : myConverters)
        if (theConverter->GetFormat() == theFormat)
            return theConverter.get();
    return nullptr;
}

void cClipboard::Open()
{
    SystemClipboard();
    ++myOpenCount;
}

void cClipboard::Close()
{
    // A close too many is ignored, so the count cannot fall below zero.
    if (myOpenCount == 0)
        return;
    // Only the outermost close frees blocks. Inside an outer Open, CopyData takes the count from 1
    // to 2 and back to 1, and the caller's earlier blocks stay valid.
    if (--myOpenCount > 0)
        return;
    for (HGLOBAL theBlock : myHandedOut)
        GlobalFree(theBlock);
    myHandedOut.clear();
}

void cClipboard::Empty()
{
    if (!IsOpen())
        throw xCantPutClipboardData("the clipboard is emptied while it is not open");
    // Forgetting our object first makes MakeOwned put up a fresh one; otherwise it would return
    // the present object with its data still in it.
    myPeer->myOwned.clear();
    myPeer->MakeOwned();
}

// Needs no open clipboard and renders nothing, since for our own data the question is answered
// from the list of formats.
int cClipboard::IsFormatAvailable(uint16_t theFormat) const
{
    QString theMime = MimeOf(theFormat);
    if (theMime.isEmpty())
        return 0;
    const QMimeData* theData = SystemClipboard()->mimeData();
    if (!theData)
        return 0;
    // hasText tells whether text() can give plain text, which is the call GetData reads with.
    if (theFormat == CF_TEXT)
        return theData->hasText() ? 1 : 0;
    return theData->hasFormat(theMime) ? 1 : 0;
}

int cClipboard::IsFormatAvailable(std::span<const uint16_t> theFormats) const
{
    for (uint16_t theFormat : theFormats)
        if (IsFormatAvailable(theFormat))
            return 1;
    return 0;
}

int cClipboard::SetData(uint16_t theFormat, HGLOBAL theBlock)
{
    QString theMime = MimeOf(theFormat);
    // These tests come before any change, so an answer of 0 leaves both the clipboard and the
    // caller's block as they were.
    if (!IsOpen() || theMime.isEmpty() || !theBlock)
        return 0;
    auto* theBytes = static_cast<const uint8_t*>(GlobalLock(theBlock));
    if (!theBytes)
        return 0;
    std::span<const uint8_t> theData(theBytes, GlobalSize(theBlock));
    cClipboardMime& theOwned = myPeer->MakeOwned();
    if (theFormat == CF_TEXT)
        theOwned.setText(TextFromBlock(theData));
    else
        theOwned.SetRendered(theMime, QByteArray(reinterpret_cast<const char*>(theData.data()), static_cast<qsizetype>(theData.size())));
    GlobalUnlock(theBlock);
    // Both branches have copied the bytes by now, so nothing on the clipboard refers to the block.
    GlobalFree(theBlock);
    // The desktop asks our data for its formats when it needs them, so the object stays in place
    // (handing the same object over again is not safe with every window system).
    return 1;
}

std::vector<uint8_t> cClipboard::CopyData(uint16_t theFormat)
{
    // Declared first and so destroyed last: the bytes are copied before its close can free the
    // block.
    cClipboardOpener theOpener(*this);
    std::vector<uint8_t> theBytes;
    HGLOBAL theBlock = GetData(theFormat);
    if (!theBlock)
        return theBytes;
    if (const auto* theData = static_cast<const uint8_t*>(GlobalLock(theBlock))) {
        theBytes.assign(theData, theData + GlobalSize(theBlock));
        GlobalUnlock(theBlock);
    }
    return theBytes;
}

HGLOBAL cClipboard::GetData(uint16_t theFormat)
{
    QString theMime = MimeOf(theFormat);
    if (!IsOpen() || theMime.isEmpty() || !IsFormatAvailable(theFormat))
        return nullptr;
    const QMimeData* theData = SystemClipboard()->mimeData();
    HGLOBAL theBlock = nullptr;
    if (theFormat == CF_TEXT) {
        QString theText = theData->text();
        // Tested before the conversion, so an oversized text is not copied further. The size
        // counts UTF-16 units, before any CR is added.
        if (static_cast<uint64_t>(theText.size()) > kMaxDataBytes)
            throw xCantGetClipboardData("the clipboard's text of " + std::to_string(theText.size()) + " characters is longer than "
                                        + std::to_string(kMaxDataBytes));
        std::string theBytes = TextToCp1252(theText);
        theBlock = BlockOf(theBytes.data(), theBytes.size(), 1);   // the closing NUL is the block's zero
    } else {
        QByteArray theBytes = theData->data(theMime);
        if (static_cast<uint64_t>(theBytes.size()) > kMaxDataBytes)
            throw xCantGetClipboardData("clipboard format \"" + GetFormatName(theFormat) + "\" holds "
                                        + std::to_string(theBytes.size()) + " bytes, more than " + std::to_string(kMaxDataBytes));
        theBlock = BlockOf(theBytes.constData(), static_cast<size_t>(theBytes.size()), 0);
    }
    // Each call makes and records a new block, even for the same format. The caller must not free
    // it, nor use it after the outermost close.
    myHandedOut.push_back(theBlock);
    return theBlock;
}

void cClipboard::SetScrap(std::unique_ptr<cObject> theScrap)
{
    cClipboardOpener theOpener(*this);
    myPeer->myOwned.clear();
    cClipboardMime& theOwned = myPeer->MakeOwned();
    // Must follow MakeOwned, which resets myScrap when it makes a new object.
    myPeer->myScrap = std::shared_ptr<cObject>(std::move(theScrap));
    std::vector<uint16_t> theFormats;
    for (const auto& theConverter : myConverters)
        if (theConverter->CanRender())
            theConverter->ListFormats(theFormats);
    // The renderer does not keep the scrap alive. Once other data of ours replaces it, a late
    // request finds no object and gets empty bytes.
    std::weak_ptr<cObject> theWeakScrap = myPeer->myScrap;
    theOwned.SetDeferred(theFormats, [this, theWeakScrap](uint16_t theFormat) {
        QByteArray theBytes;
        std::shared_ptr<cObject> theObject = theWeakScrap.lock();
        // Looked up at the time of the request, so a converter replaced since SetScrap is not
        // called through a stale pointer.
        cScrapConverter* theConverter = FindConverter(theFormat);
        if (!theObject || !theConverter)
            return theBytes;
        // Asked for by the window system: a failing converter renders nothing.
        cApplication::Guarded([&] {
            // The block returned passes to this code, which copies and frees it, so a converter
            // must not keep it.
            HGLOBAL theBlock = theConverter->RenderToClipboard(*theObject, theFormat);
            if (!theBlock)
                return;
            if (const void* theData = GlobalLock(theBlock))
                theBytes = QByteArray(static_cast<const char*>(theData), static_cast<qsizetype>(GlobalSize(theBlock)));
            GlobalUnlock(theBlock);
            GlobalFree(theBlock);
        });
        return theBytes;
    });
}

std::unique_ptr<cObject> cClipboard::GetScrap(std::span<const uint16_t> theFormats)
{
    cClipboardOpener theOpener(*this);
    // The order of theFormats is the order of preference. A converter that answers null is no
    // failure: the next format is tried.
    for (uint16_t theFormat : theFormats) {
        cScrapConverter* theConverter = FindConverter(theFormat);
        if (!theConverter || !theConverter->CanRead() || !IsFormatAvailable(theFormat))
            continue;
        // The block may be freed as soon as this function returns, so the object read from it must
        // hold its own copies.
        if (HGLOBAL theBlock = GetData(theFormat))
            if (std::unique_ptr<cObject> theScrap = theConverter->ReadFromClipboard(theBlock))
                return theScrap;
    }
    return nullptr;
}

void cClipboard::SetText(std::string_view theText)
{
    cClipboardOpener theOpener(*this);
    // Without this, SetData would add the text to the formats already offered, and an older scrap
    // would stay beside the new text.
    Empty();
    HGLOBAL theBlock = BlockOf(theText.data(), theText.size(), 1);
    // SetData takes the block only when it answers 1; otherwise it is still ours to free.
    if (!SetData(CF_TEXT, theBlock))
        GlobalFree(theBlock);
}

std::optional<std::string> cClipboard::GetText()
{
    cClipboardOpener theOpener(*this);
    HGLOBAL theBlock = GetData(CF_TEXT);
    if (!theBlock)
        return std::nullopt;
    const char* theBytes = static_cast<const char*>(GlobalLock(theBlock));
    // Bounded by the block's size, so a block without a NUL is not read past its end.
    std::string theText(theBytes, strnlen(theBytes, GlobalSize(theBlock)));
    GlobalUnlock(theBlock);
    return theText;
}

// Unwinds the nested opens, which frees the blocks handed out, but leaves the desktop's data in
// place; Empty is what removes that. A Close that comes afterwards finds the count at 0 and does
// nothing.
void cClipboard::Clear()
{
    while (myOpenCount > 0)
        Close();
}
