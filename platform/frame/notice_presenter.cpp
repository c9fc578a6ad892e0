/*
 * Holds the one installed presenter as a plain pointer that Install swaps and Get reads; while it
 * is null, Get answers the log presenter's default.
 */
#include "platform/frame/notice_presenter.h"

#include "platform/frame/log_presenter.h"

namespace {

cNoticePresenter* theInstalled = nullptr;

} // namespace

cNoticePresenter& cNoticePresenter::Get()
{
    return theInstalled ? *theInstalled : cLogPresenter::GetDefault();
}

cNoticePresenter* cNoticePresenter::Install(cNoticePresenter* thePresenter)
{
    cNoticePresenter* before = theInstalled;
    theInstalled = thePresenter;
    return before;
}
