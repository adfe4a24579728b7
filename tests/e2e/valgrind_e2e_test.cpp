/*
 * Runs the release binary under valgrind's memcheck with a private PulseAudio server and X
 * display, clicks Start, lets it tick five seconds and closes it. `--error-exitcode=99` together
 * with `--errors-for-leak-kinds=definite` turns any memory error or definite leak into exit 99, so
 * expecting 0 checks both at once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sound_server.h"
#include "temp_dir.h"
#include "x_session.h"

namespace tickwell {
namespace {

using namespace std::chrono_literals;

using testing::readText;

// The shipped build under memcheck: start, five seconds of clicks, a real close request.
TEST(ValgrindE2eTest, ARunWithClicksHasNoInvalidAccessAndLeaksNothingOfOurs) {
  testing::TempDir folder;
  testing::SoundServer pulse(folder.path());
  ASSERT_TRUE(pulse.ready());
  testing::XSession x;
  const std::string log = (folder.path() / "memcheck.txt").string();
  testing::ChildProcess program({"valgrind", "--error-exitcode=99", "--leak-check=full", "--show-leak-kinds=definite",
                                 "--errors-for-leak-kinds=definite", "--num-callers=40",
                                 "--suppressions=" TICKWELL_SOURCE_DIR "/tests/valgrind.supp", "--log-file=" + log,
                                 TICKWELL_RELEASE_BINARY},
                                TICKWELL_SOURCE_DIR, {x.displayVariable(), pulse.serverVariable()},
                                (folder.path() / "stderr.txt").string());
  // Memcheck slows startup many times over, hence the two-minute waits; the log is printed if no
  // window appears.
  const auto window = x.waitForWindow("Tickwell V1.0", 120s);
  ASSERT_TRUE(window) << readText(log);
  std::this_thread::sleep_for(2s);
  x.click(*window, 250, 259);  // Start
  std::this_thread::sleep_for(5s);
  x.sendCloseRequest(*window);
  EXPECT_EQ(program.waitForExit(120s), 0) << readText(log);
}

}  // namespace
}  // namespace tickwell
