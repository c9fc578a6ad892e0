#pragma once
// A menu's Qt side: a QMenuBar or a QMenu with one action per item. Opening a popup sends
// WM_INITMENUPOPUP to the frame that shows the menu bar; choosing an item posts its command.
// Private to platform/ui.

#include "platform/ui/menu.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;
class QMenuBar;

class cMenuPeer {
public:
    explicit cMenuPeer(cMenu& theMenu);
    ~cMenuPeer();
    cMenuPeer(const cMenuPeer&) = delete;
    cMenuPeer& operator=(const cMenuPeer&) = delete;

    QMenuBar* GetMenuBar() const;
    QMenu* GetMenu() const;
    QWidget* GetWidget() const { return myWidget; }

    QAction* AddItem(const QString& theText, uint16_t theCommand);
    QAction* AddSeparator();
    QAction* AddPopup(cMenu& thePopup, int thePosition = -1);
    void RemoveAction(QAction* theAction);
    // What opening the menu does (for the driver, as if the user opened it).
    void Open();

private:
    cMenu& myMenu;
    QPointer<QWidget> myWidget;
};
