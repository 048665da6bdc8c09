#pragma once
// What this computer knows of the last sync of one database with one task list, kept outside the synced
// folder ($XDG_STATE_HOME/ordelin/, else ~/.local/state/ordelin/) since a second computer syncs the same
// database file with the same list and has its own. Each paired task: its resource on the server (href,
// UID, ETag), the fields both sides held after the sync (the base of the next merge), and the task as it
// stands in Ordelin's table (how the next sync finds it again, as tasks carry no ID). No password.
#include <optional>
#include <string>
#include <vector>

#include "taskstore/TTaskRecord.h"
#include "taskstore/caldav/TSyncFields.h"

namespace caldav {

struct TSyncEntry {
    std::string Href, Uid, ETag;
    TSyncFields Base;
    TTaskRecord Local{};
};

struct TSyncState {
    std::string ListUrl;
    // The list's version (TCalDavList::Version) the entries stand for, kept only when the sync left nothing
    // to send: the next sync may then skip reading the list. Empty: read it.
    std::string ListVersion;
    std::vector<TSyncEntry> Entries;
};

// The folder for the state files: $XDG_STATE_HOME/ordelin, else $HOME/.local/state/ordelin.
std::string StateFolder();
// The state file of this database (its absolute path) with this list.
std::string StatePath(const std::string& databasePath, const std::string& listUrl);

// Nothing when there is no such file (the first sync); throws std::runtime_error for a damaged one, so a
// sync never takes a half-read state for a first one.
std::optional<TSyncState> LoadSyncState(const std::string& path);
// Whole or not at all: a temporary file beside it, then a rename. Readable by the user alone.
void SaveSyncState(const std::string& path, const TSyncState& state);

}  // namespace caldav
