#pragma once
// The web-page test's page: asked of an HTTP proxy over the program's own socket code, read with
// a bound on its size and on each wait, and turned into the plain text of an article's body.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class zzWebPage {
public:
    // A page is cut after this many bytes; the CR that ends every page comes after them.
    static constexpr size_t kMaxPageBytes = 8190;
    static constexpr uint16_t kDefaultProxyPort = 80;

    // What stopped a fetch, each with the message the test shows.
    enum class Failure { None, NoProxy, Socket, Connect, Send };
    static std::string_view GetFailureText(Failure theFailure);

    // Whether theURL may go into a request line: not empty, and no blank or control character
    // that would end the line or add one.
    static bool IsAcceptableURL(std::string_view theURL);

    // Asks the proxy theProxy ("host" or "host:port") for theURL and reads its answer: the bytes
    // read, at most kMaxPageBytes, then a CR. An answer with an HTTP head gives only its body.
    // Reading stops at the end of the answer, at the bound, or when theWait passes without a
    // byte; theFailure says why nothing could be read.
    static std::string Read(std::string_view theProxy, std::string_view theURL, std::chrono::milliseconds theWait,
                            Failure& theFailure);

    // Turns a page into plain text in place: the text between <TITLE> and </TITLE> becomes
    // theTitle (which keeps its value without them) and leaves the text, a paragraph tag becomes
    // a CR, every other tag goes, and line feeds become CRs.
    static void ConvertPage(std::string& theText, std::string& theTitle);
};
