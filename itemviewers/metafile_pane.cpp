/*
 * Shows one metafile picture in a pane. The constructor reads the header once and keeps the
 * version and size; a size of zero then stands for a picture that cannot be drawn, and PlayRecords
 * returns at once for it. A paint either replays the stream straight onto the window's context or
 * draws a recorded picture, which is built at first need or by CollectButtons. Faults met on the
 * way go through Report, which posts a single notice to the application's loop. Clicks and focus
 * changes reach the owning viewer only in the states that allow them.
 */
#include "itemviewers/metafile_pane.h"

#include "bookdesign/bd_elem.h"
#include "itemviewers/color_table.h"
#include "itemviewers/element_reader.h"
#include "itemviewers/metafile_canvas.h"
#include "itemviewers/metafile_player.h"
#include "platform/core/error.h"
#include "platform/frame/app_holders.h"
#include "platform/ui/application.h"
#include "platform/ui/device_context.h"
#include "platform/ui/picture.h"
#include "platform/ui/postable.h"
#include "platform/ui/show_message.h"
#include "platform/ui/win_constants.h"
#include "viewers/view.h"

namespace {

constexpr const char* kCaption = "zMetafile";
// The selection outline's pen: two pixels of colour number 8 (black).
constexpr int32_t kOutlineWidth = 2;
constexpr uint16_t kOutlineColor = 8;

// The notice goes to the loop: a modal box inside a paint would paint the pane again under it.
class cMetaFileReport : public cPostable {
public:
    explicit cMetaFileReport(std::string theText) : myText(std::move(theText)) {}
    int Run() override
    {
        ShowMessage(myText, kCaption, MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }

private:
    std::string myText;
};

// Raises the pane's replay flag for a scope.
class cPlaying {
public:
    // The flag drops in the destructor, so an exception that leaves the replay does not keep the
    // pane from replaying later.
    explicit cPlaying(bool& theFlag) : myFlag(theFlag) { myFlag = true; }
    ~cPlaying() { myFlag = false; }
    cPlaying(const cPlaying&) = delete;
    cPlaying& operator=(const cPlaying&) = delete;

private:
    bool& myFlag;
};

}   // namespace

zMetaFile::zMetaFile(cView* theEnclosure, zVWView& theOwner, const cPaneGeometry& theGeometry, zReader& theReader,
                     const zColorTable& theTable)
    : zMetaFileBase(theEnclosure, &theOwner, theGeometry), myOwner(&theOwner), myReader(&theReader), myTable(&theTable),
      myIsCaching(ReadAppProfileInt("DISPLAY", "CacheZMF", 0) != 0)
{
    const zMetaFilePlayer::Header theHeader = zMetaFilePlayer::ReadHeader(theReader);
    myVersion = theHeader.myVersion;
    if (myVersion < zMetaFilePlayer::kMinimumVersion) {
        // Such a picture has no size, so its pane never paints: the notice cannot wait for a paint.
        ReportOldVersion();
        return;
    }
    // Here the version passed but the size did not: width and height stay 0 while GetVersion still
    // gives the number read. A side of 4096 is accepted, one of 4097 is refused.
    if (theHeader.myWidth > kMaxPictureSide || theHeader.myHeight > kMaxPictureSide) {
        Report("The picture is damaged: its size of " + std::to_string(theHeader.myWidth) + " x "
               + std::to_string(theHeader.myHeight) + " pixels is larger than a picture may be.");
        return;
    }
    myWidth = theHeader.myWidth;
    myHeight = theHeader.myHeight;
}

zMetaFile::~zMetaFile() = default;

void zMetaFile::Draw(cDeviceContext& theDC, const cRect& theUpdateRect)
{
    zMetaFileBase::Draw(theDC, theUpdateRect);
    // A paint that arrives during a replay stops after the base class's drawing. Both would use
    // the one reader, and a second replay would rewind it under the first.
    if (myIsPlaying)
        return;
    if (!IsCaching()) {
        zDeviceContextCanvas theCanvas(theDC);
        PlayRecords(theCanvas);
    } else {
        // A damaged picture is recorded as far as it was drawn, since PlayRecords reports the
        // damage and returns normally. When Record gave null, nothing is drawn and the next paint
        // tries again.
        if (!myCache)
            myCache = Record(nullptr);
        if (myCache)
            theDC.DrawPicture(*myCache);
    }
    if (!myOwner->IsShownSelected())
        return;
    const cRect theBounds = GetClientRect();
    // The last pixel column and row inside the client area: a width of 100 puts the right edge at
    // 99.
    const int32_t theRight = theBounds.GetWidth() - 1, theBottom = theBounds.GetHeight() - 1;
    // The former pen and brush are kept and put back below, because the context belongs to the
    // caller.
    const cPen thePrevious = theDC.SelectPen(cPen(kOutlineWidth, myTable->GetColor(kOutlineColor), 1000));
    const cBrush thePreviousBrush = theDC.SelectBrush(cBrush::None());
    theDC.MoveTo(0, 0);
    theDC.LineTo(theRight, 0);
    theDC.LineTo(theRight, theBottom);
    theDC.LineTo(0, theBottom);
    theDC.LineTo(0, 0);
    theDC.SelectPen(thePrevious);
    theDC.SelectBrush(thePreviousBrush);
}

void zMetaFile::PlayRecords(zMetaFileCanvas& theCanvas, std::vector<zInvisibleButtonPointer>* theButtons)
{
    // A picture that has no size (too old, or too large) draws nothing.
    if (myIsPlaying || myWidth == 0 || myHeight == 0)
        return;
    zMetaFilePlayer thePlayer(*myReader, *myTable, theCanvas, theButtons);
    zMetaFilePlayer::Outcome theOutcome;
    {
        cPlaying thePlaying(myIsPlaying);
        theOutcome = thePlayer.Play();
    }
    if (theOutcome == zMetaFilePlayer::Outcome::OldVersion)
        ReportOldVersion();
    else if (theOutcome == zMetaFilePlayer::Outcome::Damaged)
        Report("The picture is damaged: " + thePlayer.GetProblem() + ".");
}

std::unique_ptr<cPicture> zMetaFile::Record(std::vector<zInvisibleButtonPointer>* theButtons)
{
    try {
        auto thePicture = std::make_unique<cPicture>();
        {
            // The inner scope destroys the canvas and the context before the picture they draw
            // into is handed out.
            cDeviceContext theDC(*thePicture);
            zDeviceContextCanvas theCanvas(theDC);
            PlayRecords(theCanvas, theButtons);
        }
        return thePicture;
    } catch (const cError&) {
        // Only a cError becomes null; an exception of another type goes on to the caller.
        return nullptr;
    }
}

void zMetaFile::CollectButtons(std::vector<zInvisibleButtonPointer>& theList)
{
    // The replay is needed for the buttons even without caching, and the recording is then thrown
    // away. With caching on it replaces the former one; a null result empties the cache, so the
    // next paint records anew.
    std::unique_ptr<cPicture> thePicture = Record(&theList);
    if (IsCaching())
        myCache = std::move(thePicture);
}

void zMetaFile::ReportOldVersion()
{
    Report("Incorrect version\nWas " + std::to_string(myVersion) + " should be at least "
           + std::to_string(zMetaFilePlayer::kMinimumVersion));
}

void zMetaFile::Report(std::string theText)
{
    if (myHasReported)
        return;
    // Each paint of a damaged picture comes here again, so the flag is what keeps the notice
    // single. It is raised even when there is no application to post to.
    myHasReported = true;
    if (cApplication* theApplication = cApplication::GetCurrent())
        theApplication->PostLater(std::make_unique<cMetaFileReport>(std::move(theText)));
}

int zMetaFile::OnMouseDown(const cPoint& thePoint, uint16_t theFlags)
{
    if (!myOwner->IsState(zVWView::VW_LAID_OUT_STATE))
        return 0;
    zMetaFileBase::OnMouseDown(thePoint, theFlags);
    return myOwner->SelectByClick(nullptr, nullptr, thePoint, thePoint, theFlags, nullptr);
}

bool zMetaFile::IsActive() const
{
    const zBDElem* theElement = myOwner->GetElement();
    // A viewer without a design element counts as active; either one of the two keys is enough to
    // make the pane inactive.
    return !theElement || (!theElement->FindKeyValue(zBDKey(kZOIDPROP)) && !theElement->FindKeyValue(zBDKey(kFILENAME)));
}

int zMetaFile::TakeFocus()
{
    return IsActive() ? zMetaFileBase::TakeFocus() : 0;
}

void zMetaFile::OnSetFocus(uint16_t theLostFocusHandle)
{
    // The viewer clears the constructed state before it replaces or destroys the pane, so focus
    // changes caused by that are ignored here.
    if (!myOwner->IsState(zVWView::VW_PANE_CONSTRUCTED_STATE) || !IsActive())
        return;
    zMetaFileBase::OnSetFocus(theLostFocusHandle);
    if (myOwner->IsState(zVWView::VW_LAID_OUT_STATE))
        myOwner->Select();
}

void zMetaFile::OnKillFocus()
{
    if (!myOwner->IsState(zVWView::VW_PANE_CONSTRUCTED_STATE) || !IsActive())
        return;
    zMetaFileBase::OnKillFocus();
    if (myOwner->IsState(zVWView::VW_LAID_OUT_STATE))
        myOwner->DeselectAll();
}
