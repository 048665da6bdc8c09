#pragma once
// A text that does not convert into a value, such as an impossible date.
#include <stdexcept>

class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
