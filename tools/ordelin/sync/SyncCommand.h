#pragma once
// ordelin sync: the database brought together with a task list on a CalDAV server, in one run.
//     ordelin sync --url URL --user NAME [--password-file FILE] [--list NAME] [--dry-run] [--yes] [--database PATH]
//     ordelin sync setup --url URL --user NAME [--list NAME] [--password-file FILE]   (stored for later runs; the
//         password only in the desktop's secret service)
//     ordelin sync forget [--url URL] [--user NAME]   (the stored password removed)
//     ordelin sync lists --url SERVER --user NAME [--password-file FILE]    (the task lists found there)
// Without --password-file the password stored by setup is taken (sync/SyncPassword.h).
// --list NAME picks a list on the server found from --url (well-known, principal, calendar home).
// Built only where libcurl, libxml2 and libical are (a library of its own beside the tool's commands).
#include <ostream>
#include <string>
#include <vector>

// args: what follows "sync". The exit code: 0 done, 1 failed (the reason written to err), 2 a wrong
// command line.
int RunSyncCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
