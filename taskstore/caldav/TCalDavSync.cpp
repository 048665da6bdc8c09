#include "taskstore/caldav/TCalDavSync.h"

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>

#include "platform/LocalDate.h"
#include "platform/Utf8.h"
#include "taskstore/TaskFields.h"
#include "taskstore/caldav/FieldMerge.h"
#include "taskstore/caldav/TSyncState.h"
#include "taskstore/caldav/TVTodo.h"
#include "taskstore/formats/ICalendarFormat.h"
#include "taskstore/formats/IsoDate.h"
#include "taskstore/formats/TaskExport.h"
#include "taskstore/formats/Utf8Text.h"
#include "taskstore/merge/TaskIdentity.h"

namespace caldav {
namespace {

constexpr int Retries = 3;

bool IsKnown(std::uint8_t s) { return s == tsActive || s == tsCancelled || s == tsImportant || s == tsDone; }

TSyncFields FieldsOf(const TTaskRecord& r) { return {ProgramNameOf(r), TextOf(r), r.Status}; }

std::size_t CodePoints(std::string_view utf8) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        i += ordelin::platform::utf8::Decode(utf8, i, ordelin::platform::utf8::TBadBytes::MaximalSubpart).Length;
        ++n;
    }
    return n;
}

// Why Ordelin cannot hold these fields; empty when it can.
std::string WhyNotStorable(const TSyncFields& f) {
    if (f.Text.empty()) return "пустой текст";
    if (taskformats::FirstCharOutsideCp1251(f.Text) || taskformats::FirstCharOutsideCp1251(f.Program))
        return "знаки вне кодовой страницы 1251";
    if (CodePoints(f.Text) > 255) return "текст длиннее 255 знаков";
    if (CodePoints(f.Program) > 99) return "название программы длиннее 99 знаков";
    return {};
}

struct TServerItem {
    TServerTask Task;
    std::optional<TVTodo> Todo;
    bool Claimed = false;
};

// The server's fields as Ordelin compares them: a task without a category is under the list's name; a
// status byte the server cannot carry reads as the one it was sent as.
TSyncFields ServerFields(const TVTodo& todo, const std::string& listName, const TSyncFields* base) {
    TSyncFields f = todo.Fields();
    if (f.Program.empty()) f.Program = listName;
    if (base && !IsKnown(base->Status) && f.Status == tsActive) f.Status = base->Status;
    return f;
}

// Sets fields on the VTODO; a list name standing for no category adds none.
void ApplyTo(TVTodo& todo, TSyncFields fields, const std::string& listName) {
    if (!todo.HasCategory() && fields.Program == listName) fields.Program.clear();
    todo.Apply(fields);
}

// Whether the live tasks are, in slot order, the ones the state recorded after its sync.
bool TableAsRecorded(const std::vector<TSyncEntry>& entries, const TTaskSlots& slots) {
    std::size_t k = 0;
    for (int i = 0; i < TTaskSlots::Count; ++i) {
        const TTaskRecord& r = slots[i];
        if (!IsLiveSlot(r)) continue;
        if (k == entries.size()) return false;
        const TTaskRecord& e = entries[k++].Local;
        if (ProgramNameOf(r) != ProgramNameOf(e) || TextOf(r) != TextOf(e) || r.Status != e.Status || r.Date != e.Date)
            return false;
    }
    return k == entries.size();
}

std::string Name(const TSyncFields& f) { return "\"" + taskformats::Excerpt(f.Text) + "\" (" + f.Program + ")"; }

enum TOpKind { okUpdate, okCreate, okDelete };
struct TServerOp {
    TOpKind Kind;
    std::size_t Entry;  // into the new state's entries
    TSyncFields Fields;
    std::optional<int> Date;
};

