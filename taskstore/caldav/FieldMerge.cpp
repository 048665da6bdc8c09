/*
 * Merges a task field by field, each on its own, so a new text from one side and a new status from
 * the other both survive. MergeOne picks the value and notes a conflict; MergeFields then sets the
 * two change flags by comparing the whole result with each side.
 */
#include "taskstore/caldav/FieldMerge.h"

namespace caldav {
namespace {

template <class T>
void MergeOne(const T& base, const T& local, const T& server, T& merged, TFieldMerge& out) {
    // Tested first, so the same change made on both sides is no conflict.
    if (local == server) {
        merged = local;
    } else if (local == base) {
        merged = server;
        out.ChangesLocal = true;
    } else if (server == base) {
        merged = local;
        out.ChangesServer = true;
    } else {
        // With base "a", local "b" and server "c" the result is "b", and Conflict is set.
        merged = local;
        out.ChangesServer = true;
        out.Conflict = true;
    }
}

}  // namespace

TFieldMerge MergeFields(const TSyncFields& base, const TSyncFields& local, const TSyncFields& server) {
    TFieldMerge out;
    MergeOne(base.Program, local.Program, server.Program, out.Merged.Program, out);
    MergeOne(base.Text, local.Text, server.Text, out.Merged.Text, out);
    MergeOne(base.Status, local.Status, server.Status, out.Merged.Status, out);
    // A field taken from one side may make the merge equal to the other side already.
    out.ChangesLocal = out.Merged != local;
    out.ChangesServer = out.Merged != server;
    return out;
}

}  // namespace caldav
