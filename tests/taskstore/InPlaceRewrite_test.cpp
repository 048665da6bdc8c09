// A sync client that rewrites the database in place, piece by piece: a load that meets the file half
// written waits until it stands still and reads it then; it never sets the file aside or makes an empty
// database over it. A file that keeps changing past the wait is left alone (Busy).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/StoreFixture.h"
#include "taskstore/TTaskDatabase.h"
#include "tests/support/ScratchFolderTest.h"

namespace fs = std::filesystem;

namespace {

class InPlaceRewrite : public ScratchFolderTest {
protected:
    // The bytes of a database holding these texts, made in a folder of its own.
    std::string DatabaseOf(const std::vector<std::string>& texts) {
        const std::string folder = P("make" + std::to_string(FMade++));
        fs::create_directory(folder);
        TZLBArchive archive;
        TTaskDatabase db(folder + "/Ordelin.dat", archive);
        TTaskSlots slots;
        EXPECT_TRUE(db.Load(slots).Ok());
        for (std::size_t i = 0; i < texts.size(); ++i) slots[static_cast<int>(i)] = Task("P", texts[i]);
        EXPECT_TRUE(db.Save(slots).Ok());
        return testsupport::ReadFileBytes(folder + "/Ordelin.dat");
    }

    // Writes bytes into the file where it stands, a piece at a time with a pause after each, then cuts
    // the file to their length. Started is set once half of it is written: the file is damaged from then.
    // With noise, the pieces are garbage until stop is set, and only then the bytes themselves.
    void RewriteInPlace(const std::string& bytes, std::size_t piece, int pauseMs, const std::atomic<bool>* stop) {
        {
            // In place: opened for update, never truncated or replaced.
            std::fstream file(P("Ordelin.dat"), std::ios::binary | std::ios::in | std::ios::out);
            ASSERT_TRUE(file.is_open());
            const std::string noise(bytes.size(), 'z');
            for (bool last = stop == nullptr;; last = stop->load()) {
                const std::string& what = last ? bytes : noise;
                for (std::size_t at = 0; at < bytes.size(); at += piece) {
                    const std::size_t n = std::min(piece, bytes.size() - at);
                    file.seekp(static_cast<std::streamoff>(at));
                    file.write(what.data() + at, static_cast<std::streamsize>(n));
                    file.flush();
                    ASSERT_TRUE(file.good());
                    if (at >= bytes.size() / 2) Started = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                }
                if (last) break;
            }
        }
        fs::resize_file(P("Ordelin.dat"), bytes.size());
    }

    std::vector<std::string> LeftBeside() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("make", 0) != 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Bounded: a writer that failed to start fails the test instead of keeping it waiting.
    void WaitUntilStarted() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Started && std::chrono::steady_clock::now() < end) std::this_thread::yield();
        ASSERT_TRUE(Started) << "the writer never got going";
    }

    std::atomic<bool> Started{false};

private:
    int FMade = 0;
};

TEST_F(InPlaceRewrite, AFileHalfWrittenIsReadOnceItSettles) {
    const std::string before = DatabaseOf({"old"});
    const std::string after = DatabaseOf({"old", "theirs", "more of theirs"});
    Put("Ordelin.dat", before);
    std::thread writer([&] { RewriteInPlace(after, 8, 3, nullptr); });
    WaitUntilStarted();

    TZLBArchive archive;
    TTaskDatabase db(P("Ordelin.dat"), archive);
    TTaskSlots slots;
    const TLoadResult loaded = db.Load(slots);
    writer.join();

    EXPECT_EQ(loaded.Kind, TLoadKind::Loaded);
    EXPECT_EQ(TextOf(slots[1]), "theirs");
    EXPECT_EQ(Get("Ordelin.dat"), after);
    EXPECT_EQ(LeftBeside(), (std::vector<std::string>{"Ordelin.dat", "Ordelin.lock"}));
    // The load knows the file it read: the next save goes in.
    slots[3] = Task("P", "mine");
    EXPECT_TRUE(db.Save(slots).Ok());
}

TEST_F(InPlaceRewrite, AFileThatNeverStopsChangingIsLeftAsItIs) {
    const std::string before = DatabaseOf({"old"});
    const std::string after = DatabaseOf({"old", "theirs"});
    Put("Ordelin.dat", before);
    std::atomic<bool> stop{false};
    std::thread writer([&] { RewriteInPlace(after, 8, 2, &stop); });
    WaitUntilStarted();

    TZLBArchive archive;
    TTaskDatabase db(P("Ordelin.dat"), archive);
    db.SettleTimeoutMs = 300;
    TTaskSlots slots;
    const TLoadResult loaded = db.Load(slots);
    const std::vector<std::string> left = LeftBeside();
    stop = true;
    writer.join();

    EXPECT_EQ(loaded.Kind, TLoadKind::Busy);
    EXPECT_FALSE(db.Loaded());
    EXPECT_EQ(left, (std::vector<std::string>{"Ordelin.dat", "Ordelin.lock"}));
    EXPECT_EQ(Get("Ordelin.dat"), after);
}

TEST_F(InPlaceRewrite, AFileThatIsStillAndDamagedIsSetAsideAsBefore) {
    Put("Ordelin.dat", std::string(300, 'x'));
    TZLBArchive archive;
    TTaskDatabase db(P("Ordelin.dat"), archive);
    TTaskSlots slots;
    const TLoadResult loaded = db.Load(slots);
    EXPECT_EQ(loaded.Kind, TLoadKind::DamagedReplaced);
    EXPECT_EQ(testsupport::ReadFileBytes(loaded.KeptAs), std::string(300, 'x'));
}

}  // namespace
