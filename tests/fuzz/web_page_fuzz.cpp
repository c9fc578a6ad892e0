// A page as the web test's proxy may send it, turned into an article's text: every scan stays
// within the page, the text keeps no tag start and no line feed, and neither the text nor the
// title grows past the page.

#include "testharness/web_page.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > zzWebPage::kMaxPageBytes + 1)
        return 0;
    return OrvaneFuzzRun([&] {
        std::string theText(reinterpret_cast<const char*>(data), size);
        std::string theTitle = "Test Web Page";
        zzWebPage::ConvertPage(theText, theTitle);
        if (theText.size() > size || theText.find('<') != std::string::npos || theText.find('\n') != std::string::npos)
            std::abort();
        if (theTitle != "Test Web Page" && theTitle.size() > size)
            std::abort();
    });
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    seeds.push_back("<HTML><TITLE>Hi</TITLE>a<p>b\nc</HTML>\r");
    seeds.push_back("<TITLE>open\r");
    seeds.push_back("</TITLE><TITLE>x<p");
    seeds.push_back(std::string(9000, 'a'));
}
