/*
 * Carries out one sync command line from its arguments to an exit code. Parse turns the arguments
 * into a TSyncArgs, and RunSyncCommand then takes one of four paths. Setup finishes before the
 * stored settings are read; the other three first let ReadConfig fill the gaps. Forget leaves
 * before a password is fetched and the listing of task lists before a database is opened, so only
 * a plain sync reaches RunSync.
 */
#include "SyncCommand.h"

#include <optional>

#include "TToolDatabase.h"
#include "platform/CurrentDirectory.h"
#include "taskstore/TaskMessages.h"
#include "taskstore/caldav/Discovery.h"
#include "taskstore/caldav/TCalDavSync.h"
#include "taskstore/caldav/TSyncSettings.h"
#include "taskstore/caldav/TSyncState.h"
#include "sync/SyncPassword.h"

namespace {

// At most one of Setup, Lists and Forget is set, and none of them means a plain sync. An empty
// string stands for an option not given, which ReadConfig and the later checks rely on.
struct TSyncArgs {
    bool Setup = false;
    bool Lists = false;
    bool Forget = false;
    std::string Url, User, PasswordFile, List, Database;
    bool DryRun = false, Yes = false;
};

std::optional<TSyncArgs> Parse(const std::vector<std::string>& args, std::ostream& err) {
    TSyncArgs a;
    std::size_t i = 0;
    // A subcommand counts only as the first argument: in "--yes setup" the second word reaches the
    // loop and is refused as an unknown key. With no subcommand i stays 0, so the first argument
    // is read as an option.
    if (!args.empty() && args[0] == "setup") {
        a.Setup = true;
        i = 1;
    } else if (!args.empty() && args[0] == "lists") {
        a.Lists = true;
        i = 1;
    } else if (!args.empty() && args[0] == "forget") {
        a.Forget = true;
        i = 1;
    }
    for (; i < args.size(); ++i) {
        const std::string& o = args[i];
        // Takes the argument after the key and moves i onto it, so that the loop does not read the
        // value as a key. It returns false when the key is the last argument.
        auto value = [&](std::string& to) {
            if (i + 1 >= args.size()) return false;
            to = args[++i];
            return true;
        };
        bool ok = true;
        if (o == "--url")
            ok = value(a.Url);
        else if (o == "--user")
            ok = value(a.User);
        else if (o == "--password-file")
            ok = value(a.PasswordFile);
        else if (o == "--list")
            ok = value(a.List);
        else if (o == "--database")
            ok = value(a.Database);
        else if (o == "--dry-run")
            a.DryRun = true;
        else if (o == "--yes")
            a.Yes = true;
        else {
            err << "Неизвестный ключ команды sync: " << o << '\n';
            return std::nullopt;
        }
        if (!ok) {
            err << "После ключа " << o << " нужно значение\n";
            return std::nullopt;
        }
    }
    return a;
}

// The stored settings fill what the command line leaves out.
void ReadConfig(TSyncArgs& a) {
    const caldav::TSyncSettings stored = caldav::LoadSyncSettings();
    // Each field is filled by itself, so a --url on the command line can be joined with the stored
    // user and list.
    if (a.Url.empty()) a.Url = stored.Url;
    if (a.User.empty()) a.User = stored.User;
    if (a.List.empty()) a.List = stored.List;
}

std::string DefaultDatabase() {
    std::string folder = ordelin::platform::CurrentDirectory();
    // The root folder already ends in a slash: "/" gives "/Ordelin.dat", while "/home/a" gives
    // "/home/a/Ordelin.dat".
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + "Ordelin.dat";
}

}  // namespace

int RunSyncCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Looked for before Parse, which would refuse --help as an unknown key. It wins at any
    // position, so "setup --help" prints the usage and stores nothing.
    for (const std::string& a : args)
        if (a == "--help") {
            out << TaskMessages::SyncUsage;
            return 0;
        }
    std::optional<TSyncArgs> a = Parse(args, err);
    if (!a) return 2;
    if (a->Setup) {
        // ReadConfig has not run yet, so setup needs both values on the command line even when
        // earlier ones are stored.
        if (a->Url.empty() || a->User.empty()) {
            err << TaskMessages::SyncNeedsUrl << '\n';
            return 2;
        }
        // A password file refused stops setup before anything is kept.
        std::optional<std::string> password;
        if (!a->PasswordFile.empty()) {
            password = synctool::ReadPasswordFile(a->PasswordFile, err);
            if (!password) return 1;
        }
        const std::string path = caldav::SyncSettingsPath();
        // The settings are saved before the password. If StoreSetupPassword then fails, they stay
        // saved and the exit code is still 1.
        if (!caldav::SaveSyncSettings({a->Url, a->User, a->List})) {
            err << TaskMessages::CannotOpenFile << ": " << path << '\n';
            if (password) synctool::WipeSecret(*password);
            return 1;
        }
        out << TaskMessages::SyncSetupSaved(path) << '\n';
        if (!password) return 0;
        const int stored = synctool::StoreSetupPassword(a->Url, a->User, *password, out, err);
        synctool::WipeSecret(*password);
        return stored;
    }
    ReadConfig(*a);
    if (a->Url.empty() || a->User.empty()) {
        err << TaskMessages::SyncNeedsUrl << '\n';
        return 2;
    }
    // Comes after ReadConfig, so that a bare "forget" finds the stored address and user, and
    // before PasswordForRun, since removing a password does not require having it.
    if (a->Forget) return synctool::ForgetSyncPassword(a->Url, a->User, out, err);
    synctool::TRunPassword password = synctool::PasswordForRun(a->PasswordFile, a->Url, a->User, err);
    // PasswordForRun has already told the reason on err, so only its code is passed on.
    if (!password.Password) return password.ExitCode;

    caldav::THttpClient client(a->User, *password.Password);
    synctool::WipeSecret(*password.Password);
    std::string listUrl = a->Url, listName = a->List;
    // A list name needs discovery to become an address. With neither "lists" nor a name, the URL
    // is taken as the address of the task list itself.
    if (a->Lists || !a->List.empty()) {
        // The server's address alone: its task lists are found the way a phone's client finds them.
        std::vector<caldav::TTaskListInfo> lists;
        const caldav::TListAnswer found = caldav::DiscoverTaskLists(client, a->Url, lists);
        if (found.Fault != caldav::lfNone) {
            err << caldav::ListFaultWords(found.Fault) << (found.Detail.empty() ? "" : " (" + found.Detail + ")")
                << '\n';
            return 1;
        }
        // One list a line, name and address parted by a tab; the run ends here without opening a
        // database.
        if (a->Lists) {
            for (const caldav::TTaskListInfo& l : lists) out << l.Name << '\t' << l.Url << '\n';
            return 0;
        }
        const caldav::TTaskListInfo* list = caldav::FindTaskList(lists, a->List);
        if (!list) {
            err << TaskMessages::SyncNoListNamed(a->List) << '\n';
            return 1;
        }
        // From here on the address and name found on the server replace what the user gave.
        listUrl = list->Url;
        listName = list->Name;
    }

    TToolDatabase db(a->Database.empty() ? DefaultDatabase() : a->Database, err);
    // As every writing command, a sync makes the database where none stands (a dry run does not).
    if (!db.Load(!a->DryRun)) return 1;
    caldav::TCalDavList list(client, listUrl);
    caldav::TSyncOptions options;
    // The state path depends on both the database and the list's address, so a change of either
    // can lead to another state file.
    options.StatePath = caldav::StatePath(db.Path(), list.Url());
    // The name is empty only when no list was picked by name; it is then derived from the address.
    options.ListName = listName.empty() ? caldav::ListNameOfUrl(list.Url()) : listName;
    options.DryRun = a->DryRun;
    options.Yes = a->Yes;
    // Saving is handed over as a callback, so RunSync chooses the moment and learns from the
    // result whether it worked.
    const caldav::TSyncReport r = caldav::RunSync(
        list, db.Slots(), [&] { return db.Save(); }, options);

    // The single lines are printed for a dry run or when --yes is still needed; other runs show
    // only the notices below and the outcome.
    if (a->DryRun || r.Outcome == caldav::soNeedsYes)
        for (const std::string& line : r.Lines) out << line << '\n';
    // These three groups are printed before the outcome is looked at, so a run that ends in an
    // error shows them too.
    for (const std::string& name : r.NotTransferred) out << TaskMessages::SyncNotTransferred << name << '\n';
    for (const std::string& name : r.Conflicts) out << TaskMessages::SyncConflict << name << '\n';
    for (const std::string& name : r.KeptOverDelete) out << TaskMessages::SyncKeptOverDelete << name << '\n';
    // Only soDone gives 0. The return after the switch covers a value outside the listed cases.
    switch (r.Outcome) {
    case caldav::soDone:
        if (a->DryRun) out << TaskMessages::SyncDryRun << '\n';
        out << TaskMessages::SyncSummary(r.LocalAdded, r.LocalChanged, r.LocalDeleted, r.ServerAdded, r.ServerChanged,
                                         r.ServerDeleted)
            << '\n';
        return 0;
    case caldav::soListFault:
        err << caldav::ListFaultWords(r.ListFault) << (r.Detail.empty() ? "" : " (" + r.Detail + ")") << '\n';
        return 1;
    case caldav::soNeedsYes: err << TaskMessages::SyncNeedsYes(r.LocalDeleted, r.ServerDeleted) << '\n'; return 1;
    case caldav::soNotSaved: err << TaskMessages::SyncNotSaved << '\n'; return 1;
    case caldav::soStateFault: err << TaskMessages::SyncStateUnreadable << " (" << r.Detail << ")\n"; return 1;
    case caldav::soUnfinished:
        err << TaskMessages::SyncUnfinished << " (" << caldav::ListFaultWords(r.ListFault)
            << (r.Detail.empty() ? "" : ", " + r.Detail) << ")\n";
        return 1;
    }
    return 1;
}
