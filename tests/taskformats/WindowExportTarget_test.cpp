// The window's export goes through the same writer as the tool's: the database itself is refused with the
// user told why, and the file stays the database.
#include <gtest/gtest.h>

#include "taskstore/formats/TTaskTransfer.h"
#include "tests/support/StoreFixture.h"

namespace {

class WindowExportTarget : public StoreFixture {
protected:
    TTaskTransfer Transfer{View, Store};
};

TEST_F(WindowExportTarget, RefusesTheDatabaseWithAMessage) {
    WriteDatabase({Task("Склад", "первое")});
    Open("Склад");
    View.Messages.clear();
    const std::string before = FileBytes(Db());
    Transfer.Export(Db(), tfCsv);
    EXPECT_EQ(View.Messages, (std::vector<std::string>{TaskMessages::ExportIsDatabase(Db())}));
    EXPECT_EQ(FileBytes(Db()), before);
}

}  // namespace
