#pragma once
// Answers every message box while it lives: records what each one showed, so that no box ever
// blocks a test. An optional reaction runs while the box would be open.
#include "app/main/TMessageBoxes.h"

#include <QList>
#include <QStringList>

#include <functional>

class TMessageRecorder {
public:
    TMessageRecorder();
    ~TMessageRecorder();
    TMessageRecorder(const TMessageRecorder&) = delete;
    TMessageRecorder& operator=(const TMessageRecorder&) = delete;

    const QList<TMessageRecord>& Records() const { return FRecords; }
    QStringList Texts() const;
    void Clear() { FRecords.clear(); }
    void OnShow(std::function<void(const TMessageRecord&)> reaction) { FReaction = std::move(reaction); }

private:
    QList<TMessageRecord> FRecords;
    std::function<void(const TMessageRecord&)> FReaction;
};
