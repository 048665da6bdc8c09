#pragma once
// The task store seen from the main window: the five task handlers and the database load and save.
// The window forwards its events here; everything the store shows goes through ITaskView.
#include <string>

class ITaskView;
class TZLBArchive;

class TTaskStore {
public:
    TTaskStore(ITaskView& view, TZLBArchive& archive);

    void cmdConnectClick();
    void cmdAddClick();
    void cmdDeleteClick();
    void lstTextDblClick();
    // Runs while the item still shows its old caption; s is the new caption. Throws on an invalid date.
    void lstTextEdited(int itemIndex, std::string& s);

    void LoadDatabase(const std::string& path);
    void SaveDatabase(const std::string& path);
    void AddProgramName(const std::string& name);

    // The current directory, the platform's separator and "Ordelin.dat", taken anew on each call.
    static std::string DatabasePath();

private:
    ITaskView& FView;
    TZLBArchive& FArchive;
};
