// Both command-line tools on Windows: arguments outside the ANSI code page (Cyrillic paths, names and
// texts) reach them whole from the wide command line, and what they print arrives as UTF-8 when the
// output is a pipe.
#ifdef _WIN32
#include "tests/windows/WinTestSupport.h"

namespace {

using namespace wintest;

// Starts both tools from wide command lines and reads back what they print as raw bytes. RunWide
// builds the line, gives the child the write ends of two pipes, collects both streams and waits
// for the exit code; the tests compare the result with UTF-8 text and with files on disk. The
// scratch folder has a Cyrillic name too, so the paths put the same strain on the arguments as the
// task texts.
struct TWinRun {
    DWORD Code = 0;
    std::string Out, Err;
};

// The build names the programs by the build machine's paths; under Wine "/" is the root of drive Z:.
std::string WindowsPath(std::string path) {
    // "/opt/tool" becomes "Z:\opt\tool"; a path that starts with a drive letter only has its
    // slashes turned.
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Runs a program with a wide command line, its standard output and error read through pipes.
TWinRun RunWide(const std::string& program, const std::vector<std::string>& args, const std::string& folder) {
    std::wstring line = L"\"" + Wide(WindowsPath(program)) + L"\"";
    // Arguments are wrapped in quotes without escaping, so they must hold no double quote and not
    // end in a backslash.
    for (const std::string& a : args) line += L" \"" + Wide(a) + L"\"";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    EXPECT_TRUE(CreatePipe(&outRead, &outWrite, &inherit, 0));
    EXPECT_TRUE(CreatePipe(&errRead, &errWrite, &inherit, 0));
    // The pipes were made inheritable at both ends; the read ends stay with the parent.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = outWrite;
    start.hStdError = errWrite;
    PROCESS_INFORMATION process{};
    TWinRun run;
    // CreateProcessW may write into the command line, hence the mutable buffer, and the TRUE lets
    // the child inherit the write ends.
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        Wide(folder).c_str(), &start, &process);
    // While the parent holds a write end open, ReadFile would not see the end of the output and
    // drain would not return.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    EXPECT_TRUE(started) << GetLastError();
    auto drain = [](HANDLE pipe) {
        std::string text;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
        return text;
    };
    if (started) {
        run.Out = drain(outRead);
        run.Err = drain(errRead);
        // The exit code is final once the process has ended; before that the system reports it as
        // still active.
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &run.Code);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(outRead);
    CloseHandle(errRead);
    return run;
}

TEST(WinToolArguments, OrdelinTakesCyrillicArgumentsAndPrintsUtf8) {
    ScratchFolder folder("ordelin-args");
    const std::string database = folder / "База задач.dat";
    TWinRun r =
        RunWide(ORDELIN_TOOL, {"add", "Склад ё", "Заказать картриджи «HP»", "--database", database}, folder.Path());
    ASSERT_EQ(r.Code, 0u) << r.Err;
    EXPECT_EQ(r.Out.rfind("Задание для программы \"Склад ё\" успешно добавлено в базу данных\n", 0), 0u) << r.Out;
    EXPECT_TRUE(std::filesystem::exists(FsPath(database)));

    r = RunWide(ORDELIN_TOOL, {"list", "Склад ё", "--database", database}, folder.Path());
    ASSERT_EQ(r.Code, 0u) << r.Err;
    // The newline right after the text also shows that no carriage return was put before it.
    EXPECT_NE(r.Out.find("Заказать картриджи «HP»\n"), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find('\r'), std::string::npos) << "no CRLF translation on a pipe";

    r = RunWide(ORDELIN_TOOL, {"export", folder / "экспорт.csv", "--database", database}, folder.Path());
    ASSERT_EQ(r.Code, 0u) << r.Err;
    // The row follows the CRLF of the heading line, and the comma is the separator when none is
    // given.
    EXPECT_NE(ReadBytes(folder / "экспорт.csv").find("\r\nСклад ё,active,"), std::string::npos);

    r = RunWide(ORDELIN_TOOL, {"frobnicate"}, folder.Path());
    EXPECT_EQ(r.Code, 2u);
    EXPECT_EQ(r.Err.rfind("Неизвестная команда \"frobnicate\"", 0), 0u) << r.Err;
}

TEST(WinToolArguments, OrdelinArchiveTakesCyrillicPaths) {
    ScratchFolder folder("archive-args");
    WriteBytes(folder / "заметка.txt", "содержимое");
    const std::string archive = folder / "архив.zlb";
    TWinRun r = RunWide(ORDELIN_ARCHIVE_TOOL, {"add", archive, folder / "заметка.txt"}, folder.Path());
    ASSERT_EQ(r.Code, 0u) << r.Err;
    r = RunWide(ORDELIN_ARCHIVE_TOOL, {"list", archive}, folder.Path());
    ASSERT_EQ(r.Code, 0u) << r.Err;
    // The archive was given a full path but lists the entry by its file name alone.
    EXPECT_EQ(r.Out.rfind("0\tзаметка.txt\t", 0), 0u) << r.Out;
}

}  // namespace
#endif
