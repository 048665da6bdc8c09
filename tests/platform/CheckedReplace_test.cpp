// The replace that looks at what it displaced: the expected file goes, anything else is put back in its
// place or kept, and no file that ever stood at the name is lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/CheckedReplace.h"
#include "tests/support/ScratchFolderTest.h"

namespace fs = std::filesystem;
using namespace ordelin::platform;

namespace {

struct DeliveryRow {
    const char* Name;
    // Run while the displaced file is being looked at: what another program does at that moment.
    std::function<void(const fs::path& root)> During;
    bool ExpectedFile;  // whether the file that came out is the one the caller replaces
    ReplaceCheck Outcome;
    const char* AtTarget;  // the bytes standing at the name afterwards
    const char* Kept;      // the bytes kept aside ("" for none)
};

void PrintTo(const DeliveryRow& row, std::ostream* os) { *os << row.Name; }

class CheckedReplace : public ScratchFolderTest, public ::testing::WithParamInterface<DeliveryRow> {};

TEST_P(CheckedReplace, EveryFileThatStoodAtTheNameIsThereOrKept) {
    const DeliveryRow& row = GetParam();
    Put("db", row.ExpectedFile ? "old" : "delivered");
    Put("new", "new");
    const auto expected = [&](const std::string& path) {
        row.During(root);
        return testsupport::ReadFileBytes(path) == "old";
    };
    const auto keep = [&](const std::string& path) {
        fs::rename(path, P("kept"));
        return P("kept");
    };
    const CheckedReplaceResult done = ReplaceIfUnchanged(P("new"), P("db"), expected, keep);
    EXPECT_EQ(done.Outcome, row.Outcome);
    EXPECT_EQ(Get("db"), row.AtTarget);
    EXPECT_EQ(Get("kept"), row.Kept);
    EXPECT_EQ(done.KeptAs, std::string(row.Kept).empty() ? "" : P("kept"));
    // Nothing else is left: no backup, no new file under its own name.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(root)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, std::string(row.Kept).empty() ? 1 : 2);
}

const auto Nothing = [](const fs::path&) {};

const auto SecondDelivery = [](const fs::path& root) {
    testsupport::WriteFileBytes((root / "second").string(), "second");
    fs::rename(root / "second", root / "db");
};

const DeliveryRow DeliveryRows[] = {
    {"TheFileLoaded", Nothing, true, ReplaceCheck::Replaced, "new", ""},
#ifdef _WIN32
    // Windows cannot swap back: the new file stays and what it displaced is kept.
    {"ADeliveryBeforeTheReplace", Nothing, false, ReplaceCheck::ReplacedAndKept, "new", "delivered"},
    {"ASecondDeliveryWhileTheFirstIsLookedAt", SecondDelivery, false, ReplaceCheck::ReplacedAndKept, "second",
     "delivered"},
#else
    {"ADeliveryBeforeTheReplace", Nothing, false, ReplaceCheck::PutBack, "delivered", ""},
    {"ASecondDeliveryWhileTheFirstIsLookedAt", SecondDelivery, false, ReplaceCheck::Kept, "delivered", "second"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Deliveries, CheckedReplace, ::testing::ValuesIn(DeliveryRows),
                         [](const ::testing::TestParamInfo<DeliveryRow>& info) {
                             return std::string(info.param.Name);
                         });

class CheckedReplaceFailure : public ScratchFolderTest {};

TEST_F(CheckedReplaceFailure, NothingMovesWhenTheNewFileIsMissing) {
    Put("db", "old");
    const auto never = [](const std::string&) -> bool {
        ADD_FAILURE() << "nothing was displaced";
        return true;
    };
    EXPECT_ANY_THROW(ReplaceIfUnchanged(P("missing"), P("db"), never, [](const std::string& p) { return p; }));
    EXPECT_EQ(Get("db"), "old");
}

}  // namespace
