// The action table the window's list and the store's apply both read: each row shows the picture of what it
// does and says it the same way in the undo list and in its confirmation.
#include "taskstore/TaskActions.h"

#include <gtest/gtest.h>

#include <string>

#include "taskstore/TaskMessages.h"

namespace {

TEST(TaskActions, EachRowShowsAndNamesWhatItDoes) {
    for (const TTaskAction& action : TaskActions) {
        SCOPED_TRACE(action.Caption);
        ASSERT_NE(action.Caption, nullptr);
        if (action.Deletes) {
            EXPECT_EQ(action.Image, ImageDustbin);
            EXPECT_STREQ(action.Confirmation, TaskMessages::Deleted);
            EXPECT_EQ(ActionChange(action, 2), TaskMessages::ChangeDelete(2));
        } else {
            // A status's picture is the image of its code: the list shows what the task will look like.
            EXPECT_EQ(action.Image, static_cast<int>(action.Status));
            EXPECT_STREQ(action.Confirmation, TaskMessages::Marked);
            ASSERT_NE(action.MarkedOne, nullptr);
            ASSERT_NE(action.MarkedMany, nullptr);
            EXPECT_EQ(ActionChange(action, 1), "пометка 1 задания как " + std::string(action.MarkedOne));
            EXPECT_EQ(ActionChange(action, 3), "пометка 3 заданий как " + std::string(action.MarkedMany));
        }
    }
}

TEST(TaskActions, EveryStatusTheWindowSetsHasOneRow) {
    for (const TTaskStatus status : {tsActive, tsImportant, tsDone, tsCancelled}) {
        int rows = 0;
        for (const TTaskAction& action : TaskActions) rows += !action.Deletes && action.Status == status;
        EXPECT_EQ(rows, 1) << "status " << static_cast<int>(status);
    }
}

}  // namespace
