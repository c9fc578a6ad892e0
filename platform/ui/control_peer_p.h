#pragma once
// What the controls share on the Qt side: making a control's widget in its parent's client area,
// and the text conversions at the edge. Private to platform/ui.

#include "platform/core/codepage.h"
#include "platform/core/dyn_string.h"
#include "platform/ui/view_peer.h"

#include <QString>

#include <string_view>

inline QString ToQtText(std::string_view theText)
{
    return QString::fromStdString(Cp1252ToUtf8(theText));
}

inline cDynString FromQtText(const QString& theText)
{
    return cDynString(Utf8ToCp1252(theText.toStdString()));
}

// The widget for theView, a child of its parent's client area.
template <class Widget, class... Args>
tPeerWidget<Widget>* MakePeerWidget(cView& theView, Args&&... theArgs)
{
    auto* theWidget = new tPeerWidget<Widget>(theView, std::forward<Args>(theArgs)...);
    if (QWidget* theParent = cViewPeer::ClientOf(theView.GetParent()))
        theWidget->setParent(theParent);
    return theWidget;
}
