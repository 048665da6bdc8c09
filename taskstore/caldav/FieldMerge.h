#pragma once
// The three-way merge of one task's fields against the copy both sides held after the last sync: a field
// is taken from the server only where Ordelin's value still equals the last synced one, and from Ordelin
// only where the server's does, so neither side's change is overwritten by the other's old value.
#include "taskstore/caldav/TSyncFields.h"

namespace caldav {

struct TFieldMerge {
    TSyncFields Merged;
    bool ChangesLocal = false;   // Ordelin must take Merged
    bool ChangesServer = false;  // the server must take Merged
    // Both sides changed the same field to different values: Ordelin's value is kept (the user of this
    // computer made it last seen), and the sync names the task so the phone's value can be looked up.
    bool Conflict = false;
};

TFieldMerge MergeFields(const TSyncFields& base, const TSyncFields& local, const TSyncFields& server);

}  // namespace caldav
