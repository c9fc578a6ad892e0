/*
 * Turns the task tokens of a list box into rows of text and pictures. Text and drawing both go
 * through TaskOf, which resolves a token to its task and leaves the lock in the caller's locker. A
 * row whose task cannot be reached gets empty text and a bare background.
 */
#include "tasks/todo_helper.h"

#include "items/item_locker.h"
#include "tasks/task.h"
#include "tasks/task_token.h"

namespace {

// The locker is the caller's because the returned pointer is used after this returns, so it must
// outlive that use. Another kind of item, or a token with a null task id, gives null.
const zSMTask* TaskOf(const cObject* theItem, zItemLocker& theLocker)
{
    auto* token = dynamic_cast<const zSMTaskToken*>(theItem);
    if (!token || token->GetTaskzOID().IsNull())
        return nullptr;
    theLocker.Lock(token->GetTaskzOID());
    return theLocker.GetPtrAs<zSMTask>();
}

} // namespace

int zSMToDoHelper::CompareItems(const cObject* theLeft, const cObject* theRight)
{
    // Two different tokens give -1 whichever comes first, so this tests sameness and is no order
    // to sort by.
    return theLeft == theRight ? 0 : -1;
}

void zSMToDoHelper::GetItemText(const cObject* theItem, cString& theText)
{
    zItemLocker locker;
    const zSMTask* task = TaskOf(theItem, locker);
    theText.Assign(task ? task->GetDescription().View() : std::string_view());
}

void zSMToDoHelper::MeasureItem(const cObject*, int32_t& theWidth, int32_t& theHeight)
{
    theWidth = kRowWidth;
    theHeight = 0;   // one line of the list's font
}

uint16_t zSMToDoHelper::PictureFor(uint16_t theStatus)
{
    switch (theStatus) {
    case zSMTask::kRunning: return kRunningPicture;
    case zSMTask::kCompleted: return kCompletedPicture;
    case zSMTask::kPaused: return kPausedPicture;
    case zSMTask::kFailed: return kFailedPicture;
    default: return 0;
    }
}

bool zSMToDoHelper::DrawItem(const cObject* theItem, cRowPainter& thePainter)
{
    zItemLocker locker;
    const zSMTask* task = TaskOf(theItem, locker);
    const cRect& row = thePainter.GetRect();
    thePainter.FillBackground(row);
    if (!task)
        return true;
    if (const uint16_t picture = PictureFor(task->GetStatus()))
        thePainter.DrawBitmap(picture, row.GetLeft(), row.GetTop());
    // Past the picture's width on every row, so that the descriptions line up.
    const cRect text(row.GetLeft() + kPictureWidth, row.GetTop(), row.GetRight(), row.GetBottom());
    // A repeating task is not greyed when completed.
    const bool isGrey = task->GetStatus() == zSMTask::kCompleted && !task->IsRepeating();
    thePainter.DrawText(text, task->GetDescription().View(), isGrey);
    return true;
}