TListFault RunUpdate(TCalDavList& list, TSyncEntry& e, const TSyncFields& fields, std::optional<TVTodo> todo,
                     const std::string& listName, std::string& detail) {
    for (int attempt = 0; attempt < Retries; ++attempt) {
        TServerTask fresh;
        if (!todo) {
            const TListAnswer got = list.Get(e.Href, fresh);
            if (got.Fault != lfNone) return got.Fault;
            todo = TVTodo::Parse(fresh.Ics);
            if (!todo) return lfServer;
            e.ETag = fresh.ETag;
            // Changed meanwhile: merged again against what both held.
            const TFieldMerge again = MergeFields(e.Base, fields, ServerFields(*todo, listName, &e.Base));
            // A field the phone changed meanwhile goes to Ordelin by the next sync; this one leaves it.
            if (again.ChangesLocal) {
                detail = "changed on the server during the sync";
                return lfChanged;
            }
        }
        ApplyTo(*todo, fields, listName);
        const TListAnswer put = list.Put(e.Href, todo->Text(), e.ETag);
        if (put.Fault == lfNone) {
            e.ETag = put.ETag;
            if (e.ETag.empty()) {
                TServerTask now;
                if (list.Get(e.Href, now).Fault == lfNone) e.ETag = now.ETag;
            }
            e.Base = fields;
            return lfNone;
        }
        if (put.Fault != lfChanged) {
            detail = put.Detail;
            return put.Fault;
        }
        todo.reset();
    }
    return lfChanged;
}

}  // namespace

