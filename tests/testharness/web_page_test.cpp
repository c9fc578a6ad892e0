// A fetched page turned into an article's text: its title taken out, paragraph tags and line
// feeds made CRs, every other tag dropped, and no scan past the end of the page.

#include "testharness/web_page.h"

#include <gtest/gtest.h>

namespace {

// ConvertPage rewrites both strings in place: the page becomes the text, and the title is replaced
// only when an opening tag is followed by its closing one.
TEST(WebPage, ConvertPageKeepsTheTextAndTakesTheTitleOut)
{
    struct Case {
        const char* myName;
        std::string myPage;
        std::string myText;
        std::string myTitle;
    };
    // In the first case the HTML tags go, "Hi" moves to the title, and both the paragraph tag and
    // the line feed become a CR: "a\rb\rc\r", the page's own last CR included.
    const Case kCases[] = {
        {"a page with title, paragraph and line feed", "<HTML><TITLE>Hi</TITLE>a<p>b\nc</HTML>\r", "a\rb\rc\r", "Hi"},
        {"no title: the given one stays", "<B>bold</B> text\r", "bold text\r", "Given"},
        {"a title never closed stays in the text", "<TITLE>Hi\r", "Hi\r", "Given"},
        {"a closing title before the opening one", "</TITLE>x<TITLE>y\r", "xy\r", "Given"},
        {"an upper-case paragraph tag", "a<P>b", "a\rb", "Given"},
        {"a paragraph tag with attributes is a plain tag", "a<p class=x>b", "ab", "Given"},
        {"a tag that never ends takes the rest", "a<p", "a", "Given"},
        {"a lone less-than sign at the end", "a<", "a", "Given"},
        {"an empty page", "", "", "Given"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        std::string theText = c.myPage;
        // A title already set lets the cases tell "left alone" from "emptied".
        std::string theTitle = "Given";
        zzWebPage::ConvertPage(theText, theTitle);
        EXPECT_EQ(theText, c.myText);
        EXPECT_EQ(theTitle, c.myTitle);
    }
}

TEST(WebPage, OnlyAURLThatCannotEndOrAddARequestLineIsAccepted)
{
    for (const char* theURL : {"http://a.example/", "http://127.0.0.1:8080/x?y=1"})
        EXPECT_TRUE(zzWebPage::IsAcceptableURL(theURL)) << theURL;
    for (const char* theURL : {"", "http://a/ HTTP/1.1", "http://a/\r\nHost: b", "http://a/\n", "a\tb", "a\x7F"})
        EXPECT_FALSE(zzWebPage::IsAcceptableURL(theURL)) << theURL;
    // The length is given because a view made from the bare literal would end at the zero byte and
    // hold only "a".
    EXPECT_FALSE(zzWebPage::IsAcceptableURL(std::string_view("a\0b", 3)));
}

TEST(WebPage, AProxyThatIsNoHostAndPortIsNotAsked)
{
    // The ports 0 and 65536 lie just outside the valid range of 1 to 65535.
    for (const char* theProxy : {"", ":80", "host:", "host:0", "host:65536", "host:8a", "[::1", "a:b:c"}) {
        // Starts at None for each proxy, so NoProxy can only come from this call to Read.
        zzWebPage::Failure theFailure = zzWebPage::Failure::None;
        EXPECT_TRUE(zzWebPage::Read(theProxy, "http://a/", std::chrono::milliseconds(100), theFailure).empty()) << theProxy;
        EXPECT_EQ(theFailure, zzWebPage::Failure::NoProxy) << theProxy;
    }
}

}   // namespace
