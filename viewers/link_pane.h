#pragma once
// zLinkPane: the pane of a link viewer. It draws the link's icon with its read mark (and the
// surcharge mark of a link element) and the link's name, and turns clicks, double clicks and Enter
// into the viewer's selection and opening. Where the icon and the name go is the viewer's layout;
// the pane only draws from it.

#include "viewers/basic_pane.h"

#include <cstdint>
#include <memory>

class cBitmap;
class zLinkDrag;
class zVWLink;

class zLinkPane : public zBasicPane {
    OV_CLASS(zLinkPane, zBasicPane)

    zLinkPane(cView* theEnclosure, zVWLink& theViewer, const cPaneGeometry& theGeometry);
    ~zLinkPane() override;

    zVWLink& GetViewer() const { return *myViewer; }
    // The drag of the link, which the pane's mouse handling drives.
    zLinkDrag& GetDrag() const { return *myDrag; }

    // The icon and its resource id; the icon's width and height include mark bitmap 1's width.
    const cBitmap* GetIconBitmap() const { return myIcon.get(); }
    uint16_t GetLoadedResourceId() const { return myLoadedId; }
    void SetIconBitmap(std::unique_ptr<cBitmap> theIcon, uint16_t theResourceId);
    void ReleaseIconBitmap();
    void SetMarkBitmaps(const cBitmap* theRead, const cBitmap* theChildren);
    const cBitmap* GetMarkBitmap1() const { return myMark1; }
    const cBitmap* GetMarkBitmap2() const { return myMark2; }
    void SetSurchargeMark(const cBitmap* theMark) { mySurchargeMark = theMark; }
    const cBitmap* GetSurchargeMark() const { return mySurchargeMark; }
    void SetIconRect(int32_t theX, int32_t theY, int32_t theWidth, int32_t theHeight);
    void SetTextPosition(int32_t theX, int32_t theY);
    int32_t GetIconX() const { return myIconX; }
    int32_t GetIconY() const { return myIconY; }
    int32_t GetIconWidth() const { return myIconWidth; }
    int32_t GetIconHeight() const { return myIconHeight; }
    int32_t GetTextX() const { return myTextX; }
    int32_t GetTextY() const { return myTextY; }
    bool HasFocusFlag() const { return myFocusFlag != 0; }

    // Text y plus the ascent of the viewer's text font.
    int32_t GetBaseLine() const;

    void Draw(cDeviceContext& theDC, const cRect& theUpdateRect) override;
    int OnMouseDown(const cPoint& thePoint, uint16_t theFlags) override;
    int OnDoubleClick(const cPoint& thePoint, uint16_t theFlags) override;
    int HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags) override;
    int HandleChar(uint8_t theChar, uint16_t theRepeat, uint16_t theFlags) override;
    int TakeFocus() override;
    bool IsValid() const;

protected:
    void OnSetFocus(uint16_t theLostFocusHandle) override;
    void OnKillFocus() override;

private:
    void DrawName(cDeviceContext& theDC);
    bool IsViewerConstructed() const;
    bool IsViewerLaidOut() const;

    zVWLink* myViewer;
    std::unique_ptr<zLinkDrag> myDrag;
    std::unique_ptr<cBitmap> myIcon;
    const cBitmap* myMark1 = nullptr;           // shared
    const cBitmap* myMark2 = nullptr;
    const cBitmap* mySurchargeMark = nullptr;
    int32_t myIconX = 0;
    int32_t myIconY = 0;
    int32_t myIconWidth = 0;
    int32_t myIconHeight = 0;
    int32_t myTextX = 0;
    int32_t myTextY = 0;
    uint16_t myLoadedId = 0;
    uint16_t myFocusFlag = 0;
};
