#pragma once
// The one exception class of the archive component; every failure it raises carries an English message.
#include <stdexcept>
#include <string>

class EZLBError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
