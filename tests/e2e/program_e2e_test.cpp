/*
 * Runs the built program against a private X server and a sound socket that nothing serves, then
 * drives it as a user would, by title lookup, synthetic clicks and window-manager close requests.
 * Each fixture test gets its own XSession and TempDir, and the child's standard error is captured
 * into a file in that folder so that a quiet close can be checked as an empty file. The checks
 * cover window placement and size, the speaker indicator toggling on Start and staying off after
 * the second click, startup from a folder without data, and the exit status and single message
 * when no display opens.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "indicator_probe.h"
#include "temp_dir.h"
#include "x_session.h"

namespace tickwell {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;

const std::string kTitle = "Tickwell V1.0";
// Where things are in the client area.
constexpr int kStartX = 250, kStartY = 259;

class ProgramE2eTest : public ::testing::Test {
 protected:
  // The default working directory is the source tree; the only variables given are the X display
  // and a PULSE_SERVER socket path inside the scratch folder that no process ever creates.
  std::unique_ptr<ChildProcess> start(const std::string& workingDir = TICKWELL_SOURCE_DIR) {
    // No sound server answers here: the program runs without an audio output.
    const std::string noSoundServer = "PULSE_SERVER=unix:" + (scratch.path() / "no-sound-server").string();
    return std::make_unique<ChildProcess>(std::vector<std::string>{TICKWELL_BINARY}, workingDir,
                                          std::vector<std::string>{x.displayVariable(), noSoundServer}, stderrPath);
  }

  bool speakerOnShown(Window window) { return testing::speakerOnShown(x, window); }

  // Asks the window to close: the program ends with 0, having written nothing.
  void closeQuietly(ChildProcess& program, Window window) {
    x.sendCloseRequest(window);
    EXPECT_EQ(program.waitForExit(10s), 0);
    EXPECT_EQ(testing::readText(stderrPath), "") << "the program writes nothing";
  }

  testing::XSession x;
  testing::TempDir scratch;
  // Declared after `scratch` on purpose: members initialise in declaration order, so the folder
  // already exists when this path is built from it.
  std::string stderrPath = (scratch.path() / "stderr.txt").string();
};

TEST_F(ProgramE2eTest, OpensItsWindowAndExitsZeroOnARealCloseRequest) {
  auto program = start();
  const auto window = x.waitForWindow(kTitle, 20s);
  ASSERT_TRUE(window) << "no window titled " << kTitle;
  const XRectangle client = x.clientGeometry(*window);
  EXPECT_EQ(client.width, 300);
  EXPECT_EQ(client.height, 280);
  EXPECT_EQ(client.x, 200) << "no window manager here: the frame is the client area";
  EXPECT_EQ(client.y, 200);
  // A short pause before checking that the program has not exited on its own after showing its
  // window.
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(program->running()) << "it must keep running until asked to close";
  closeQuietly(*program, *window);
}

TEST_F(ProgramE2eTest, WithoutAudioOutputStartFlashesTheSpeakerOnEveryBeatAndStopLeavesItOff) {
  auto program = start();
  const auto window = x.waitForWindow(kTitle, 20s);
  ASSERT_TRUE(window);
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(speakerOnShown(*window));

  x.click(*window, kStartX, kStartY);
  std::set<bool> seen;
  for (int sample = 0; sample < 40; ++sample) {  // two seconds at 120 beats a minute: four beats
    seen.insert(speakerOnShown(*window));
    std::this_thread::sleep_for(50ms);
  }
  // A set of booleans has size 2 only if both the lit and the silent picture were sampled at least
  // once; an indicator stuck either way gives 1.
  EXPECT_EQ(seen.size(), 2u) << "the speaker picture must flash on and off";

  // The same button toggles: a second click at the Start point stops the beat.
  x.click(*window, kStartX, kStartY);
  std::this_thread::sleep_for(300ms);
  // Ten samples 60 ms apart span 600 ms, longer than one 500 ms beat at 120 a minute.
  for (int sample = 0; sample < 10; ++sample) {
    EXPECT_FALSE(speakerOnShown(*window)) << "stopped, it shows the silent speaker";
    std::this_thread::sleep_for(60ms);
  }
  closeQuietly(*program, *window);
}

TEST_F(ProgramE2eTest, RunsFromAFolderWithoutDataAndStillExitsZero) {
  // The scratch folder holds at most the stderr file, so nothing the program might look for beside
  // it is found.
  auto program = start(scratch.path().string());
  const auto window = x.waitForWindow(kTitle, 20s);
  ASSERT_TRUE(window);
  x.click(*window, kStartX, kStartY);
  std::this_thread::sleep_for(700ms);
  EXPECT_TRUE(program->running());
  closeQuietly(*program, *window);
}

// No fixture here: display :4711 is expected to have no server, and Qt is pinned to its xcb
// platform so that opening the display is what fails.
TEST(ProgramWithoutDisplayTest, SaysSoInOneLineAndExitsOne) {
  testing::TempDir scratch;
  const std::string errors = (scratch.path() / "stderr.txt").string();
  ChildProcess program({TICKWELL_BINARY}, scratch.path().string(), {"DISPLAY=:4711", "QT_QPA_PLATFORM=xcb"}, errors);
  EXPECT_EQ(program.waitForExit(20s), 1);
  EXPECT_EQ(testing::readText(errors), "tickwell: cannot open a display (is DISPLAY set?)\n");
}

}  // namespace
}  // namespace tickwell
