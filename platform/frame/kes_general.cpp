/*
 * Composes the what() string once, in the constructor, so that reading it later allocates nothing,
 * and looks up the notice's text by its code only when GetText is called.
 */
#include "platform/frame/kes_general.h"

#include "platform/core/dyn_string.h"
#include "platform/frame/error_message.h"
#include "platform/frame/frame_log.h"
#include "platform/frame/notice_texts.h"

xKesGeneral::xKesGeneral(uint16_t theCode, uint16_t theCloseWord, std::string theDetail)
    : cError(std::move(theDetail)), myCode(theCode), myCloseWord(theCloseWord)
{
    myWhat = "message " + std::to_string(myCode);
    if (!GetDetail().empty())
        myWhat += ": " + GetDetail();
}

void xKesGeneral::Report() const
{
    if (cFrameLog* log = GetFrameLog(); log && !GetDetail().empty())
        log->LogLine(myWhat);
    // Nothing is called on this object; creating it is enough to show the notice.
    cErrorMessage notice(myCode);
}

cDynString xKesGeneral::GetText() const
{
    cDynString text = cNoticeTexts::GetText(myCode);
    if (!GetDetail().empty()) {
        text.Append('\n');
        text.Append(GetDetail());
    }
    return text;
}

const cClassRecord* GetFrameErrorType()
{
    return xKesGeneral::ClassRecord();
}
