// The merge's message, its lines in TaskMessages.
#include "taskstore/merge/MergeMessage.h"

#include "taskstore/TaskCaption.h"
#include "taskstore/TaskMessages.h"

std::string MergeMessage(const TMergeResult& result, const std::string& copyName, const std::string& keptAs) {
    std::string text =
        TaskMessages::MergedFromOtherComputer(copyName, {result.Added, result.Changed, result.Deleted, result.HadBase});
    // Each part brings its own line break in front, so the text never ends in one: two conflicts
    // and an overflow add three breaks to the line of counts.
    for (const TMergeConflict& conflict : result.Conflicts) {
        const std::string caption = TaskCaption(conflict.Kept);
        text += "\n";
        text += conflict.Kind == TMergeConflictKind::BothChanged ? TaskMessages::MergeConflictBoth(caption)
                                                                 : TaskMessages::MergeConflictDeleted(caption);
    }
    // keptAs matters only here: the tasks left out are no longer in the table, and the copy is
    // where the user can still find them.
    if (!result.Overflow.empty())
        text += "\n" + TaskMessages::MergeOverflow(static_cast<int>(result.Overflow.size()), keptAs);
    return text;
}
