#pragma once

#include <stdexcept>
#include <string>

namespace ordelin::platform {

// Raised by the settings registry accessor, with an English message naming the value
// ("Failed to set data for 'Office XP Style'").
class ERegistryException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace ordelin::platform
