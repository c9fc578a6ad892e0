#pragma once
// zMetaFile: the pane that shows a picture of the program's own format (zMetaFilePlayer) for a
// metafile viewer. It reads the picture's header when made; each paint replays the whole stream,
// or, with [DISPLAY] CacheZMF set, replays it once into a recorded picture that later paints
// draw. A picture that cannot be shown (a version below 8, a damaged record) is reported once
// for the pane, after the paint that found it, never from inside a paint.

#include "platform/ui/pane.h"
#include "viewers/forward.h"

#include <cstdint>
#include <memory>
#include <vector>

class cPicture;
class zColorTable;
class zInvisibleButtonPointer;
class zMetaFileCanvas;
class zReader;

// The class library's pane under the picture pane.
class zMetaFileBase : public cPane {
    OV_CLASS(zMetaFileBase, cPane)
    using cPane::cPane;
};

class zMetaFile : public zMetaFileBase {
    OV_CLASS(zMetaFile, zMetaFileBase)

    static constexpr uint16_t kFILENAME = 310, kZOIDPROP = 352;
    // A picture may be at most this wide and high: its pane keeps an image of that size.
    static constexpr uint16_t kMaxPictureSide = 4096;

    // theReader and theTable must outlive the pane (the viewer owns the reader).
    zMetaFile(cView* theEnclosure, zVWView& theOwner, const cPaneGeometry& theGeometry, zReader& theReader,
              const zColorTable& theTable);
    ~zMetaFile() override;

    // The header's size; 0 when the version is below 8 or the size is beyond the limit.
    uint16_t GetPictureWidth() const { return myWidth; }
    uint16_t GetPictureHeight() const { return myHeight; }
    uint8_t GetVersion() const { return myVersion; }
    // [DISPLAY] CacheZMF, read when the pane is made.
    bool IsCaching() const { return myIsCaching; }
    const cPicture* GetCachedPicture() const { return myCache.get(); }

    void Draw(cDeviceContext& theDC, const cRect& theUpdateRect) override;
    // Replays the picture onto theCanvas; theButtons (when given) collects its invisible buttons.
    void PlayRecords(zMetaFileCanvas& theCanvas, std::vector<zInvisibleButtonPointer>* theButtons = nullptr);
    // Rebuilds the cached picture, collecting every invisible button of the picture in theList.
    void CollectButtons(std::vector<zInvisibleButtonPointer>& theList);
    // Whether the picture's fault has been reported (at most once for the pane).
    bool HasReported() const { return myHasReported; }

    int OnMouseDown(const cPoint& thePoint, uint16_t theFlags) override;
    int OnDoubleClick(const cPoint& thePoint, uint16_t theFlags) override { return OnMouseDown(thePoint, theFlags); }
    // The pane takes the focus only when active: when the design names neither an item (ZOIDPROP)
    // nor a file (FILENAME).
    int TakeFocus() override;
    bool IsActive() const;

protected:
    void OnSetFocus(uint16_t theLostFocusHandle) override;
    void OnKillFocus() override;

private:
    // Replays into a new recorded picture; null when that failed.
    std::unique_ptr<cPicture> Record(std::vector<zInvisibleButtonPointer>* theButtons);
    void ReportOldVersion();
    void Report(std::string theText);

    zVWView* myOwner;
    zReader* myReader;
    const zColorTable* myTable;
    uint8_t myVersion = 0;
    uint16_t myWidth = 0;
    uint16_t myHeight = 0;
    std::unique_ptr<cPicture> myCache;
    bool myIsCaching = false;
    bool myHasReported = false;
    // A replay's notice must not start another replay of the same pane.
    bool myIsPlaying = false;
};
