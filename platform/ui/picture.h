#pragma once
// A recorded picture: drawing done through a device context on it is kept and can be replayed
// onto any context, as often as needed (the cached picture of a pane's drawing). Comments put in
// with the comment escape are kept with it.

#include "platform/core/object.h"
#include "platform/core/rect.h"
#include "platform/ui/forward.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class cPicturePeer;

class cPicture : public cObject {
    OV_CLASS(cPicture, cObject)

    // A comment record: x1, y1, x2, y2.
    using Comment = std::array<int16_t, 4>;

    cPicture();
    ~cPicture() override;
    cPicture(const cPicture&) = delete;
    cPicture& operator=(const cPicture&) = delete;

    // True once a context has recorded into it and closed; a picture that recorded nothing, or
    // whose recording failed, is not valid and draws nothing.
    bool IsValid() const;
    bool IsRecording() const;
    // Replays the recording into theDC with its origin at (theX, theY).
    void Draw(cDeviceContext& theDC, int32_t theX = 0, int32_t theY = 0) const;
    // The bounds of what was drawn (empty when nothing).
    cRect GetBounds() const;
    const std::vector<Comment>& GetComments() const { return myComments; }
    void AddComment(const Comment& theComment) { myComments.push_back(theComment); }
    // Forgets the recording and its comments.
    void Clear();

    cPicturePeer& GetPeer() const { return *myPeer; }

private:
    std::unique_ptr<cPicturePeer> myPeer;
    std::vector<Comment> myComments;
};
