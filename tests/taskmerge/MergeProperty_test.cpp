// Random rounds of two computers changing different tasks of one base: the merge must hold every change
// of both and lose nothing neither deleted, whichever copy is the database.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "MergeFixtures.h"
#include "taskstore/merge/TTableMerge.h"
#include "taskstore/merge/TaskIdentity.h"

using namespace mergefixtures;

namespace {

std::vector<std::string> Sorted(const std::vector<TTaskRecord>& tasks) {
    std::vector<std::string> keys;
    for (const TTaskRecord& t : tasks) keys.push_back(TaskKey(t) + static_cast<char>(t.Status));
    std::sort(keys.begin(), keys.end());
    return keys;
}

struct TSide {
    std::vector<TTaskRecord> Tasks;
    int Added = 0, Changed = 0, Deleted = 0;
};

// The side may touch the base tasks whose index has the given parity; each touched one is marked,
// deleted or edited in place, and a few tasks are added at the end. expected gets what stays of them.
TSide Change(const std::vector<TTaskRecord>& base, int parity, std::mt19937& random, const std::string& tag,
             std::vector<TTaskRecord>& expected) {
    TSide side;
    const int statuses[] = {tsImportant, tsDone, tsCancelled};
    for (std::size_t i = 0; i < base.size(); ++i) {
        TTaskRecord task = base[i];
        if (static_cast<int>(i % 2) == parity) {
            switch (random() % 4) {
            case 0: break;  // left alone
            case 1:
                task.Status = static_cast<std::uint8_t>(statuses[random() % 3]);
                ++side.Changed;
                break;
            case 2: ++side.Deleted; continue;
            case 3:
                StoreText(task, TextOf(task) + " " + tag);
                task.Date += 1;
                ++side.Changed;
                break;
            }
            expected.push_back(task);
        }
        side.Tasks.push_back(task);
    }
    for (int n = static_cast<int>(random() % 4); n > 0; --n) {
        side.Tasks.push_back(T(tag + " new " + std::to_string(n), tsActive, Day + 5, random() % 2 ? "P" : "Q"));
        expected.push_back(side.Tasks.back());
        ++side.Added;
    }
    return side;
}

std::vector<TTaskRecord> RandomBase(std::mt19937& random, bool repeats) {
    std::vector<TTaskRecord> base;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
        const std::string text = "t" + std::to_string(repeats ? static_cast<int>(random() % 8) : i);
        base.push_back(T(text, tsActive, Day + random() % 3, random() % 2 ? "P" : "Q"));
    }
    return base;
}

// Every task stands once: which task a change belongs to is never in doubt.
TEST(MergeProperty, DisjointChangesOfBothSidesAreAllKept) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const std::vector<TTaskRecord> base = RandomBase(random, false);
        std::vector<TTaskRecord> expected;
        const TSide ours = Change(base, 0, random, "ours", expected);
        const TSide theirs = Change(base, 1, random, "theirs", expected);

        const TMergeResult merged = MergeThreeWay(Table(base), Table(ours.Tasks), Table(theirs.Tasks));
        EXPECT_EQ(Sorted(merged.Tasks), Sorted(expected));
        // A delete of the last task beside an add of its program reads as an edit: the tasks are the same,
        // the counts move one from added and deleted to changed.
        EXPECT_EQ(merged.Added - merged.Deleted, theirs.Added - theirs.Deleted);
        EXPECT_EQ(merged.Changed + merged.Deleted, theirs.Changed + theirs.Deleted);
        EXPECT_TRUE(merged.Conflicts.empty());
        const TMergeResult swapped = MergeThreeWay(Table(base), Table(theirs.Tasks), Table(ours.Tasks));
        EXPECT_EQ(Sorted(swapped.Tasks), Sorted(expected));
        if (::testing::Test::HasFailure()) break;  // one seed's report is enough to find the fault
    }
}

// With equal tasks, which of two equal ones a side deleted or edited cannot always be told from the
// files (each side may have edited another of them); still nothing either side added is lost, and the
// merge holds at least the tasks of the larger side less what the other deleted.
TEST(MergeProperty, WithEqualTasksNothingAddedIsLost) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const std::vector<TTaskRecord> base = RandomBase(random, true);
        std::vector<TTaskRecord> expected;
        const TSide ours = Change(base, 0, random, "ours", expected);
        const TSide theirs = Change(base, 1, random, "theirs", expected);
        const TMergeResult merged = MergeThreeWay(Table(base), Table(ours.Tasks), Table(theirs.Tasks));

        const std::vector<std::string> got = Sorted(merged.Tasks);
        const std::vector<std::string> o = Sorted(ours.Tasks), t = Sorted(theirs.Tasks), b = Sorted(base);
        std::vector<std::string> oursNew, theirsNew, missing;
        std::set_difference(o.begin(), o.end(), b.begin(), b.end(), std::back_inserter(oursNew));
        std::set_difference(t.begin(), t.end(), b.begin(), b.end(), std::back_inserter(theirsNew));
        for (const std::vector<std::string>* must : {&oursNew, &theirsNew}) {
            missing.clear();
            std::set_difference(must->begin(), must->end(), got.begin(), got.end(), std::back_inserter(missing));
            EXPECT_TRUE(missing.empty()) << missing.size() << " lost";
        }
        EXPECT_TRUE(merged.Overflow.empty());
        EXPECT_GE(merged.Tasks.size() + static_cast<std::size_t>(theirs.Deleted),
                  ours.Tasks.size() + static_cast<std::size_t>(theirs.Added));
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
