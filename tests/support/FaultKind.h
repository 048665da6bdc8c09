#pragma once
// A row of a fault-injection table: which counted file operation fails, and with the errno a real disk
// gives it. Named by the row, so that a failing case says which fault it was.
#include <ostream>
#include <string>

#include "platform/FaultInjection.h"

namespace testsupport {

struct FaultKind {
    const char* Name;
    ordelin::platform::FaultOp Op;
    int Error;
};

inline void PrintTo(const FaultKind& kind, std::ostream* os) { *os << kind.Name; }

// For INSTANTIATE_TEST_SUITE_P: the row's name as the test's name.
struct FaultKindName {
    template <typename ParamInfo>
    std::string operator()(const ParamInfo& info) const {
        return info.param.Name;
    }
};

}  // namespace testsupport
