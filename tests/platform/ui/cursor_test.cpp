/*
 * Checks which cursor is current as wait cursors open and close and as a cursor is loaded from a
 * resource. A wait cursor works by scope: its destructor puts back what was current before it.
 */
#include "platform/ui/cursor.h"

#include "platform/core/library_errors.h"
#include "platform/core/resource_store.h"
#include "tests/fixtures/ui/test_resources.h"
#include "tests/fixtures/ui/ui_test.h"

#include <QBuffer>
#include <QImage>

namespace {

class CursorTest : public cUiTest {};

TEST_F(CursorTest, WaitCursorGuardPutsBackTheCursorBefore)
{
    EXPECT_EQ(cCursor::GetCurrent(), kCursorNormal);
    {
        cWaitCursor theWait;
        EXPECT_EQ(cCursor::GetCurrent(), kCursorWait);
        {
            // Nested, it has to give back the outer wait cursor, not the normal one.
            cWaitCursor theInner;
        }
        EXPECT_EQ(cCursor::GetCurrent(), kCursorWait);
    }
    EXPECT_EQ(cCursor::GetCurrent(), kCursorNormal);
}

TEST_F(CursorTest, ProgramCursorsComeFromCursorResources)
{
    QImage theImage(16, 16, QImage::Format_ARGB32);
    theImage.fill(Qt::black);
    QByteArray theData;
    QBuffer theBuffer(&theData);
    theBuffer.open(QIODevice::WriteOnly);
    theImage.save(&theBuffer, "PNG");
    // Two little-endian 16-bit numbers, 8 and 8: the middle of the 16 by 16 image.
    std::vector<uint8_t> theBytes = {8, 0, 8, 0};   // the hot spot
    theBytes.insert(theBytes.end(), theData.begin(), theData.end());
    cTestResources theResources;
    theResources.Raw(cResourceStore::Cursor, 259, theBytes).Install();
    cCursor(259).Set();
    EXPECT_EQ(cCursor::GetCurrent(), 259);
    // Set back first, so the last check shows that the failed load left the cursor alone.
    cCursor::SetCursor(kCursorNormal);
    EXPECT_THROW(cCursor(260), xResourceNotFound);
    EXPECT_EQ(cCursor::GetCurrent(), kCursorNormal);
}

}   // namespace
