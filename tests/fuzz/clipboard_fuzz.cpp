// Data that another program put on the desktop's clipboard, read by the program: plain text (the
// desktop's UTF-8, turned into Windows-1252 with CR LF line ends) and a private format's bytes. The
// first byte chooses which; the rest is the data.

#include "platform/core/global_memory.h"
#include "platform/ui/application_peer.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/clipboard_opener.h"
#include "tests/fuzz/fuzz_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdlib>

namespace {

constexpr char kPrivateMime[] = "application/x-orvane-zelements";

void Offer(const QByteArray& theBytes, bool theIsText)
{
    auto* data = new QMimeData;
    if (theIsText)
        data->setText(QString::fromUtf8(theBytes));
    else
        data->setData(kPrivateMime, theBytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

void ReadText()
{
    const std::optional<std::string> text = cClipboard::Get().GetText();
    if (!text)
        return;
    // CR LF line ends and no NUL within: what the program's text expects.
    for (size_t i = 0; i < text->size(); ++i)
        if ((*text)[i] == '\0' || ((*text)[i] == '\n' && (i == 0 || (*text)[i - 1] != '\r')))
            std::abort();
}

void ReadPrivate(const QByteArray& theBytes)
{
    cClipboard& clipboard = cClipboard::Get();
    const uint16_t format = cClipboard::RegisterFormat("zElements");
    cClipboardOpener opener(clipboard);
    HGLOBAL block = clipboard.GetData(format);
    if (!block)
        std::abort();
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    // A block's size is rounded up, as the window system's are.
    const bool isSame = GlobalSize(block) >= uint32_t(theBytes.size()) && std::equal(theBytes.begin(), theBytes.end(), bytes);
    GlobalUnlock(block);
    if (!isSame)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    cApplicationPeer::EnsureQtApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const bool isText = data[0] % 2 == 0;
    Offer(bytes, isText);
    return OrvaneFuzzRun([&] {
        if (isText)
            ReadText();
        else
            ReadPrivate(bytes);
    });
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    // What the program itself puts on the clipboard, as the desktop then holds it.
    const char* const kTexts[] = {"Quarterly report\r\nBudget \x80 plans\r\n", "one line", ""};
    cApplicationPeer::EnsureQtApplication();
    for (const char* text : kTexts) {
        cClipboard::Get().SetText(text);
        seeds.push_back('\0' + QGuiApplication::clipboard()->text().toStdString());
    }
    seeds.push_back(std::string("\x01", 1) + std::string("\x02\x00\x10\x00element bytes", 15));
}
