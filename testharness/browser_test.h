#pragma once
// The browser test: nine small tools for the active browser window and its navigator, chosen by
// the entry and the modifier key held (Alt, Ctrl, Shift, in that order; the first held wins):
// numbered test articles uploaded into the clipboard's folder, a browser design compiled, the
// Archives opened, the page count, the parent list checked, parents walked, the selected item
// brought up to date, and a cursor of the test's own whose every move it reports (8295).

#include "testharness/test_obj.h"

#include <array>
#include <string_view>

class zBrowserGrid;
class zBrowserNavigator;
class zNavigator;
class zVWBrowser;

class zzBrowserTest : public zzTestObj {
    OV_CLASS(zzBrowserTest, zzTestObj)

    // In the order of the replication test's keys, whose reading it shares.
    enum Keys : uint16_t { AltKey = 0, CtrlKey, ShiftKey, NoKey };
    static constexpr uint16_t kFirstCommand = 8219;
    static constexpr uint16_t kCursorMoved = 8295;
    static constexpr uint16_t kArchivesType = 67;

    explicit zzBrowserTest(cBureaucrat* theSuperior);
    ~zzBrowserTest() override;
    // Every command answers handled, so the own entry never takes a mark.
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;

    static const std::array<std::string_view, 3>& GetEntryTexts(Keys theKeys, bool theHasCursor);
    bool HasCursor() const { return myCursorNumber != kNoCursor; }

    // The browser of the active window, its grid and navigator; null when it shows none.
    static zVWBrowser* GetActiveBrowser();
    static zBrowserGrid* GetActiveGrid();
    static zBrowserNavigator* GetActiveNavigator();

    void UploadArticles();
    void CompileBrowserDesign();
    void BrowseArchives();
    void TestGetPageCount();
    void VerifyParents();
    void TestGetParent();
    void ForceReplication();
    void ToggleCursor();
    void OnNavigatorChange(cObject* theCursor);

private:
    static constexpr int32_t kNoCursor = -1;
    void RunTool(Keys theKeys, uint16_t theIndex);

    // The character of the next uploaded article's title, for the rest of the run.
    char myArticleCharacter = '2';
    int32_t myCursorNumber = kNoCursor;
    // The navigator of the cursor: alive while the cursor is, since it goes only with its last one.
    zNavigator* myCursorNavigator = nullptr;
};
