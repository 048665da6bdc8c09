// The tools' standard streams: bytes pass unchanged both ways, and the stream buffer passes a text on
// whole, however its writes cut its characters.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>

#include "platform/Console.h"
#include "tests/support/ScratchFolderTest.h"

namespace {

using namespace ordelin::platform;

// Points a standard descriptor at a file for the life of the object.
class Redirected {
public:
    // The initialisers run before the body, so FSaved is taken while fd still has its old target.
    // Flushing first sends text already held in stdio buffers there and not into the file.
    Redirected(int fd, const std::string& path, int flags) : FFd(fd), FSaved(::dup(fd)) {
        std::fflush(nullptr);
        const int file = ::open(path.c_str(), flags, 0600);
        ::dup2(file, fd);
        ::close(file);
    }
    ~Redirected() {
        ::dup2(FSaved, FFd);
        ::close(FSaved);
    }

private:
    int FFd, FSaved;
};

class Console : public ScratchFolderTest {
protected:
    std::string Slurp(const std::string& rel) {
        std::ifstream in(P(rel), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(Console, StandardInputIsReadNoFurtherThanOneByteOverTheLimit) {
    std::string bytes;
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>('a' + i % 26);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // first read.
    std::ofstream(P("in"), std::ios::binary) << bytes;
    struct Row {
        std::size_t Limit, Got;
    };
    // Got is the smaller of Limit + 1 and the 200000 bytes in the file: limit 10 gives 11, limit
    // 199999 just reaches the end, and limit 200000 finds no extra byte.
    for (const Row row :
         {Row{0, 1}, Row{10, 11}, Row{65536, 65537}, Row{199999, 200000}, Row{200000, 200000}, Row{1u << 30, 200000}}) {
        SCOPED_TRACE(row.Limit);
        Redirected in(0, P("in"), O_RDONLY);
        EXPECT_EQ(ReadStdIn(row.Limit), bytes.substr(0, row.Got));
        // The offset shows what was really consumed, so bytes read ahead and dropped would be
        // noticed too.
        EXPECT_EQ(::lseek(0, 0, SEEK_CUR), static_cast<off_t>(row.Got)) << "read past the limit";
    }
}

TEST_F(Console, BytesPassUnchangedBothWays) {
    // The explicit length keeps the zero byte from ending the text. Twenty bytes stop after the
    // first half of "н", so the data is not valid UTF-8 either.
    const std::string bytes = std::string("Склад\r\n\0\xFF конец\n", 20);
    std::ofstream(P("in"), std::ios::binary) << bytes;
    {
        Redirected in(0, P("in"), O_RDONLY);
        EXPECT_EQ(ReadStdIn(bytes.size()), bytes);
    }
    {
        Redirected out(1, P("out"), O_WRONLY | O_CREAT | O_TRUNC);
        WriteStd(StdStream::Out, bytes);
        EXPECT_FALSE(IsConsole(StdStream::Out));
    }
    EXPECT_EQ(Slurp("out"), bytes);
    // The program's own name is left out of the result, so a count of 1 gives an empty list.
    char name[] = "ordelin", first[] = "список", second[] = "--database";
    char* argv[] = {name, first, second, nullptr};
    EXPECT_EQ(CommandLineArguments(3, argv), (std::vector<std::string>{"список", "--database"}));
    EXPECT_TRUE(CommandLineArguments(1, argv).empty());
}

TEST_F(Console, TheBufferPassesTextsCutInsideCharacters) {
    // A long text of two-byte letters, written in pieces that cut letters in half.
    std::string text;
    for (int i = 0; i < 5000; ++i) text += i % 3 ? "ж" : "€";
    {
        Redirected out(2, P("err"), O_WRONLY | O_CREAT | O_TRUNC);
        // Declared after the redirection, so the buffer is destroyed while descriptor 2 still
        // points at the file.
        ConsoleBuf buf(StdStream::Err);
        std::ostream err(&buf);
        for (std::size_t pos = 0; pos < text.size(); pos += 7) err << text.substr(pos, 7);
        err.flush();
    }
    EXPECT_EQ(Slurp("err"), text);
}

}  // namespace
#endif