TSyncReport RunSync(TCalDavList& list, TTaskSlots& slots, const std::function<bool()>& save,
                    const TSyncOptions& options) {
    TSyncReport report;
    std::optional<TSyncState> old;
    try {
        old = LoadSyncState(options.StatePath);
    } catch (const std::exception& e) {
        report.Outcome = soStateFault;
        report.Detail = e.what();
        return report;
    }
    const std::vector<TSyncEntry> known = old ? old->Entries : std::vector<TSyncEntry>{};

    // Nothing changed on either side since a sync that left nothing to send: one request, no more.
    std::string version;
    const TListAnswer head = list.Version(version, old ? old->ListVersion : std::string());
    // A server that refuses the PROPFIND itself (lfServer) may still answer the REPORT below.
    if (head.Fault != lfNone && head.Fault != lfServer) {
        report.Outcome = soListFault;
        report.ListFault = head.Fault;
        report.Detail = head.Detail;
        return report;
    }
    if (!version.empty() && old && old->ListUrl == list.Url() && old->ListVersion == version &&
        TableAsRecorded(known, slots))
        return report;

    std::vector<TServerTask> fetched;
    const TListAnswer answer = list.Fetch(fetched);
    if (answer.Fault != lfNone) {
        report.Outcome = soListFault;
        report.ListFault = answer.Fault;
        report.Detail = answer.Detail;
        return report;
    }
    std::vector<TServerItem> server;
    std::map<std::string, std::size_t> byHref;
    for (TServerTask& t : fetched) {
        TServerItem item{std::move(t), std::nullopt, false};
        item.Todo = TVTodo::Parse(item.Task.Ics);
        // What holds no VTODO (an event in a mixed calendar, a damaged object) is not ours to touch.
        if (!item.Todo) continue;
        byHref[item.Task.Href] = server.size();
        server.push_back(std::move(item));
    }

    // Ordelin's live tasks, with their slots.
    std::vector<int> liveSlot;
    std::vector<TTaskRecord> live;
    for (int i = 0; i < TTaskSlots::Count; ++i)
        if (IsLiveSlot(slots[i])) {
            liveSlot.push_back(i);
            live.push_back(slots[i]);
        }
    std::vector<TTaskRecord> knownLocal;
    for (const TSyncEntry& e : known) knownLocal.push_back(e.Local);
    const TSideMatch match = MatchSide(knownLocal, live);

    TSyncState next;
    next.ListUrl = list.Url();
    std::vector<TServerOp> ops;
    std::vector<bool> localClaimed(live.size(), false);
    // What Ordelin's table gets: slot -> fields (updates), slots to empty, tasks to add.
    std::map<int, TSyncFields> localUpdates;
    std::vector<int> localDeletes;
    struct TLocalAdd {
        TSyncFields Fields;
        int Date;
        std::size_t Entry;
    };
    std::vector<TLocalAdd> localAdds;
    std::vector<int> entryLive;  // for each new entry, its live index (-1: added or none)
    std::vector<int> entrySlot;  // for each new entry, its slot after the save (-1: none)

    auto addEntry = [&](TSyncEntry e, int liveIndex) {
        next.Entries.push_back(std::move(e));
        entryLive.push_back(liveIndex);
        entrySlot.push_back(liveIndex >= 0 ? liveSlot[static_cast<std::size_t>(liveIndex)] : -1);
        return next.Entries.size() - 1;
    };

    for (std::size_t k = 0; k < known.size(); ++k) {
        const TSyncEntry& e = known[k];
        const int li = match.OfBase[k];
        const auto at = byHref.find(e.Href);
        TServerItem* s = at == byHref.end() ? nullptr : &server[at->second];
        if (s) s->Claimed = true;
        if (li >= 0) localClaimed[li] = true;
        if (li < 0 && !s) continue;  // gone on both sides
        if (li >= 0 && s) {
            const TSyncFields local = FieldsOf(live[li]);
            const TSyncFields remote = ServerFields(*s->Todo, options.ListName, &e.Base);
            TFieldMerge m = MergeFields(e.Base, local, remote);
            TSyncEntry n = e;
            n.ETag = s->Task.ETag;
            if (m.ChangesLocal) {
                const std::string why = WhyNotStorable(m.Merged);
                if (!why.empty()) {
                    // The server's value stays there; Ordelin keeps its own and pushes nothing over it.
                    report.NotTransferred.push_back(Name(remote) + ": " + why);
                    addEntry(n, li);
                    continue;
                }
                localUpdates[liveSlot[li]] = m.Merged;
                ++report.LocalChanged;
                report.Lines.push_back("Ordelin: изменено " + Name(m.Merged));
            }
            if (m.Conflict) report.Conflicts.push_back(Name(m.Merged));
            const std::size_t idx = addEntry(n, li);
            if (m.ChangesServer) {
                ops.push_back({okUpdate, idx, m.Merged, {}});
                ++report.ServerChanged;
                report.Lines.push_back("сервер: изменено " + Name(m.Merged));
            } else {
                next.Entries[idx].Base = m.Merged;
            }
        } else if (li < 0) {
            // Deleted in Ordelin. Unchanged on the server: deleted there too; changed there: kept.
            const TSyncFields remote = ServerFields(*s->Todo, options.ListName, &e.Base);
            if (s->Task.ETag == e.ETag || remote == e.Base) {
                const std::size_t idx = addEntry(e, -1);
                ops.push_back({okDelete, idx, e.Base, {}});
                ++report.ServerDeleted;
                report.Lines.push_back("сервер: удалено " + Name(e.Base));
            } else {
                s->Claimed = false;  // comes back as a task the server has and Ordelin lacks
                report.KeptOverDelete.push_back(Name(remote));
            }
        } else {
            // Deleted on the server. Unchanged in Ordelin: deleted there too; changed: sent again.
            const TSyncFields local = FieldsOf(live[li]);
            if (local == e.Base) {
                localDeletes.push_back(liveSlot[li]);
                ++report.LocalDeleted;
                report.Lines.push_back("Ordelin: удалено " + Name(local));
            } else {
                localClaimed[li] = false;
                report.KeptOverDelete.push_back(Name(local));
            }
        }
    }

    // Tasks neither side has paired: the UID a create would give, then program, text and date.
    std::vector<std::string> createUid(live.size());
    {
        std::map<std::tuple<std::string, std::string, std::optional<int>>, int> seen;
        for (std::size_t i = 0; i < live.size(); ++i) {
            const TTaskItem item = ::TaskItemOf(liveSlot[i], live[i]);
            createUid[i] = taskformats::TaskUid(item, seen[{item.Program, item.Text, item.Date}]++);
        }
    }
    auto pair = [&](std::size_t li, TServerItem& s, bool sameUid) {
        s.Claimed = localClaimed[li] = true;
        const TSyncFields local = FieldsOf(live[li]);
        const TSyncFields remote = ServerFields(*s.Todo, options.ListName, nullptr);
        TSyncEntry n{s.Task.Href, s.Todo->Uid(), s.Task.ETag, remote, live[li]};
        if (!sameUid) {
            // Paired by equal program and text: a status differing between them goes to the side that
            // has the task further along (done, cancelled, important, active), as the two-computer merge.
            auto rank = [](std::uint8_t st) {
                return st == tsDone ? 4 : st == tsCancelled ? 3 : st == tsImportant ? 2 : st == tsActive ? 1 : 0;
            };
            if (rank(local.Status) > rank(remote.Status))
                n.Base.Status = remote.Status;
            else
                n.Base.Status = local.Status;
        }
        const TFieldMerge m = MergeFields(n.Base, local, remote);
        if (m.ChangesLocal) {
            localUpdates[liveSlot[li]] = m.Merged;
            ++report.LocalChanged;
            report.Lines.push_back("Ordelin: изменено " + Name(m.Merged));
        }
        const std::size_t idx = addEntry(n, static_cast<int>(li));
        if (m.ChangesServer) {
            ops.push_back({okUpdate, idx, m.Merged, {}});
            ++report.ServerChanged;
            report.Lines.push_back("сервер: изменено " + Name(m.Merged));
        } else {
            next.Entries[idx].Base = m.Merged;
        }
    };
    std::map<std::string, std::size_t> unclaimedByUid;
    for (std::size_t i = 0; i < server.size(); ++i)
        if (!server[i].Claimed) unclaimedByUid[server[i].Todo->Uid()] = i;
    for (std::size_t li = 0; li < live.size(); ++li) {
        if (localClaimed[li]) continue;
        const auto at = unclaimedByUid.find(createUid[li]);
        if (at != unclaimedByUid.end() && !server[at->second].Claimed) pair(li, server[at->second], true);
    }
    for (std::size_t li = 0; li < live.size(); ++li) {
        if (localClaimed[li]) continue;
        const TSyncFields local = FieldsOf(live[li]);
        const auto day = taskformats::WholeDayOf(live[li].Date);
        for (TServerItem& s : server) {
            if (s.Claimed) continue;
            const TSyncFields remote = ServerFields(*s.Todo, options.ListName, nullptr);
            const auto created = s.Todo->CreatedDay();
            if (remote.Program == local.Program && remote.Text == local.Text && (!created || created == day)) {
                pair(li, s, false);
                break;
            }
        }
    }
    // The rest goes to the other side.
    const int today = ordelin::platform::TodayDayCount();
    for (TServerItem& s : server) {
        if (s.Claimed) continue;
        const TSyncFields remote = ServerFields(*s.Todo, options.ListName, nullptr);
        const std::string why = WhyNotStorable(remote);
        if (!why.empty()) {
            report.NotTransferred.push_back(Name(remote) + ": " + why);
            continue;
        }
        TSyncEntry n{s.Task.Href, s.Todo->Uid(), s.Task.ETag, remote, {}};
        const std::size_t idx = addEntry(n, -1);
        localAdds.push_back({remote, s.Todo->CreatedDay().value_or(today), idx});
        ++report.LocalAdded;
        report.Lines.push_back("Ordelin: добавлено " + Name(remote));
    }
    for (std::size_t li = 0; li < live.size(); ++li) {
        if (localClaimed[li]) continue;
        const TSyncFields local = FieldsOf(live[li]);
        TSyncEntry n{list.HrefFor(createUid[li]), createUid[li], "", local, live[li]};
        const std::size_t idx = addEntry(n, static_cast<int>(li));
        ops.push_back({okCreate, idx, local, taskformats::WholeDayOf(live[li].Date)});
        ++report.ServerAdded;
        report.Lines.push_back("сервер: добавлено " + Name(local));
    }

    // More than a few deletes, or more than a tenth of a side, only when asked for.
    const auto tooMany = [](int deletes, std::size_t side) {
        return deletes > 3 || deletes * 10 > static_cast<int>(side);
    };
    if (!options.Yes && ((report.LocalDeleted > 0 && tooMany(report.LocalDeleted, live.size())) ||
                         (report.ServerDeleted > 0 && tooMany(report.ServerDeleted, server.size())))) {
        report.Outcome = soNeedsYes;
        return report;
    }
    if (options.DryRun) return report;

    // Ordelin's side first, in one save.
    for (const auto& [slot, f] : localUpdates) {
        StoreProgramName(slots[slot], f.Program);
        StoreText(slots[slot], f.Text);
        slots[slot].Status = f.Status;
    }
    for (const int slot : localDeletes) EmptySlot(slots[slot]);
    for (const TLocalAdd& add : localAdds) {
        const int slot = slots.FirstFree();
        if (slot < 0) {
            report.NotTransferred.push_back(Name(add.Fields) + ": нет свободного места в базе данных");
            next.Entries[add.Entry].Href.clear();  // not paired: dropped below
            --report.LocalAdded;
            continue;
        }
        TTaskRecord& r = slots[slot];
        StoreProgramName(r, add.Fields.Program);
        StoreText(r, add.Fields.Text);
        r.Status = add.Fields.Status;
        r.Date = add.Date;
        next.Entries[add.Entry].Local = r;
        entrySlot[add.Entry] = slot;
    }
    const bool localChanges = !localUpdates.empty() || !localDeletes.empty() || report.LocalAdded > 0;
    if (localChanges && !save()) {
        report.Outcome = soNotSaved;
        return report;
    }
    // The table as saved is what the next sync finds again.
    for (std::size_t i = 0; i < next.Entries.size(); ++i)
        if (entryLive[i] >= 0) next.Entries[i].Local = slots[liveSlot[static_cast<std::size_t>(entryLive[i])]];

    // What the state holds until the server has taken a change: a create is not yet paired (its UID pairs
    // it next time), an update keeps its old base (the change is made again), a delete its entry.
    TSyncState written = next;
    std::vector<bool> pending(next.Entries.size(), false);
    for (const TServerOp& op : ops) pending[op.Entry] = op.Kind == okCreate;
    // The next sync matches the entries against the table as the merge matches two copies, which reads
    // places from order: the entries go in slot order, and one without a slot (a delete the server has yet
    // to take) stays behind the entry it followed.
    std::vector<std::size_t> slotOrder(next.Entries.size());
    {
        std::vector<int> place(next.Entries.size());
        int last = -1;
        for (std::size_t i = 0; i < next.Entries.size(); ++i) {
            if (entrySlot[i] >= 0) last = entrySlot[i];
            place[i] = last;
            slotOrder[i] = i;
        }
        std::stable_sort(slotOrder.begin(), slotOrder.end(),
                         [&](std::size_t a, std::size_t b) { return place[a] < place[b]; });
    }
    auto writeState = [&]() {
        TSyncState s = written;
        // Our own writes change the list's version, and a task left on the server is to be named again:
        // the version read before is kept only when there is neither.
        s.ListVersion = ops.empty() && report.NotTransferred.empty() ? version : std::string();
        s.Entries.clear();
        for (const std::size_t i : slotOrder)
            if (!pending[i] && !written.Entries[i].Href.empty()) s.Entries.push_back(written.Entries[i]);
        SaveSyncState(options.StatePath, s);
    };
    for (const TServerOp& op : ops)
        if (op.Kind == okUpdate) {
            const auto k = std::find_if(known.begin(), known.end(),
                                        [&](const TSyncEntry& e) { return e.Href == written.Entries[op.Entry].Href; });
            if (k != known.end()) written.Entries[op.Entry].Base = k->Base;
        }
    try {
        writeState();
        for (const TServerOp& op : ops) {
            TSyncEntry& e = written.Entries[op.Entry];
            TListFault fault = lfNone;
            std::string detail;
            if (op.Kind == okUpdate) {
                const auto at = byHref.find(e.Href);
                std::optional<TVTodo> todo;
                if (at != byHref.end() && server[at->second].Task.ETag == e.ETag)
                    todo = std::move(server[at->second].Todo);
                fault = RunUpdate(list, e, op.Fields, std::move(todo), options.ListName, detail);
            } else if (op.Kind == okDelete) {
                const TListAnswer a = list.Delete(e.Href, e.ETag);
                fault = a.Fault;
                detail = a.Detail;
                if (fault == lfNone) e.Href.clear();
            } else {
                TVTodo todo = TVTodo::Create(e.Uid, op.Fields, op.Date);
                TListAnswer a = list.Put(e.Href, todo.Text(), "");
                if (a.Fault == lfChanged) {
                    // There already: an earlier sync's create that did not live to record itself.
                    TServerTask there;
                    a = list.Get(e.Href, there);
                    const auto parsed = a.Fault == lfNone ? TVTodo::Parse(there.Ics) : std::nullopt;
                    if (parsed && parsed->Uid() == e.Uid) {
                        a.ETag = there.ETag;
                        e.Base = ServerFields(*parsed, options.ListName, nullptr);
                    } else if (a.Fault == lfNone) {
                        a.Fault = lfServer;
                        a.Detail = "another resource at " + e.Href;
                    }
                }
                fault = a.Fault;
                detail = a.Detail;
                if (fault == lfNone) {
                    e.ETag = a.ETag;
                    pending[op.Entry] = false;
                }
            }
            if (fault != lfNone) {
                report.Outcome = soUnfinished;
                report.ListFault = fault;
                report.Detail = detail;
                writeState();
                return report;
            }
            writeState();
        }
    } catch (const std::exception& e) {
        report.Outcome = soStateFault;
        report.Detail = e.what();
    }
    return report;
}

}  // namespace caldav
