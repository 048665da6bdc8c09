#include "taskstore/DamagedMessage.h"

#include <exception>

#include "taskstore/TVersionStore.h"
#include "taskstore/TaskMessages.h"

std::string DamagedKeptMessage(const std::string& databasePath, const std::string& keptAs) {
    try {
        // Newest first: the first version that can be restored is the one to name.
        for (const TVersionInfo& version : TVersionStore(databasePath).List())
            if (!version.Damaged)
                return TaskMessages::DamagedKeptRestorable(keptAs, version.Stamp.DateText(), version.Stamp.TimeText(),
                                                           version.TaskCount);
    } catch (const std::exception&) {
        // The versions cannot be read now: the message says what is sure.
    }
    return TaskMessages::DamagedKept(keptAs);
}
