/*
 * Runs a private pulseaudio daemon whose sockets, state and logs all live in one folder, and waits
 * until its socket file appears. Once ready, a pacat client streams /dev/zero into the null sink
 * so it never idles. Recordings are taken by parecord from the sink's monitor into a WAV file.
 * Teardown ends the recorder first, then the silence client, then the daemon, so that no client
 * outlives its server.
 */
#include "pulse_server.h"

#include <signal.h>

#include <chrono>
#include <thread>

namespace tickwell::testing {

namespace {
using namespace std::chrono_literals;
}

PulseServer::PulseServer(const std::filesystem::path& folder) : folder_(folder) {
  const std::string socket = (folder_ / "pulse.sock").string();
  const std::vector<std::string> env = {"PULSE_RUNTIME_PATH=" + (folder_ / "runtime").string(),
                                        "PULSE_STATE_PATH=" + (folder_ / "state").string(),
                                        "HOME=" + folder_.string()};
  daemon_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"pulseaudio", "-n", "--realtime=yes", "--high-priority=yes", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                               "--disable-shm", "-L",
                               "module-null-sink sink_name=nullsink rate=" + std::to_string(kRate) + " channels=2",
                               "-L", "module-native-protocol-unix socket=" + socket + " auth-anonymous=1", "-L",
                               "module-always-sink"},
      folder_.string(), env, (folder_ / "pulseaudio.log").string());
  // Polls 500 times at 10 ms, about five seconds; if the socket never shows up, ready_ stays false
  // and no silence client is started.
  for (int attempt = 0; attempt < 500 && !ready_; ++attempt) {
    ready_ = std::filesystem::exists(socket);
    if (!ready_) std::this_thread::sleep_for(10ms);
  }
  if (ready_) {
    silence_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"pacat", "--latency-msec=20", "--format=s16le", "--rate=" + std::to_string(kRate),
                                 "--channels=2", "/dev/zero"},
        folder_.string(), std::vector<std::string>{serverVariable()}, (folder_ / "pacat.log").string());
  }
}

// SIGCONT comes first because a daemon stopped by freeze() would hold SIGTERM pending and never
// exit within the five-second wait.
PulseServer::~PulseServer() {
  stopRecording();
  silence_.reset();
  if (daemon_) {
    daemon_->signal(SIGCONT);
    daemon_->signal(SIGTERM);
    daemon_->waitForExit(5s);
  }
}

// daemon_ is always set by the constructor, so this needs no null check; the daemon stays stopped
// until the destructor's SIGCONT.
void PulseServer::freeze() { daemon_->signal(SIGSTOP); }

std::string PulseServer::serverVariable() const { return "PULSE_SERVER=unix:" + (folder_ / "pulse.sock").string(); }

// Taps "nullsink.monitor", the monitor source of the sink loaded in the constructor, mono at kRate
// so samples map one-to-one onto the sink's clock.
void PulseServer::startRecording(const std::string& wavPath) {
  recorder_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"parecord", "-d", "nullsink.monitor", "--rate=" + std::to_string(kRate),
                               "--channels=1", "--format=s16le", "--file-format=wav", "--latency-msec=20", wavPath},
      folder_.string(), std::vector<std::string>{serverVariable()}, (folder_ / "parecord.log").string());
}

// With no recorder this does nothing, which lets the destructor call it unconditionally.
void PulseServer::stopRecording() {
  if (!recorder_) return;
  recorder_->signal(SIGINT);  // parecord finishes the file's header on SIGINT
  recorder_->waitForExit(5s);
  recorder_.reset();
}

}  // namespace tickwell::testing
