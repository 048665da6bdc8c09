#pragma once
// A short name for this computer that stays the same from run to run, so that files two computers write
// into one synced folder never share a name. It is six characters of A-Z and 2-7, derived from the
// system's machine id (never shown as such) or, where there is none, from a random id kept in the user's
// state folder ($XDG_STATE_HOME/ordelin, or %LOCALAPPDATA%\Ordelin on Windows).
#include <string>
#include <string_view>

namespace ordelin::platform {

// The id, worked out once per process.
std::string ComputerId();

// The six characters for any source text: the same text gives the same id.
std::string ComputerIdFrom(std::string_view source);

// Whether text has the form of an id: six characters of A-Z and 2-7.
bool IsComputerId(std::string_view text);

}  // namespace ordelin::platform
