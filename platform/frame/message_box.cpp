/*
 * Holds a box's texts, buttons and focus, and leaves the showing to the current cNoticePresenter.
 * Run marks the box as running and hands it to the presenter, whose return value is the answer;
 * meanwhile HandleCommand or End can record one. Changes made during a run are passed on to the
 * presenter, while earlier ones only set the fields.
 */
#include "platform/frame/message_box.h"

#include "platform/core/resource_templates.h"
#include "platform/frame/notice_presenter.h"

#include <algorithm>

cMessageBox::cMessageBox(cView* theOwner, uint16_t theTemplateId) : myOwner(theOwner), myTemplateId(theTemplateId)
{
    cMessageBoxTemplate layout = cMessageBoxTemplate::Load(theTemplateId);
    myTitle = layout.myTitle;
    myText = layout.myText;
    // Buttons stand in the order of their positions, left to right.
    std::stable_sort(layout.myButtons.begin(), layout.myButtons.end(),
                     [](const auto& a, const auto& b) { return a.myPosition < b.myPosition; });
    for (const cMessageBoxTemplate::Button& button : layout.myButtons)
        myButtons.push_back(Button{cDynString(button.myLabel), button.myResultId, true});
}

cMessageBox::cMessageBox(cView* theOwner, std::string_view theHeading, std::string_view theText)
    : myOwner(theOwner), myTitle(theHeading), myText(theText)
{
    myButtons.push_back(Button{cDynString("OK"), kOk, true});
}

cMessageBox::~cMessageBox()
{
    // A box destroyed while it runs (its owner went) ends its run first.
    if (myIsRunning)
        End(0);
}

void cMessageBox::Changed()
{
    if (myIsRunning)
        cNoticePresenter::Get().MessageBoxChanged(*this);
}

void cMessageBox::SetTitle(std::string_view theTitle)
{
    myTitle = theTitle;
    Changed();
}

void cMessageBox::SetText(std::string_view theText)
{
    myText = theText;
    Changed();
}

void cMessageBox::SetArgument(uint16_t theNumber, std::string_view theValue)
{
    // Arguments count from 1 and their slots from 0, so argument 2 goes to slot 1; other numbers
    // are ignored.
    if (theNumber < 1 || theNumber > kArgumentCount)
        return;
    myArguments[theNumber - 1] = theValue;
    // The flag tells an empty value, which replaces its marker with nothing, from one not given.
    myHasArgument[theNumber - 1] = true;
    Changed();
}

cDynString cMessageBox::GetText() const
{
    // Works on a copy, so myText keeps its markers and a later SetArgument still takes effect.
    cDynString text(myText);
    // All arguments in one pass, so a value that holds a marker is never replaced again. An
    // argument not given keeps its marker.
    const cDynString marker[kArgumentCount] = {"%%1", "%%2", "%%3"};
    size_t count = 0;
    // Finds the highest argument given, not how many: with only argument 3 set, count is 3 and the
    // first two slots put their own markers back.
    for (size_t i = 0; i < kArgumentCount; ++i)
        if (myHasArgument[i])
            count = i + 1;
    auto value = [&](size_t i) -> std::string_view { return myHasArgument[i] ? myArguments[i].View() : marker[i].View(); };
    // A braced list has a fixed length, so each count needs its own call.
    switch (count) {
    case 1: text.ReplaceArguments({value(0)}); break;
    case 2: text.ReplaceArguments({value(0), value(1)}); break;
    case 3: text.ReplaceArguments({value(0), value(1), value(2)}); break;
    default: break;
    }
    return text;
}

void cMessageBox::SetButtonLabel(size_t theIndex, std::string_view theLabel)
{
    if (theIndex >= myButtons.size())
        return;
    myButtons[theIndex].myLabel = theLabel;
    Changed();
}

void cMessageBox::EnableButton(size_t theIndex, bool theEnable)
{
    if (theIndex >= myButtons.size())
        return;
    myButtons[theIndex].myIsEnabled = theEnable;
    Changed();
}

void cMessageBox::SetFocusButton(size_t theIndex)
{
    if (theIndex >= myButtons.size())
        return;
    myFocus = theIndex;
    Changed();
}

uint16_t cMessageBox::GetDefaultAnswer() const
{
    // A focus outside the buttons, as when a template has none, answers kOk.
    return myFocus < myButtons.size() ? myButtons[myFocus].myId : kOk;
}

uint16_t cMessageBox::Run()
{
    // Clears what an earlier run left. myIsRunning must be set before the presenter is called,
    // because End and HandleCommand ignore a box that is not running.
    myIsEnded = false;
    myAnswer = 0;
    myIsRunning = true;
    uint16_t answer = 0;
    try {
        answer = cNoticePresenter::Get().RunMessageBox(*this);
    } catch (...) {
        // Otherwise the box would still count as running after the exception, and its destructor
        // would call End.
        myIsRunning = false;
        myWindowHandle = 0;
        throw;
    }
    myIsRunning = false;
    myWindowHandle = 0;
    myIsEnded = true;
    // Replaces what End stored, so the kept answer matches the returned one even when nothing
    // ended the box.
    myAnswer = answer;
    return answer;
}

uint16_t cMessageBox::HandleCommand(uint16_t theCommand)
{
    // A running box takes the command and answers 1, even if it has already ended.
    if (!myIsRunning)
        return 0;
    End(theCommand);
    return 1;
}

void cMessageBox::End(uint16_t theAnswer)
{
    // The first answer of a run stands; later calls change nothing and do not notify the presenter
    // again.
    if (!myIsRunning || myIsEnded)
        return;
    // Both fields are set before the presenter is told, so it can read the answer from the box.
    myAnswer = theAnswer;
    myIsEnded = true;
    cNoticePresenter::Get().MessageBoxEnded(*this);
}
