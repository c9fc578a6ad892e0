/*
 * Checks the lookups that turn a book design's names into attribute, command and object ids. Known
 * names are asked for first, while the captured boxes must stay empty, and then unknown ones,
 * whose boxes are compared in the order of the calls. One capture object spans the whole test, so
 * a failing lookup added in between shifts the indexes checked at the end.
 */
#include "bookdesign/bd_dictionaries.h"

#include "items/oid.h"
#include "tests/bookdesign/design_builder.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(NameDictionaries, AnswerEitherSpellingAndReportUnknownNames)
{
    cCapturedBoxes boxes;
    const struct { const char* myName; uint16_t myID; } attributes[] = {
        {"TITLE", 4}, {"aidTitle", 4}, {"SOURCEFILENAME", 258}, {"aidBDSourceFileName", 258},
        {"THEVERYFIRST", 0}, {"MAILREADBYADDRESSEE", 240}, {"aidPIECity", 240}, {"LIBMSGDOWNLOADTIME", 260}};
    for (const auto& c : attributes)
        EXPECT_EQ(AttributeIDFromName(c.myName), c.myID) << c.myName;
    const struct { const char* myName; uint16_t myID; } commands[] = {
        {"CLOSEWINDOW", 258}, {"cmdClose", 258}, {"DELETE", 516}, {"REPLY", 8474}, {"ID_CMD_MENUS_Reply", 8474},
        {"NEWSUBJECT", 8473}};
    for (const auto& c : commands)
        EXPECT_EQ(CommandIDFromName(c.myName), c.myID) << c.myName;
    // THEVERYFIRST has the id 0, which is also the answer for an unknown name, so only the missing
    // box tells the two apart.
    EXPECT_TRUE(boxes.myBoxes.empty()) << "known names, THEVERYFIRST too, are answered silently";
    EXPECT_EQ(CountAttributeNames(), 382u);
    EXPECT_EQ(CountCommandNames(), 106u);
    EXPECT_EQ(CountObjectNames(), 34u);

    EXPECT_EQ(std::memcmp(ObjectIDFromName("GLOBALNULLZOID"), kGlobalNullzOID.GetBytes(), 8), 0);
    EXPECT_EQ(std::memcmp(ObjectIDFromName("CHANNELCHANGERZOID"), kChannelChangerzOID.GetBytes(), 8), 0);

    EXPECT_EQ(AttributeIDFromName("title"), 0) << "names match exactly";
    EXPECT_EQ(CommandIDFromName("NOSUCH"), 0);
    EXPECT_EQ(std::memcmp(ObjectIDFromName("NOWHERE"), kNullzOID.GetBytes(), 8), 0);
    EXPECT_EQ(AttributeIDFromName(nullptr), 0);
    // Four lookups failed but three boxes came up: a null name gives 0 without a message.
    ASSERT_EQ(boxes.myBoxes.size(), 3u);
    EXPECT_EQ(boxes.myBoxes[0].myText, "Unknown attribute name: title");
    EXPECT_EQ(boxes.myBoxes[1].myText, "Unknown command name: NOSUCH");
    EXPECT_EQ(boxes.myBoxes[2].myText, "Unknown zoid name: NOWHERE");
    for (const auto& box : boxes.myBoxes)
        EXPECT_EQ(box.myCaption, "Book Design Problem");
}
