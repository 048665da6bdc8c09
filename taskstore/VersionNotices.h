#pragma once
// What keeping versions has to tell the user, gathered while a save runs (the hook that keeps a version
// runs inside the save, where no message box may wait for the user) and shown once the save is done. Each
// kind is told once per run, whichever database raised it: a folder that cannot take versions stays so.
#include <string>
#include <vector>

enum class TVersionNotice { NotWritable, NotOwn, DiskFull };

// Queues text, unless a notice of that kind was told already in this run.
void TellVersionNotice(TVersionNotice kind, const std::string& text);
// The queued texts, oldest first; the queue is empty afterwards.
std::vector<std::string> TakeVersionNotices();
// A new run: every kind may be told again, and nothing is queued.
void ForgetVersionNotices();
