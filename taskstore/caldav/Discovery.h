#pragma once
// From a server's address to its task lists, as a CalDAV client finds them: the address itself, else its
// /.well-known/caldav (a redirect followed only on the same scheme, host and port), then the user's
// principal (current-user-principal), its calendar home (calendar-home-set), and the collections there
// that hold VTODOs.
#include <string>
#include <vector>

#include "taskstore/caldav/TCalDavList.h"

namespace caldav {

struct TTaskListInfo {
    std::string Url;   // the list's own address, ending in '/'
    std::string Name;  // its display name, else its last path step
};

// lists empty and the fault set when the server cannot be asked; lfNoSuchList when it answers but
// offers no discovery.
TListAnswer DiscoverTaskLists(THttpClient& client, const std::string& serverUrl, std::vector<TTaskListInfo>& lists);

// The list whose display name or last path step is name; nullptr when none is.
const TTaskListInfo* FindTaskList(const std::vector<TTaskListInfo>& lists, const std::string& name);

}  // namespace caldav
