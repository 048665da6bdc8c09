#pragma once
// Where a sync goes, as `ordelin sync setup` and the window's "Синхронизация…" dialog store it, so a setup
// made in either place serves both: the address, the user and the list name in one small file of the
// user's configuration folder ($XDG_CONFIG_HOME/ordelin/sync.conf, else ~/.config/ordelin/sync.conf).
// Never the password. Also the words both say for a fault of the server.
#include <string>

#include "taskstore/caldav/TCalDavList.h"

namespace caldav {

struct TSyncSettings {
    std::string Url;  // the task list's own address, or the server's (then List names the list)
    std::string User;
    std::string List;  // empty: Url is the list
};

std::string SyncSettingsPath();
// What the file holds; empty fields where it holds none (or there is no file).
TSyncSettings LoadSyncSettings();
// Replaces the file whole; false when it could not be written.
bool SaveSyncSettings(const TSyncSettings& settings);

// The list's last path step: the program of a phone's task that has no category.
std::string ListNameOfUrl(std::string url);

// What the user reads of a fault of the server (TaskMessages); the tool and the window say the same.
const char* ListFaultWords(TListFault fault);

}  // namespace caldav
