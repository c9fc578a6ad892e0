/*
 * Finds a notice's text by its code in the program's string list and makes up a numbered text when
 * there is none. A missing list, a missing entry and an empty entry all count as no text, in both
 * public methods.
 */
#include "platform/frame/notice_texts.h"

#include "platform/core/resource_templates.h"

namespace {

std::optional<std::string_view> FindText(uint16_t theCode)
{
    // Looked up each time: tests install and remove resource tables between cases.
    std::optional<cStringListResource> list = cStringListResource::Find(cNoticeTexts::kList);
    if (!list)
        return std::nullopt;
    return list->FindText(theCode);
}

} // namespace

bool cNoticeTexts::HasText(uint16_t theCode)
{
    std::optional<std::string_view> text = FindText(theCode);
    return text && !text->empty();
}

cDynString cNoticeTexts::GetText(uint16_t theCode)
{
    std::optional<std::string_view> text = FindText(theCode);
    if (text && !text->empty())
        return cDynString(*text);
    // Code 13034 without a text gives "Message 13034".
    return cDynString("Message " + std::to_string(theCode));
}
