#pragma once
// A picture's Qt side: the recording and the painter of the context that records. Private to
// platform/ui.

#include "platform/ui/picture.h"

#include <QPainter>
#include <QPicture>

#include <memory>

class cPicturePeer {
public:
    QPicture myPicture;
    std::unique_ptr<QPainter> myPainter;
    int myUsers = 0;
    bool myIsValid = false;
};
