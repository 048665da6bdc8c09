#pragma once
// Undo and redo of the window's changes for the run of the program. A step holds the database's table
// before and after one change as its save wrote it: the live records in slot order, which is also what a
// load of that save reads back. An undo is then a save of the table before, and a redo a save of the
// table after, both through the normal save; a step moves between the lists only once that save has
// succeeded. Neighbouring steps share their tables, so a step costs about one table.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "taskstore/TaskSlots.h"

// The live records of a table in slot order.
using TTableImage = std::vector<TTaskRecord>;
TTableImage ImageOfTable(const TTaskSlots& slots);
// The same, shared; its storage is used again for a later image once the last holder lets go.
std::shared_ptr<const TTableImage> SharedImageOfTable(const TTaskSlots& slots);
// Empties the table and puts the image's records into slots 0, 1, 2 and so on, as a load of it would.
void PutImage(const TTableImage& image, TTaskSlots& slots);
// Equal in every field a task has (the bytes that are not significant are not compared).
bool SameImage(const TTableImage& a, const TTableImage& b);

class TTaskHistory {
public:
    // The oldest steps go beyond this many: at most a full table each, a few tens of megabytes in all.
    static constexpr std::size_t MaxSteps = 100;

    struct TStep {
        std::string What;  // the change in the words that follow "Отменить: "
        std::shared_ptr<const TTableImage> Before;
        std::shared_ptr<const TTableImage> After;
    };

    // A change that was saved. One that left the table as it was is not a step. Clears the redo list.
    void Record(std::string what, std::shared_ptr<const TTableImage> before, std::shared_ptr<const TTableImage> after);
    void Clear();

    // The step an undo or a redo would take back or do again; null when there is none.
    const TStep* NextUndo() const { return FUndo.empty() ? nullptr : &FUndo.back(); }
    const TStep* NextRedo() const { return FRedo.empty() ? nullptr : &FRedo.back(); }
    // The step's table was saved: it moves to the other list.
    void Undone();
    void Redone();

private:
    std::vector<TStep> FUndo;
    std::vector<TStep> FRedo;
};
