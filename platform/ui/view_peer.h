#pragma once
// A view's Qt side: the widget that stands for the view (its client area, where its children go)
// and the outer widget that is shown, moved and titled (a desktop window's MDI subwindow, or the
// widget itself). Peer widgets are Qt widget classes with our event handling put in front
// (tPeerWidget): input first goes through the view's message filter, keys that the widget leaves
// go to the view's dispatch, and a close request becomes WM_CLOSE. Every call into our code is
// guarded (cApplication::Guarded). Private to platform/ui.

#include "platform/ui/view.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

class cViewPeer {
public:
    // theOuter null: the widget is its own outer widget.
    cViewPeer(cView& theView, QWidget* theWidget, QWidget* theOuter = nullptr);
    virtual ~cViewPeer();
    cViewPeer(const cViewPeer&) = delete;
    cViewPeer& operator=(const cViewPeer&) = delete;

    QWidget* GetWidget() const { return myWidget; }
    QWidget* GetOuter() const { return myOuter ? myOuter.data() : myWidget.data(); }
    cView* GetView() const { return myView; }

    // The view whose peer holds theWidget (or its nearest ancestor that is a peer); null if none.
    static cView* ViewOf(const QWidget* theWidget);
    // The widget into which children of theView go; null when theView has no peer.
    static QWidget* ClientOf(const cView* theView);

    // The shared event handling of peer widgets. theBase runs the widget's own handling.
    static bool HandleEvent(QWidget* theWidget, uint16_t theHandle, QEvent* theEvent,
                            const std::function<bool(QEvent*)>& theBase);

private:
    cView* myView;
    QPointer<QWidget> myWidget;
    QPointer<QWidget> myOuter;
};

template <class Base>
class tPeerWidget : public Base {
public:
    template <class... Args>
    explicit tPeerWidget(const cView& theView, Args&&... theArgs)
        : Base(std::forward<Args>(theArgs)...), myHandle(theView.GetHandle()) {}

    uint16_t GetViewHandle() const { return myHandle; }

protected:
    bool event(QEvent* theEvent) override
    {
        return cViewPeer::HandleEvent(this, myHandle, theEvent, [this](QEvent* e) { return Base::event(e); });
    }

private:
    uint16_t myHandle;
};
