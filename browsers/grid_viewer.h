#pragma once
// zVWGrid: the viewer of a browser's list. It builds the grid widget inside a scroll pane where
// the design places it, hands the widget the browser's navigator and the column header, tells it
// the folder to show, and draws and hit-tests the widget's rows through its row templates. Its
// own keys and templates read no browsed item: its property context is an empty holder, and
// only the cells, while they draw a row, read that row's item. The three kinds differ in the
// widget they build: zVWFolderGrid a zFolderGrid, zVWInboxGrid a zInboxGrid, zVWDiscussionGrid a
// zDiscussionGrid (whose text cells draw a full-width selection band).

#include "browsers/row_collection.h"
#include "items/holder.h"

#include <cstdint>
#include <memory>

class cPane;
class zBrowserGrid;
class zBrowserMultiScrollPane;
class zBrowserNavigator;
class zVWColumnHeader;

class zVWGrid : public zVWRowCollection {
    OV_CLASS(zVWGrid, zVWRowCollection)

    static constexpr uint16_t kViewerType = 412;
    static constexpr uint16_t kCmdConnected = 9027, kCmdDisconnected = 9028;

    using zVWRowCollection::zVWRowCollection;
    // The widget goes with its scroll pane, after the templates.
    ~zVWGrid() override;

    void ConstructPane() override;
    // Shows the browser's folder in the widget.
    void Update() override;
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    const zItemHolder* GetPropertyContext() const override { return &myHolder; }
    bool IsValid() const override;

    void SetNavigator(zBrowserNavigator* theNavigator);
    zBrowserNavigator* GetBrowserNavigator() const { return myNavigator; }
    void AttachHeader(zVWColumnHeader* theHeader);
    zBrowserGrid* GetGridWidget() const;
    zBrowserMultiScrollPane* GetScrollPane() const { return myScrollPane.get(); }
    // The item of the browser the grid is in: the folder it shows.
    zOID GetBrowsedzOID() const;

protected:
    virtual std::unique_ptr<zBrowserGrid> CreateGridWidget(cPane* theScrollPane) = 0;

private:
    std::unique_ptr<zBrowserMultiScrollPane> myScrollPane;   // a child of the browser's pane
    zItemHolder myHolder;
    zBrowserNavigator* myNavigator = nullptr;   // not owned
};

class zVWFolderGrid : public zVWGrid {
    OV_CLASS(zVWFolderGrid, zVWGrid)
    static constexpr uint16_t kViewerType = 434;
    using zVWGrid::zVWGrid;

protected:
    std::unique_ptr<zBrowserGrid> CreateGridWidget(cPane* theScrollPane) override;
};

class zVWInboxGrid : public zVWGrid {
    OV_CLASS(zVWInboxGrid, zVWGrid)
    static constexpr uint16_t kViewerType = 436;
    using zVWGrid::zVWGrid;

protected:
    std::unique_ptr<zBrowserGrid> CreateGridWidget(cPane* theScrollPane) override;
};

class zVWDiscussionGrid : public zVWGrid {
    OV_CLASS(zVWDiscussionGrid, zVWGrid)
    static constexpr uint16_t kViewerType = 433;
    using zVWGrid::zVWGrid;

    // A cell announcing itself gets the full-width band first.
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

protected:
    std::unique_ptr<zBrowserGrid> CreateGridWidget(cPane* theScrollPane) override;
};
