/*
 * Keeps a copy of each message reported through the TMessageBoxes hook, from construction until
 * destruction clears that hook.
 */
#include "TMessageRecorder.h"

TMessageRecorder::TMessageRecorder() {
    TMessageBoxes::SetHook([this](const TMessageRecord& record) {
        // Stored first, so the reaction already finds this message in Records().
        FRecords.append(record);
        if (FReaction) FReaction(record);
    });
}

TMessageRecorder::~TMessageRecorder() { TMessageBoxes::SetHook({}); }

QStringList TMessageRecorder::Texts() const {
    QStringList texts;
    for (const TMessageRecord& record : FRecords) texts.append(record.Text);
    return texts;
}
