/*
 * Keeps two forms of a label's text: the bytes as set stay in a widget property, and the QLabel
 * shows a converted copy. MakeLabel has to come first, because it records in a second property
 * whether SetLabelText takes the ampersands out. GetLabelText reads the stored bytes, so the
 * program gets its markers back.
 */
#include "platform/ui/label_text_p.h"

#include "platform/ui/control_peer_p.h"

#include <QLabel>
#include <QVariant>

namespace {

constexpr char kTextProperty[] = "orvaneLabelText";
constexpr uint32_t SS_CENTER = 0x1;
constexpr uint32_t SS_RIGHT = 0x2;
constexpr uint32_t SS_NOPREFIX = 0x80;

// "Save && E&xit" becomes "Save & Exit"; a single ampersand at the very end is dropped too.
std::string WithoutMnemonics(std::string_view theText)
{
    std::string theShown;
    for (size_t i = 0; i < theText.size(); ++i) {
        if (theText[i] == '&') {
            if (i + 1 < theText.size() && theText[i + 1] == '&')
                theShown += '&', ++i;
            continue;
        }
        theShown += theText[i];
    }
    return theShown;
}

}   // namespace

QLabel* MakeLabel(cView& theView, uint32_t theStyle)
{
    auto* theLabel = MakePeerWidget<QLabel>(theView);
    theLabel->setTextFormat(Qt::PlainText);
    theLabel->setWordWrap(true);
    // SS_RIGHT is tested first, so a style with both bits aligns right.
    Qt::Alignment theAlignment = (theStyle & SS_RIGHT) ? Qt::AlignRight : (theStyle & SS_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    theLabel->setAlignment(theAlignment | Qt::AlignTop);
    theLabel->setProperty("orvaneNoPrefix", (theStyle & SS_NOPREFIX) != 0);
    return theLabel;
}

void SetLabelText(cView& theView, std::string_view theText)
{
    auto* theLabel = static_cast<QLabel*>(theView.GetPeer()->GetWidget());
    theLabel->setProperty(kTextProperty, QByteArray(theText.data(), static_cast<int>(theText.size())));
    bool isNoPrefix = theLabel->property("orvaneNoPrefix").toBool();
    theLabel->setText(ToQtText(isNoPrefix ? std::string(theText) : WithoutMnemonics(theText)));
}

cDynString GetLabelText(const cView& theView)
{
    QByteArray theBytes = theView.GetPeer()->GetWidget()->property(kTextProperty).toByteArray();
    return cDynString(theBytes.constData(), static_cast<uint32_t>(theBytes.size()));
}
