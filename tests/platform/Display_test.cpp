// Whether the program finds a display: any one of the variables a Qt session sets is enough, an empty one
// counts as unset.
#include "platform/Display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

namespace ordelin::platform {
namespace {

#ifdef _WIN32
TEST(Display, WindowsAlwaysHasOne) { EXPECT_TRUE(HasDisplay()); }
#else
// FSaved runs parallel to this list, and the loops below count to 3: a new variable needs all of
// them changed together.
const char* const Variables[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};

struct DisplayCase {
    const char* Name;
    const char* Platform;  // nullptr: unset
    const char* Display;
    const char* Wayland;
    bool Expected;
};

// The case names contain spaces, which gtest does not accept in test names, so the tests are
// numbered and this puts the readable name in the output.
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.Name; }

// The three variables as the test found them, put back afterwards.
class DisplayVariables : public testing::TestWithParam<DisplayCase> {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            const char* value = std::getenv(Variables[i]);
            // Copied into a string because a later setenv or unsetenv may invalidate the pointer
            // from getenv. An empty optional means unset, which stays distinct from set but empty.
            FSaved[i] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    void TearDown() override {
        for (int i = 0; i < 3; ++i) Set(Variables[i], FSaved[i] ? FSaved[i]->c_str() : nullptr);
    }
    static void Set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    std::optional<std::string> FSaved[3];
};

TEST_P(DisplayVariables, AnyNonEmptyOneIsADisplay) {
    const DisplayCase& c = GetParam();
    // Every case writes or clears all three, so a display in the environment the tests run in
    // cannot change the result.
    Set("QT_QPA_PLATFORM", c.Platform);
    Set("DISPLAY", c.Display);
    Set("WAYLAND_DISPLAY", c.Wayland);
    EXPECT_EQ(HasDisplay(), c.Expected);
}

// In the last case the empty DISPLAY does not end the search: WAYLAND_DISPLAY is still looked at
// and gives true.
INSTANTIATE_TEST_SUITE_P(Posix, DisplayVariables,
                         testing::Values(DisplayCase{"none", nullptr, nullptr, nullptr, false},
                                         DisplayCase{"all empty", "", "", "", false},
                                         DisplayCase{"X display", nullptr, ":0", nullptr, true},
                                         DisplayCase{"Wayland", nullptr, nullptr, "wayland-0", true},
                                         DisplayCase{"offscreen platform", "offscreen", nullptr, nullptr, true},
                                         DisplayCase{"empty X, set Wayland", nullptr, "", "wayland-1", true}));
#endif

}  // namespace
}  // namespace ordelin::platform
